#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform
{

CSharedLibrary::CSharedLibrary(const char* sharedName)
    : m_pHandle(::dlopen(sharedName, RTLD_NOW | RTLD_LOCAL))
{
    if (m_pHandle == nullptr) {
        const char* reason = ::dlerror();
        m_strError = reason != nullptr ? reason : "unknown reason";
    }
}

void* CSharedLibrary::findSymbol(const char* name) const
{
    return m_pHandle != nullptr ? ::dlsym(m_pHandle.get(), name) : nullptr;
}

void CSharedLibrary::Closer::operator()(void* handle) const
{
    ::dlclose(handle);
}

} // namespace platform
