#pragma once
// Stave temporary files: the whole-score snapshots of the undo journal as
// real files "OVU<unique>.TMP" in a private folder of the user (mode 0700)
// inside the system's temporary folder. Only that folder is ever searched or
// cleaned, so files of other programs and other users are never touched.

#include "store/stave_files.h"

#include <string>

// The private folder ("orvanta-<uid>" in $TMPDIR, else /tmp), made with mode
// 0700 when missing. Empty when it cannot be made, or when what is there is
// not a folder of this user that only this user can enter.
std::string PrivateTempFolder();

class CStaveTempFiles : public IStaveFileStore
{
public:
    // Files go to `folder` (PrivateTempFolder() when empty).
    explicit CStaveTempFiles(std::string folder = {});

    const std::string& Folder() const { return m_strFolder; }

    // A new file with the bytes; its path, empty on failure (nothing left).
    std::string Save(std::vector<std::uint8_t> bytes) override;
    // A new file with the blocks one after another, written from where they
    // are; as Save otherwise.
    std::string SaveBlocks(std::span<const StaveBytes> blocks) override;
    // The whole file; false when it is not one of this folder's or cannot be
    // read.
    bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) override;
    // Removes the file when it is one of this folder's.
    void Remove(const std::string& name) override;

private:
    bool isOurs(const std::string& name) const;
    // Makes a new empty file "OVU<unique>.TMP" in the folder and puts its
    // path into `path`; its descriptor, -1 on failure.
    int makeFile(std::string& path) const;

    std::string m_strFolder;
};

// Removes every file "OVU*.TMP" of the folder that can be removed; returns
// how many were removed.
int DeleteStaleUndoFiles(const std::string& folder);

// Start-up: removes the files an earlier run left behind and, when more
// than 16 were removed, tells the user. Returns how many were removed.
int RemoveStaleUndoFilesAtStartup(const std::string& folder);
