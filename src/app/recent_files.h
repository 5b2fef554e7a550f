#pragma once
// The recent-file list of the File menu: the four files opened or saved
// last, newest first, kept in the settings under "Recent File List" as
// File1 .. File4. Read at start; once the program has come on the screen,
// each change is stored as it happens, so that a program that is killed or
// crashes keeps the files its user opened.

#include <string>
#include <vector>

inline constexpr int kRecentFileCount = 4;

class CRecentFileList
{
public:
    // Reads the stored entries; empty and repeated ones are skipped.
    void Load();
    // Writes the entries, and clears the keys of entries no longer there,
    // in one write of the settings file. False when it cannot be written.
    bool Save() const;
    // From now on every change is saved at once; a call that changes
    // nothing (the newest file opened again) writes nothing. Until then the
    // start, which keeps its writes for after its first paint, saves them.
    void SaveEachChange() { m_bSaveEachChange = true; }

    // Puts `path` first; an entry of the same path moves up, and the oldest
    // entry drops out of a full list. Nothing for an empty path.
    void Add(const std::string& path);
    void Remove(int index);

    const std::vector<std::string>& Files() const { return m_aFiles; }

private:
    // Saves the list when changes are saved as they happen.
    void changed() const;

    std::vector<std::string> m_aFiles;
    bool m_bSaveEachChange = false;
};
