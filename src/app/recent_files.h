#pragma once
// The recent-file list of the File menu: the four files opened or saved
// last, newest first, kept in the settings under "Recent File List" as
// File1 .. File4. Read at start, written at exit.

#include <string>
#include <vector>

inline constexpr int kRecentFileCount = 4;

class CRecentFileList
{
public:
    // Reads the stored entries; empty and repeated ones are skipped.
    void Load();
    // Writes the entries, and clears the keys of entries no longer there.
    void Save() const;

    // Puts `path` first; an entry of the same path moves up, and the oldest
    // entry drops out of a full list. Nothing for an empty path.
    void Add(const std::string& path);
    void Remove(int index);

    const std::vector<std::string>& Files() const { return m_aFiles; }

private:
    std::vector<std::string> m_aFiles;
};
