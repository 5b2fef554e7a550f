#include "platform/ghostscript_library.h"

#include "platform/shared_library.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace platform
{

namespace
{

// The library's entry points. The program does not link Ghostscript: it is
// loaded the first time a PDF page is rendered, since loading it and the
// sixty libraries it needs at every start took a tenth of the start.
struct GsEntries {
    decltype(&gsapi_new_instance) newInstance = nullptr;
    decltype(&gsapi_set_stdio_with_handle) setStdio = nullptr;
    decltype(&gsapi_init_with_args) initWithArgs = nullptr;
    decltype(&gsapi_exit) exit = nullptr;
    decltype(&gsapi_delete_instance) deleteInstance = nullptr;
};

// The entry points, the library loaded on the first call and kept for the
// rest of the process; null when it cannot be loaded. The calls other than
// NewInstance take an instance it made, so the entries are there for them.
const GsEntries* gsEntries()
{
    static const CSharedLibrary library(ORVANTA_GHOSTSCRIPT_SONAME);
    static const GsEntries entries = [] {
        GsEntries found;
        CEntryLookup lookup(library, "the Ghostscript library (" ORVANTA_GHOSTSCRIPT_SONAME ")");
        lookup.Need("gsapi_new_instance", found.newInstance);
        lookup.Need("gsapi_set_stdio_with_handle", found.setStdio);
        lookup.Need("gsapi_init_with_args", found.initWithArgs);
        lookup.Need("gsapi_exit", found.exit);
        lookup.Need("gsapi_delete_instance", found.deleteInstance);
        // NewInstance says, in its own words, that the library cannot be
        // loaded.
        if (std::string unused; !lookup.Complete(unused))
            found.newInstance = nullptr;
        return found;
    }();
    return entries.newInstance != nullptr ? &entries : nullptr;
}

} // namespace

bool LoadGhostscriptLibrary()
{
    return gsEntries() != nullptr;
}

int CGhostscriptLibrary::readInput(void*, char*, int)
{
    return 0;
}

int CGhostscriptLibrary::writeOutput(void* self, const char* text, int length)
{
    if (length <= 0)
        return 0;
    auto* library = static_cast<CGhostscriptLibrary*>(self);
    if (library->m_nForward >= 0)
        for (int written = 0; written < length;) {
            const ssize_t n = ::write(library->m_nForward, text + written,
                                      static_cast<std::size_t>(length - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += static_cast<int>(n);
        }
    std::string& output = library->m_strOutput;
    output.append(std::string_view(text, static_cast<std::size_t>(length)));
    if (output.size() > kOutputLimit)
        output.erase(0, output.size() - kOutputLimit);
    return length;
}

int CGhostscriptLibrary::NewInstance(GsInstance* instance)
{
    m_strOutput.clear();
    const GsEntries* gs = gsEntries();
    if (gs == nullptr) {
        m_strOutput = "The Ghostscript library (" ORVANTA_GHOSTSCRIPT_SONAME ") cannot be loaded.\n";
        return gs_error_Fatal;
    }
    const int created = gs->newInstance(instance, nullptr);
    if (created < 0)
        return created;
    const int routed = gs->setStdio(*instance, readInput, writeOutput, writeOutput, this);
    if (routed < 0) {
        gs->deleteInstance(*instance);
        *instance = nullptr;
        return routed;
    }
    return created;
}

int CGhostscriptLibrary::InitWithArgs(GsInstance instance, const std::vector<std::string>& arguments)
{
    // The library takes its arguments as writable C strings.
    std::vector<std::string> copies(arguments);
    std::vector<char*> pointers;
    pointers.reserve(copies.size() + 1);
    for (std::string& argument : copies)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return gsEntries()->initWithArgs(instance, static_cast<int>(copies.size()), pointers.data());
}

int CGhostscriptLibrary::Exit(GsInstance instance)
{
    return gsEntries()->exit(instance);
}

void CGhostscriptLibrary::DeleteInstance(GsInstance instance)
{
    gsEntries()->deleteInstance(instance);
}

} // namespace platform
