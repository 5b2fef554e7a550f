#pragma once
// The process's services as the program installs them, whole-score undo
// snapshots in private temporary files included, for a benchmark of an edit
// the user waits for: the edit's undo steps cost what they cost in the
// program. The files go to a folder of the run's own (TMPDIR while this
// lives), so that no start of the program, which clears its private folder
// of undo files left behind, takes them away meanwhile; the folder goes with
// this.

#include "app/process_services.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

class CProgramUndoFiles
{
public:
    // `services` the benchmark installs besides (the progress window, the
    // message box); the undo files are always the program's.
    explicit CProgramUndoFiles(ProcessServices services = {})
    {
        std::string folder =
            (std::filesystem::temp_directory_path() / "orvanta-bench-XXXXXX").string();
        if (::mkdtemp(folder.data()) != nullptr)
            m_Folder = folder;
        if (const char* before = std::getenv("TMPDIR"))
            m_strBefore = before;
        if (m_Folder)
            ::setenv("TMPDIR", m_Folder->c_str(), 1);
        services.bTemporaryFiles = true;
        InstallProcessServices(services);
    }
    ~CProgramUndoFiles()
    {
        RemoveProcessServices();
        if (m_strBefore)
            ::setenv("TMPDIR", m_strBefore->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code ignored;
        if (m_Folder)
            std::filesystem::remove_all(*m_Folder, ignored);
    }
    CProgramUndoFiles(const CProgramUndoFiles&) = delete;
    CProgramUndoFiles& operator=(const CProgramUndoFiles&) = delete;

private:
    std::optional<std::string> m_Folder;
    std::optional<std::string> m_strBefore;
};
