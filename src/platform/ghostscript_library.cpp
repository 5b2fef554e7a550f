#include "platform/ghostscript_library.h"

#include <ghostscript/iapi.h>

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace platform
{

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
    const int created = gsapi_new_instance(instance, nullptr);
    if (created < 0)
        return created;
    const int routed =
        gsapi_set_stdio_with_handle(*instance, readInput, writeOutput, writeOutput, this);
    if (routed < 0) {
        gsapi_delete_instance(*instance);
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
    return gsapi_init_with_args(instance, static_cast<int>(copies.size()), pointers.data());
}

int CGhostscriptLibrary::Exit(GsInstance instance)
{
    return gsapi_exit(instance);
}

void CGhostscriptLibrary::DeleteInstance(GsInstance instance)
{
    gsapi_delete_instance(instance);
}

} // namespace platform
