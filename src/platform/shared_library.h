#pragma once
// A shared library of the system opened by its shared name when the program
// first needs it, instead of being linked: a library linked to the program
// is loaded and relocated, with every library it needs, at each start,
// whether or not the user ever reaches what it does.

#include <memory>
#include <string>
#include <utility>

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

// Looks a library's entry points up one after another and tells, in one
// message, why the library cannot be used: not loaded, or the first entry
// point it lacks.
class CEntryLookup
{
public:
    // `title` names the library in messages ("the FluidSynth library
    // (libfluidsynth.so.3)").
    CEntryLookup(const CSharedLibrary& library, std::string title)
        : m_Library(library), m_strTitle(std::move(title))
    {
    }

    // Finds `name` into `function` unless an earlier entry point was missing.
    template <class Function> void Need(const char* name, Function& function)
    {
        if (m_pMissing == nullptr && !m_Library.Find(name, function))
            m_pMissing = name;
    }

    // True when the library was loaded and had every entry point asked for;
    // otherwise false with "<title> cannot be loaded: <reason>" or "<title>
    // has no entry point <name>" in `error`.
    bool Complete(std::string& error) const;

private:
    const CSharedLibrary& m_Library;
    std::string m_strTitle;
    const char* m_pMissing = nullptr;
};

// A library's entry points as found once for the rest of the process, or
// the reason they could not be.
template <class Entries> struct OpenedEntries {
    Entries entries;
    std::string strError;
    bool bOpen = false;

    // The entries; null when the library cannot be used, with the reason in
    // `error` when given.
    const Entries* Get(std::string* error) const
    {
        if (!bOpen && error != nullptr)
            *error = strError;
        return bOpen ? &entries : nullptr;
    }
};

// Whether a file of the shared name `sharedName` is there to be loaded,
// found without loading it: in the folders of LD_LIBRARY_PATH, then in
// `systemFolder` (where the library was found when the program was built).
bool SharedLibraryFilePresent(const char* sharedName, const char* systemFolder);

} // namespace platform
