#pragma once
// Ghostscript, which renders PDF pages, behind its four published entry
// points: a new instance, one run over an argument list, exit and delete. The
// program calls them in that order through this interface, so that tests can
// stand a recording double in for the library (ghostscript_library.h is the
// library itself).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// An instance of the library, as gsapi_new_instance gives it.
using GsInstance = void*;

// The library's code for a run ended by its "quit" operator: with -dBATCH
// every successful run ends so.
inline constexpr int kGsQuit = -101;

class IGhostscript
{
public:
    virtual ~IGhostscript() = default;

    // gsapi_new_instance: 0 or more and a new instance, or a negative code.
    virtual int NewInstance(GsInstance* instance) = 0;
    // gsapi_init_with_args: runs the arguments, argument 0 being the
    // program's name. 0 or kGsQuit when the run succeeded.
    virtual int InitWithArgs(GsInstance instance, const std::vector<std::string>& arguments) = 0;
    // gsapi_exit: finishes the run (closing the output); 0 on success.
    virtual int Exit(GsInstance instance) = 0;
    // gsapi_delete_instance.
    virtual void DeleteInstance(GsInstance instance) = 0;
    // What the library wrote to its output and error streams during the
    // latest instance, for a failure's detail.
    virtual std::string Output() const = 0;
};

// One run of `arguments`: a new instance, the run, exit, and the instance
// deleted however the run ends. The result is the run's when it failed,
// otherwise the exit's; a negative result of the new instance is the result.
// Success is 0 or kGsQuit.
int RunGhostscript(IGhostscript& library, const std::vector<std::string>& arguments);

// Whether the library's output reports errors in the file it read: it
// renders what it can of a damaged PDF (a truncated one among them), with
// substitutes for what is lost, and still reports success, but it says so.
bool GhostscriptReportedErrors(std::string_view output);

// Whether RunGhostscript's result is a success.
inline bool GhostscriptSucceeded(int result)
{
    return result == 0 || result == kGsQuit;
}

// Results of a watched run that are the program's, not the library's (whose
// codes lie between -1 and -199).
inline constexpr int kGsStopped = -1001;     // the watch stopped the run
inline constexpr int kGsFileTooLarge = -1002; // a file written passed its limit
inline constexpr int kGsCrashed = -1003;      // the run ended without a result

// Follows a run as it goes: every line the library writes, and a regular
// look in between, either of which may stop it.
class IGhostscriptWatch
{
public:
    virtual ~IGhostscriptWatch() = default;
    // A line of the library's output, without its line end; false stops
    // the run.
    virtual bool Line(std::string_view line) = 0;
    // Asked at least every kGsWatchInterval while the run goes on; false
    // stops it.
    virtual bool Going() = 0;
};

// How often a watch is asked whether a run goes on.
inline constexpr std::chrono::milliseconds kGsWatchInterval{50};

// One run of an argument list, watched (RunGhostscript's bracket inside).
class IGhostscriptRunner
{
public:
    virtual ~IGhostscriptRunner() = default;
    // Runs `arguments`; a file the run writes may reach at most
    // `fileLimit` bytes. The result as RunGhostscript's, or kGsStopped when
    // the watch stopped the run, kGsFileTooLarge, kGsCrashed.
    virtual int Run(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
                    IGhostscriptWatch& watch) = 0;
    // What the library wrote during the latest run, for a failure's detail.
    virtual std::string Output() const = 0;
};

// The runs a worker process started ahead of its first run makes, to fault
// in the memory the library will use (CGhostscriptProcess::Warm): their
// arguments, given the path at which the worker reads `input` (a file of
// the worker's own, gone with the runs).
struct GhostscriptWarmUp {
    std::string input;
    std::function<std::vector<std::vector<std::string>>(const std::string& inputPath)> runs;
};

// A run in the program's own process, over any IGhostscript (tests stand
// recording doubles in): the watch sees the output once the run is over, so
// it can refuse what the run said but not stop the run, and the file limit
// is not held. The program runs the library in a process of its own
// (ghostscript_process.h).
class CGhostscriptInProcess : public IGhostscriptRunner
{
public:
    explicit CGhostscriptInProcess(IGhostscript& library) : m_library(library) {}
    int Run(const std::vector<std::string>& arguments, std::uint64_t fileLimit,
            IGhostscriptWatch& watch) override;
    std::string Output() const override { return m_library.Output(); }

private:
    IGhostscript& m_library;
};

// Hands each whole line of `text` to the watch, keeping an unfinished last
// line in `text`; false as soon as the watch stops.
bool GhostscriptLinesTo(IGhostscriptWatch& watch, std::string& text);

} // namespace platform
