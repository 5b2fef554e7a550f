#pragma once
// Ghostscript, which renders PDF pages, behind its four published entry
// points: a new instance, one run over an argument list, exit and delete. The
// program calls them in that order through this interface, so that tests can
// stand a recording double in for the library (ghostscript_library.h is the
// library itself).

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

} // namespace platform
