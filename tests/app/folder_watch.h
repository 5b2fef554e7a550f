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

// The deepest folder of `path` that exists ("/" at the least).
inline std::string DeepestExistingFolder(std::string path)
{
    while (!path.empty() && ::access(path.c_str(), F_OK) != 0)
        path = path.substr(0, path.find_last_of('/'));
    return path.empty() ? std::string{"/"} : path;
}

// Waits, without polling, until `ready` says what the test waits for is
// there inside `folder`, which need not exist yet: the deepest folder of
// its path that exists is watched, and the watch moves down as the folders
// below it are made. False at `timeout`.
template <typename Ready>
bool WaitForFolderToFill(const std::string& folder, std::chrono::seconds timeout, Ready ready)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ready())
            return true;
        const std::string watched = DeepestExistingFolder(folder);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0)
            return false;
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{watch};
        if (::inotify_add_watch(watch, watched.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) <
            0)
            return false;
        // What came between the look above and the watch.
        if (ready())
            return true;
        if (DeepestExistingFolder(folder) != watched)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd event{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&event, 1, static_cast<int>(left.count())) <= 0)
            return ready();
    }
}
