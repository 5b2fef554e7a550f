#include "platform/ghostscript.h"

namespace platform
{
namespace
{

// Deletes the instance when the run is over, however it ends.
class CGsInstanceScope
{
public:
    CGsInstanceScope(IGhostscript& library, GsInstance instance)
        : m_library(library), m_instance(instance)
    {
    }
    ~CGsInstanceScope() { m_library.DeleteInstance(m_instance); }
    CGsInstanceScope(const CGsInstanceScope&) = delete;
    CGsInstanceScope& operator=(const CGsInstanceScope&) = delete;

private:
    IGhostscript& m_library;
    GsInstance m_instance;
};

} // namespace

bool GhostscriptReportedErrors(std::string_view output)
{
    // An error as it happens, and the summary at the end of the file.
    return output.find("**** Error") != std::string_view::npos ||
           output.find("errors were encountered") != std::string_view::npos;
}

int RunGhostscript(IGhostscript& library, const std::vector<std::string>& arguments)
{
    GsInstance instance = nullptr;
    const int created = library.NewInstance(&instance);
    if (created < 0)
        return created;
    const CGsInstanceScope scope(library, instance);
    int result = library.InitWithArgs(instance, arguments);
    // An instance that was initialised is exited whatever the run gave, so
    // that the library closes what it opened.
    const int exited = library.Exit(instance);
    if (GhostscriptSucceeded(result))
        result = exited;
    return result;
}

bool GhostscriptLinesTo(IGhostscriptWatch& watch, std::string& text)
{
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        if (!watch.Line(std::string_view{text}.substr(start, end - start))) {
            text.clear();
            return false;
        }
        start = end + 1;
    }
    text.erase(0, start);
    return true;
}

int CGhostscriptInProcess::Run(const std::vector<std::string>& arguments, std::uint64_t,
                               IGhostscriptWatch& watch)
{
    const int result = RunGhostscript(m_library, arguments);
    std::string output = m_library.Output() + "\n";
    if (!GhostscriptLinesTo(watch, output) || !watch.Going())
        return kGsStopped;
    return result;
}

} // namespace platform
