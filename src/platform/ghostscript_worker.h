#pragma once
// The process that runs Ghostscript for CGhostscriptProcess
// (ghostscript_process.h), and the channel between it and the program: the
// program sends a run's arguments and file limit, the worker runs them and
// answers 0 when the run succeeded; a run that fails ends the worker, whose
// exit status then carries the library's code.

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

// Sends one run to the worker over `channel`; false when the worker is gone.
bool SendGhostscriptRun(int channel, const std::vector<std::string>& arguments,
                        std::uint64_t fileLimit);

// Reads the worker's answer to a run sent; false when the worker is gone
// instead (its exit status then tells how the run ended).
bool ReceiveGhostscriptAnswer(int channel);

// How a forked worker starts: its ends of the channel and the output pipe,
// the process that forked it, and the runs it makes first, before any run
// is sent, to warm itself (none for a worker started by a run).
struct GhostscriptWorkerStart {
    int channel = -1;
    int output = -1;
    // The parent's process id before the fork: a worker whose parent has
    // already gone by the time it asks to be killed with it ends at once.
    int parent = -1;
    // The warm-up runs' output goes nowhere; the worker answers once over
    // the channel when they have succeeded and ends when one fails.
    std::vector<std::vector<std::string>> warmUpRuns;
    // A descriptor the warm-up runs read their file from, closed once they
    // are made; -1 for none.
    int warmUpInput = -1;
};

// The worker's side, in the forked child: makes the warm-up runs, then
// serves runs sent over the channel, the library's output written to the
// output pipe, until the channel closes. Closes every other descriptor
// first, so that it holds none of the program's files and no later worker
// holds this one's ends. Never returns.
[[noreturn]] void ServeGhostscriptRuns(const GhostscriptWorkerStart& start);

} // namespace platform
