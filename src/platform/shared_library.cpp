/*
 * Opens a system library at run time, resolves its symbols, and can tell beforehand whether its
 * file is there. The constructor's outcome decides the rest: without a handle findSymbol gives
 * null for every name, so a lookup marks its first name as missing, and Complete therefore tests
 * the loading before the missing name.
 */
#include "platform/shared_library.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string_view>

namespace platform
{

CSharedLibrary::CSharedLibrary(const char* sharedName)
    : m_pHandle(::dlopen(sharedName, RTLD_NOW | RTLD_LOCAL))
{
    if (m_pHandle == nullptr) {
        const char* reason = ::dlerror();
        // The loader may overwrite its message at the next call, so it is copied here.
        m_strError = reason != nullptr ? reason : "unknown reason";
    }
}

void* CSharedLibrary::findSymbol(const char* name) const
{
    return m_pHandle != nullptr ? ::dlsym(m_pHandle.get(), name) : nullptr;
}

bool CEntryLookup::Complete(std::string& error) const
{
    if (!m_Library.Loaded()) {
        error = m_strTitle + " cannot be loaded: " + m_Library.Error();
        return false;
    }
    if (m_pMissing != nullptr) {
        error = m_strTitle + " has no entry point " + m_pMissing;
        return false;
    }
    return true;
}

bool SharedLibraryFilePresent(const char* sharedName, const char* systemFolder)
{
    const auto presentIn = [sharedName](std::string_view folder) {
        std::error_code ignored;
        return !folder.empty() &&
               std::filesystem::is_regular_file(std::filesystem::path(folder) / sharedName, ignored);
    };
    if (const char* paths = std::getenv("LD_LIBRARY_PATH"); paths != nullptr) {
        std::string_view rest{paths};
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            if (presentIn(rest.substr(0, colon)))
                return true;
            // The last folder has no colon after it, so the rest becomes empty and ends the loop.
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    return presentIn(systemFolder);
}

void CSharedLibrary::Closer::operator()(void* handle) const
{
    ::dlclose(handle);
}

} // namespace platform
