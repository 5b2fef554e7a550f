#include "platform/ghostscript_process.h"

#include "platform/ghostscript_library.h"
#include "platform/heap_pages.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform
{
namespace
{

// A pipe's end that closes itself.
class CPipeEnd
{
public:
    explicit CPipeEnd(int fd = -1) : m_nFd(fd) {}
    ~CPipeEnd() { Close(); }
    CPipeEnd(const CPipeEnd&) = delete;
    CPipeEnd& operator=(const CPipeEnd&) = delete;

    int Get() const { return m_nFd; }
    void Close()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = -1;
    }

private:
    int m_nFd;
};

// The child's side: runs the library and ends with its result. Never
// returns.
[[noreturn]] void runChild(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
                           int output)
{
    // Killed with its parent, however the parent ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (fileLimit > 0) {
        const rlimit fileSize{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    ::signal(SIGXFSZ, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    // The child's memory is all new to it: every page Ghostscript touches
    // is a fault, a tenth of the run in small pages.
    ReserveHeapInHugePages();
    CGhostscriptLibrary library(output);
    const int result = RunGhostscript(library, arguments);
    // The exit status carries the library's (negative) code.
    ::_exit(GhostscriptSucceeded(result) ? 0 : std::clamp(-result, 1, 255));
}

// The run's result from the child's end.
int resultOf(int status)
{
    if (WIFEXITED(status))
        return -WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        return kGsFileTooLarge;
    return kGsCrashed;
}

} // namespace

int CGhostscriptProcess::Run(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
                             IGhostscriptWatch& watch)
{
    m_strOutput.clear();
    // Loaded here, once, so that each child has it from its start: loading
    // it in every child would count against the first step's time limit.
    LoadGhostscriptLibrary();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return kGsCrashed;
    CPipeEnd reading(ends[0]);
    CPipeEnd writing(ends[1]);
    const pid_t child = ::fork();
    if (child < 0)
        return kGsCrashed;
    if (child == 0) {
        reading.Close();
        runChild(arguments, fileLimit, writing.Get());
    }
    writing.Close();

    std::string pending;
    bool going = true;
    for (;;) {
        pollfd ready{reading.Get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(kGsWatchInterval.count()));
        if (polled < 0 && errno != EINTR) {
            going = false;
            break;
        }
        if (polled > 0) {
            char buffer[4096];
            const ssize_t length = ::read(reading.Get(), buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
                break; // the child has ended
            const std::string_view text(buffer, static_cast<std::size_t>(length));
            m_strOutput.append(text);
            if (m_strOutput.size() > kOutputLimit)
                m_strOutput.erase(0, m_strOutput.size() - kOutputLimit);
            pending.append(text);
            if (!GhostscriptLinesTo(watch, pending)) {
                going = false;
                break;
            }
        }
        if (!watch.Going()) {
            going = false;
            break;
        }
    }
    if (!going)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!going)
        return kGsStopped;
    pending += '\n';
    if (!GhostscriptLinesTo(watch, pending))
        return kGsStopped;
    return resultOf(status);
}

} // namespace platform
