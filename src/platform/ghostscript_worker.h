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

// The worker's side, in the forked child: serves runs sent over `channel`,
// the library's output written to `output`, until the channel closes.
// Closes every other descriptor first, so that it holds none of the
// program's files and no later worker holds this one's ends. Never returns.
[[noreturn]] void ServeGhostscriptRuns(int channel, int output);

} // namespace platform
