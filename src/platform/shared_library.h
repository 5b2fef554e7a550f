#pragma once
// A shared library of the system opened by its shared name when the program
// first needs it, instead of being linked: a library linked to the program
// is loaded and relocated, with every library it needs, at each start,
// whether or not the user ever reaches what it does.

#include <memory>
#include <string>

namespace platform
{

class CSharedLibrary
{
public:
    // Opens the library (its own symbols kept to itself); Loaded() says
    // whether that worked and Error() why not.
    explicit CSharedLibrary(const char* sharedName);
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    bool Loaded() const { return m_pHandle != nullptr; }
    // The loader's reason when the library could not be opened.
    const std::string& Error() const { return m_strError; }

    // The entry point `name` into `function`; false when the library has no
    // such symbol (or was not loaded).
    template <class Function> bool Find(const char* name, Function& function) const
    {
        function = reinterpret_cast<Function>(findSymbol(name));
        return function != nullptr;
    }

private:
    void* findSymbol(const char* name) const;

    struct Closer {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Closer> m_pHandle;
    std::string m_strError;
};

} // namespace platform
