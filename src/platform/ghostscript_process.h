#pragma once
// Ghostscript run in a process of its own, so that a run can be stopped
// whatever the interpreter is doing.
//
// The library interprets what the file says; a file can make it loop for
// ever or draw without end, and a call into the library cannot be
// interrupted. The runs therefore go to a worker process, forked at the
// first run: it runs the library (a fresh instance each run, its output
// streamed to the parent through a pipe, a file it writes limited by
// RLIMIT_FSIZE) and waits for the next; the parent hands the output to the
// watch line by line and asks it, every kGsWatchInterval, whether to go on.
// A stopped run's worker is killed and reaped before Run returns, as is a
// worker whose run failed (the library may be left in any state); the next
// run starts a fresh one. A worker that served a run serves the next one
// from the memory the library used before instead of faulting in new pages:
// a conversion's rendering follows its page listing so. A worker may also
// be started ahead of the runs and warmed by runs of its own (Warm), while
// the user is still choosing what to run: the first run it serves is then
// as quick as a later one. The worker is forked, not a new program: it
// needs nothing but the library already linked in, and calls nothing else
// before it ends with _exit, so the parent's other threads and their locks
// do not concern it, but for the allocator the library calls: the C
// library's is safe across a fork, a sanitizer's is not (kWarmUpTimeLimit).
// It ends with the object.

#include "platform/ghostscript.h"

#include <chrono>
#include <string>

namespace platform
{

class CGhostscriptProcess : public IGhostscriptRunner
{
public:
    // The output kept for Output(): its last part, as the library keeps it.
    static constexpr std::size_t kOutputLimit = 16 * 1024;
    // How long after its start a warm-up may still be going before it is
    // taken for stuck: it takes a tenth of a second, but a worker forked
    // while another thread held a lock that the library then needs (as the
    // sanitizers' allocator may be) waits for ever.
    static constexpr std::chrono::milliseconds kWarmUpTimeLimit{3'000};

    CGhostscriptProcess() = default;
    ~CGhostscriptProcess() override;
    CGhostscriptProcess(const CGhostscriptProcess&) = delete;
    CGhostscriptProcess& operator=(const CGhostscriptProcess&) = delete;

    int Run(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
            IGhostscriptWatch& watch) override;
    std::string Output() const override { return m_strOutput; }

    // Starts a worker now, unless one waits for runs already, and has it
    // make `warmUp`'s runs (their output thrown away). Returns at once: the
    // next Run waits, watched, for the warm-up to end. A warm-up that fails,
    // or is still going `timeLimit` after this call, ends its worker and
    // costs the next Run nothing but a fresh one. False when no worker could
    // be started.
    bool Warm(const GhostscriptWarmUp& warmUp,
              std::chrono::milliseconds timeLimit = kWarmUpTimeLimit);
    // Waits until the warm-up of a worker started by Warm has ended, asking
    // the watch as a run does; false when the watch stopped the wait, which
    // ends the worker. True at once when no warm-up is going on.
    bool AwaitWarmUp(IGhostscriptWatch& watch);

    // The worker's process id while one waits for runs, else -1 (for
    // tests).
    int Worker() const { return m_nWorker; }

private:
    // `warmUp` is null for a worker started by a run.
    bool startWorker(const GhostscriptWarmUp* warmUp);
    // Kills and reaps the worker; its wait status.
    int endWorker();
    // Keeps output read from the worker and hands its whole lines to the
    // watch; false when the watch stops the run.
    bool takeOutput(std::string_view text, std::string& pending, IGhostscriptWatch& watch);
    // Reads what the worker's output pipe holds, until it is empty (the
    // worker answered) or closed (the worker ended); false when the watch
    // stops the run.
    bool drainOutput(std::string& pending, IGhostscriptWatch& watch);

    std::string m_strOutput;
    int m_nWorker = -1;
    int m_nChannel = -1;
    int m_nOutput = -1;
    // The worker owes the answer to its warm-up runs, until the deadline.
    bool m_bWarming = false;
    std::chrono::steady_clock::time_point m_warmUpDeadline;
};

} // namespace platform
