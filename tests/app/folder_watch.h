#pragma once
// Waiting for the program to write a file, as the window tests do.

#include <array>
#include <chrono>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

// Waits, without polling, until a file is written or moved into `folder`
// and `ready` says what the test waits for is there; false at `timeout`.
template <typename Ready>
bool WaitForFolderChange(const std::string& folder, std::chrono::seconds timeout, Ready ready)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{watch};
    if (::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd event{watch, POLLIN, 0};
        if (::poll(&event, 1, static_cast<int>(left.count())) > 0) {
            std::array<char, 4096> drained{};
            [[maybe_unused]] const ssize_t drainedBytes = ::read(watch, drained.data(), drained.size());
        }
    }
    return true;
}
