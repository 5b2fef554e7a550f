#pragma once
// Ghostscript run in a process of its own, so that a run can be stopped
// whatever the interpreter is doing.
//
// The library interprets what the file says; a file can make it loop for
// ever or draw without end, and a call into the library cannot be
// interrupted. Each run therefore forks: the child runs the library (a
// fresh instance, its output streamed to the parent through a pipe, a file
// it writes limited by RLIMIT_FSIZE) and ends; the parent hands the output
// to the watch line by line and asks it, every kGsWatchInterval, whether to
// go on. A stopped run's child is killed and reaped before Run returns. The
// child is forked, not a new program: it needs nothing but the library
// already linked in, and calls nothing else before it ends with _exit, so
// the parent's other threads and their locks do not concern it.

#include "platform/ghostscript.h"

#include <string>

namespace platform
{

class CGhostscriptProcess : public IGhostscriptRunner
{
public:
    // The output kept for Output(): its last part, as the library keeps it.
    static constexpr std::size_t kOutputLimit = 16 * 1024;

    int Run(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
            IGhostscriptWatch& watch) override;
    std::string Output() const override { return m_strOutput; }

private:
    std::string m_strOutput;
};

} // namespace platform
