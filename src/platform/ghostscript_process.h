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
// a conversion's rendering follows its page listing so. The worker is
// forked, not a new program: it needs nothing but the library already
// linked in, and calls nothing else before it ends with _exit, so the
// parent's other threads and their locks do not concern it. It ends with
// the object.

#include "platform/ghostscript.h"

#include <string>

namespace platform
{

class CGhostscriptProcess : public IGhostscriptRunner
{
public:
    // The output kept for Output(): its last part, as the library keeps it.
    static constexpr std::size_t kOutputLimit = 16 * 1024;

    CGhostscriptProcess() = default;
    ~CGhostscriptProcess() override;
    CGhostscriptProcess(const CGhostscriptProcess&) = delete;
    CGhostscriptProcess& operator=(const CGhostscriptProcess&) = delete;

    int Run(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
            IGhostscriptWatch& watch) override;
    std::string Output() const override { return m_strOutput; }
    // The worker's process id while one waits for runs, else -1 (for
    // tests).
    int Worker() const { return m_nWorker; }

private:
    bool startWorker();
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
};

} // namespace platform
