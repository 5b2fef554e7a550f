/*
 * Runs Ghostscript argument lists in a forked worker that is kept from one successful run to the
 * next. Run waits out a warm-up still going, sends the request over a socket pair, then polls the
 * output pipe and the socket until the worker answers or ends, passing output lines to the watch.
 * Success comes back as an answer on the socket, failure as the exit status that endWorker
 * collects. The pid and both descriptors are set together by startWorker and reset together by
 * endWorker, so a negative pid means there is no worker.
 */
#include "platform/ghostscript_process.h"

#include "platform/ghostscript_library.h"
#include "platform/ghostscript_worker.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform
{
namespace
{

// The run's result from the worker's end.
int resultOf(int status)
{
    // A worker whose run failed exits with the library's code negated, as exit statuses cannot be
    // negative: -100 arrives as 100 and is turned back here.
    if (WIFEXITED(status))
        return -WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        return kGsFileTooLarge;
    return kGsCrashed;
}

void closeBoth(const int (&ends)[2])
{
    ::close(ends[0]);
    ::close(ends[1]);
}

void closeIfOpen(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// A file of the process's own, in memory, holding `bytes`; -1 when none
// could be made.
int memoryFileWith(const std::string& bytes)
{
    const int file = ::memfd_create("orvanta-warm-up", MFD_CLOEXEC);
    if (file < 0)
        return -1;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(file);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    // The offset is left at the end of the bytes, which does no harm: opening the file through
    // /proc/self/fd gives a new description that starts at 0.
    return file;
}

} // namespace

CGhostscriptProcess::~CGhostscriptProcess()
{
    endWorker();
}

bool CGhostscriptProcess::startWorker(const GhostscriptWarmUp* warmUp)
{
    // Loaded here, once, so that each worker has it from its start: loading
    // it in every worker would count against the first step's time limit.
    LoadGhostscriptLibrary();
    GhostscriptWorkerStart start;
    // Taken before the fork, so that the worker can compare it with getppid and notice a parent
    // that has already ended.
    start.parent = ::getpid();
    if (warmUp != nullptr) {
        start.warmUpInput = memoryFileWith(warmUp->input);
        if (start.warmUpInput < 0)
            return false;
        // The worker keeps the descriptor's number; the path reopens it.
        start.warmUpRuns = warmUp->runs("/proc/self/fd/" + std::to_string(start.warmUpInput));
    }
    int channel[2];
    int output[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        closeIfOpen(start.warmUpInput);
        return false;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        closeBoth(channel);
        closeIfOpen(start.warmUpInput);
        return false;
    }
    start.channel = channel[1];
    start.output = output[1];
    const pid_t worker = ::fork();
    // The child leaves ServeGhostscriptRuns only through _exit, so the code below runs in the
    // parent alone.
    if (worker == 0)
        ServeGhostscriptRuns(start);
    // The parent drops its copies of the worker's ends, also when the fork failed. If it kept
    // them, the pipe and the socket would show no end of file after the worker's death, and Run
    // would go on waiting.
    closeIfOpen(start.warmUpInput);
    ::close(channel[1]);
    ::close(output[1]);
    if (worker < 0) {
        ::close(channel[0]);
        ::close(output[0]);
        return false;
    }
    // Read until empty once the worker has answered.
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    m_nWorker = worker;
    m_nChannel = channel[0];
    m_nOutput = output[0];
    m_bWarming = warmUp != nullptr;
    return true;
}

bool CGhostscriptProcess::Warm(const GhostscriptWarmUp& warmUp,
                               std::chrono::milliseconds timeLimit)
{
    if (m_nWorker >= 0)
        return true;
    // Set before startWorker, so loading the library counts against the limit too.
    m_warmUpDeadline = std::chrono::steady_clock::now() + timeLimit;
    return startWorker(&warmUp);
}

bool CGhostscriptProcess::AwaitWarmUp(IGhostscriptWatch& watch)
{
    while (m_bWarming) {
        // Rounded up, so that 0.4 ms left still polls for 1 ms; rounded down it would be 0 and
        // count as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            m_warmUpDeadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            endWorker(); // stuck: the run starts a fresh one
            break;
        }
        pollfd ready{m_nChannel, POLLIN, 0};
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::min(left, kGsWatchInterval).count()));
        if (polled < 0 && errno != EINTR) {
            endWorker();
            break;
        }
        if (polled > 0) {
            // The warm-up runs write no output; a worker that failed them
            // has ended, and the run starts a fresh one.
            m_bWarming = false;
            if (!ReceiveGhostscriptAnswer(m_nChannel))
                endWorker();
            break;
        }
        if (!watch.Going()) {
            endWorker();
            return false;
        }
    }
    // Also true after a failed or stuck warm-up: the worker is gone by then, and Run starts
    // another on seeing the negative pid.
    return true;
}

// A worker that has already exited keeps its own status until waitpid collects it, so the kill
// does not hide the code resultOf needs. With no worker this does nothing, which lets Run call it
// after a failed start.
int CGhostscriptProcess::endWorker()
{
    if (m_nWorker < 0)
        return 0;
    ::kill(m_nWorker, SIGKILL);
    int status = 0;
    while (::waitpid(m_nWorker, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(m_nChannel);
    ::close(m_nOutput);
    m_nWorker = m_nChannel = m_nOutput = -1;
    m_bWarming = false;
    return status;
}

bool CGhostscriptProcess::takeOutput(std::string_view text, std::string& pending,
                                     IGhostscriptWatch& watch)
{
    m_strOutput.append(text);
    if (m_strOutput.size() > kOutputLimit)
        m_strOutput.erase(0, m_strOutput.size() - kOutputLimit);
    pending.append(text);
    return GhostscriptLinesTo(watch, pending);
}

bool CGhostscriptProcess::drainOutput(std::string& pending, IGhostscriptWatch& watch)
{
    for (;;) {
        char buffer[4096];
        const ssize_t length = ::read(m_nOutput, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // An empty pipe fails the non-blocking read with EAGAIN and a closed one gives 0; both
        // mean there is nothing more to take.
        if (length <= 0)
            return true;
        if (!takeOutput(std::string_view(buffer, static_cast<std::size_t>(length)), pending, watch))
            return false;
    }
}

int CGhostscriptProcess::Run(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
                             IGhostscriptWatch& watch)
{
    m_strOutput.clear();
    if (!AwaitWarmUp(watch))
        return kGsStopped;
    // A worker gone between runs (killed from outside) is replaced.
    if (m_nWorker >= 0 && !SendGhostscriptRun(m_nChannel, arguments, fileLimit))
        endWorker();
    // Reached with no worker yet or after the failed send above; the whole request goes to the new
    // worker, and a second failure is final.
    if (m_nWorker < 0 &&
        (!startWorker(nullptr) || !SendGhostscriptRun(m_nChannel, arguments, fileLimit))) {
        endWorker();
        return kGsCrashed;
    }

    std::string pending;
    bool going = true;
    bool answered = false;
    bool outputOpen = true;
    for (;;) {
        // poll passes over a negative descriptor. A closed pipe left in the set would be reported
        // ready every time, and the loop would spin without waiting.
        pollfd ready[2] = {{outputOpen ? m_nOutput : -1, POLLIN, 0}, {m_nChannel, POLLIN, 0}};
        const int polled = ::poll(ready, 2, static_cast<int>(kGsWatchInterval.count()));
        if (polled < 0 && errno != EINTR) {
            going = false;
            break;
        }
        if (polled > 0 && ready[0].revents != 0) {
            char buffer[4096];
            const ssize_t length = ::read(m_nOutput, buffer, sizeof buffer);
            if (length == 0)
                outputOpen = false; // the worker has ended
            if (length > 0 &&
                !takeOutput(std::string_view(buffer, static_cast<std::size_t>(length)), pending,
                            watch)) {
                going = false;
                break;
            }
        }
        if (polled > 0 && ready[1].revents != 0) {
            // The worker's answer comes after the run's last output.
            answered = ReceiveGhostscriptAnswer(m_nChannel);
            // The read above takes at most 4096 bytes a turn, so the pipe may still hold output
            // when the answer is there.
            going = drainOutput(pending, watch);
            break;
        }
        if (!watch.Going()) {
            going = false;
            break;
        }
    }
    if (!going) {
        endWorker();
        return kGsStopped;
    }
    // Without a zero answer the worker has failed or died, and reaping it yields the result; one
    // that answered stays for the next run.
    const int result = answered ? 0 : resultOf(endWorker());
    // Completes an unfinished last line so that the watch sees it; when nothing is pending, the
    // watch gets an empty line.
    pending += '\n';
    if (!GhostscriptLinesTo(watch, pending)) {
        endWorker();
        return kGsStopped;
    }
    return result;
}

} // namespace platform
