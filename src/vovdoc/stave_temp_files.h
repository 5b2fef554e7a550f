#pragma once
// Stave temporary files: the whole-score snapshots of the undo journal as
// real files "OVU<unique>.TMP" in a private folder of the user (mode 0700)
// inside the system's temporary folder. Only that folder is ever searched or
// cleaned, so files of other programs and other users are never touched.
//
// A snapshot saved over a basis writes only the staves that changed since
// it: its file holds those blocks, and the store remembers where each of its
// other blocks lies in the files before it. A file no snapshot kept reads
// from any more is written over by the next snapshot (a few are kept for
// that, each under a new name); the store removes the rest, and all of them
// when it goes.

#include "store/stave_files.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The private folder ("orvanta-<uid>" in $TMPDIR, else /tmp), made with mode
// 0700 when missing. Empty when it cannot be made, or when what is there is
// not a folder of this user that only this user can enter.
std::string PrivateTempFolder();

class CStaveTempFiles : public IStaveFileStore
{
public:
    // Files go to `folder` (PrivateTempFolder() when empty).
    explicit CStaveTempFiles(std::string folder = {});
    ~CStaveTempFiles() override;
    CStaveTempFiles(const CStaveTempFiles&) = delete;
    CStaveTempFiles& operator=(const CStaveTempFiles&) = delete;

    const std::string& Folder() const { return m_strFolder; }

    // A new file with the bytes; its path, empty on failure (nothing left).
    std::string Save(std::vector<std::uint8_t> bytes) override;
    // A new file with the blocks one after another, written from where they
    // are; as Save otherwise.
    std::string SaveBlocks(std::span<const StaveBytes> blocks) override;
    // A new file with the blocks not flagged unchanged; the others are read
    // from where `basis`, a snapshot this store keeps, holds them. Without
    // that basis, as SaveBlocks.
    std::string SaveBlocksOver(std::span<const StaveBytes> blocks, const std::string& basis,
                               const std::vector<bool>& unchanged) override;
    // The snapshot's bytes; false when it is not one of this folder's, or
    // when a file it reads from cannot be read or is not as it was written.
    bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) override;
    // Forgets the snapshot; its file is written over or removed once no
    // other snapshot reads from it. A file of this folder the store does not
    // know goes at once.
    void Remove(const std::string& name) override;

    // The snapshots kept.
    std::size_t SnapshotCount() const { return m_snapshots.size(); }

private:
    class CSnapshotFile;
    // One stave block of a snapshot: where in which file it lies.
    struct Piece {
        std::shared_ptr<const CSnapshotFile> pFile;
        std::uint64_t nOffset = 0;
        std::size_t nSize = 0;
    };
    using Pieces = std::vector<Piece>;

    // A snapshot: its own file, which holds the blocks it wrote, and where
    // each of its blocks lies.
    struct Snapshot {
        std::shared_ptr<const CSnapshotFile> pFile;
        Pieces pieces;
    };
    // Files kept for the next snapshots to write over, beyond those that
    // snapshots read from.
    static constexpr std::size_t kSpareFiles = 2;

    bool isOurs(const std::string& name) const;
    // Makes a new empty file "OVU<unique>.TMP" in the folder and puts its
    // path into `path`; its descriptor, -1 on failure.
    int makeFile(std::string& path) const;
    // A file to write a snapshot into, open for writing at its start in
    // `fd`: a spare one, or a new one; null on failure.
    std::shared_ptr<CSnapshotFile> openFile(int& fd);
    // Keeps up to kSpareFiles of the files no snapshot reads from any more,
    // each under a name of its own, and removes the others.
    void settleUnusedFiles();
    // Moves the file to a new name; false when it cannot.
    bool keepAsSpare(CSnapshotFile& file) const;
    // Writes the blocks (with a basis, those flagged in `write`) into a
    // file; the others come from `basis`. Its name, empty on failure.
    std::string saveOver(std::span<const StaveBytes> blocks, const Pieces* basis,
                         const std::vector<bool>& write);
    // The snapshot's bytes, read from its files.
    bool readPieces(const Pieces& pieces, std::vector<std::uint8_t>& bytes) const;

    std::string m_strFolder;
    // Every file the store wrote; one that only this holds is spare.
    std::vector<std::shared_ptr<CSnapshotFile>> m_files;
    std::map<std::string, Snapshot> m_snapshots;
};

// Removes every file "OVU*.TMP" of the folder that can be removed; returns
// how many were removed.
int DeleteStaleUndoFiles(const std::string& folder);

// Start-up: removes the files an earlier run left behind and, when more
// than 16 were removed, tells the user. Returns how many were removed.
int RemoveStaleUndoFilesAtStartup(const std::string& folder);
