#include "platform/ghostscript_worker.h"

#include "platform/ghostscript_library.h"
#include "platform/heap_pages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{
namespace
{

// The longest argument and the most arguments a run is read with: far
// beyond any path the conversion passes, short of a length that would
// exhaust the worker's memory.
constexpr std::uint32_t kMostArgumentBytes = 1u << 20;
constexpr std::uint32_t kMostArguments = 256;

// The exit status of a worker whose parent ended before it started.
constexpr int kWorkerOrphaned = 1;

bool writeAll(int fd, const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t length)
{
    auto* bytes = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t n = ::read(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

template <typename Value> bool writeValue(int fd, Value value)
{
    return writeAll(fd, &value, sizeof value);
}

template <typename Value> bool readValue(int fd, Value& value)
{
    return readAll(fd, &value, sizeof value);
}

bool readRun(int channel, std::vector<std::string>& arguments, std::uint64_t& fileLimit)
{
    std::uint32_t count = 0;
    if (!readValue(channel, fileLimit) || !readValue(channel, count) || count > kMostArguments)
        return false;
    arguments.assign(count, {});
    for (std::string& argument : arguments) {
        std::uint32_t length = 0;
        if (!readValue(channel, length) || length > kMostArgumentBytes)
            return false;
        argument.resize(length);
        if (!readAll(channel, argument.data(), length))
            return false;
    }
    return true;
}

// Limits the files the next run writes to `fileLimit` bytes (0: no limit of
// the run's own). Only the soft limit: the next run may need a larger one.
void limitFileSize(std::uint64_t fileLimit)
{
    rlimit fileSize{};
    ::getrlimit(RLIMIT_FSIZE, &fileSize);
    fileSize.rlim_cur =
        fileLimit > 0 ? std::min<rlim_t>(fileLimit, fileSize.rlim_max) : fileSize.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
}

// Closes every descriptor above the standard three but those kept (-1 in
// `kept` keeps nothing).
void closeAllBut(std::array<int, 3> kept)
{
    std::sort(kept.begin(), kept.end());
    unsigned next = 3;
    for (const int fd : kept) {
        if (fd < static_cast<int>(next))
            continue;
        if (fd > static_cast<int>(next))
            ::close_range(next, static_cast<unsigned>(fd) - 1, 0);
        next = static_cast<unsigned>(fd) + 1;
    }
    ::close_range(next, ~0u, 0);
}

// One run of the library; a failed run may leave it in any state, so the
// worker ends, its exit status carrying the library's (negative) code.
void runOrEnd(const std::vector<std::string>& arguments, int output)
{
    CGhostscriptLibrary library(output);
    const int result = RunGhostscript(library, arguments);
    if (!GhostscriptSucceeded(result))
        ::_exit(std::clamp(-result, 1, 255));
}

} // namespace

bool SendGhostscriptRun(int channel, const std::vector<std::string>& arguments,
                        std::uint64_t fileLimit)
{
    if (!writeValue(channel, fileLimit) ||
        !writeValue(channel, static_cast<std::uint32_t>(arguments.size())))
        return false;
    for (const std::string& argument : arguments)
        if (!writeValue(channel, static_cast<std::uint32_t>(argument.size())) ||
            !writeAll(channel, argument.data(), argument.size()))
            return false;
    return true;
}

bool ReceiveGhostscriptAnswer(int channel)
{
    std::int32_t answer = -1;
    return readValue(channel, answer) && answer == 0;
}

void ServeGhostscriptRuns(const GhostscriptWorkerStart& start)
{
    // Killed with its parent, however the parent ends; a parent gone before
    // this was asked is seen by the worker's new parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != start.parent)
        ::_exit(kWorkerOrphaned);
    const int channel = start.channel;
    const int output = start.output;
    closeAllBut({channel, output, start.warmUpInput});
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    // The worker's memory is all new to it: every page Ghostscript touches
    // in its first run is a fault, a tenth of the run in small pages.
    ReserveHeapInHugePages();
    if (!start.warmUpRuns.empty()) {
        for (const std::vector<std::string>& run : start.warmUpRuns)
            runOrEnd(run, -1);
        if (start.warmUpInput >= 0)
            ::close(start.warmUpInput);
        if (!writeValue(channel, std::int32_t{0}))
            ::_exit(0);
    }
    std::vector<std::string> arguments;
    std::uint64_t fileLimit = 0;
    while (readRun(channel, arguments, fileLimit)) {
        limitFileSize(fileLimit);
        runOrEnd(arguments, output);
        if (!writeValue(channel, std::int32_t{0}))
            break;
    }
    ::_exit(0);
}

} // namespace platform
