#pragma once
// Whole-score snapshots kept in memory, the store used when no other is
// installed. A snapshot is a list of stave blocks shared through a
// CStaveBlockPool, so a snapshot costs a copy of the blocks that changed since
// the snapshots still kept.

#include "store/stave_block_pool.h"
#include "store/stave_files.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMemoryStaveFiles : public IStaveFileStore
{
public:
    std::string Save(std::vector<std::uint8_t> bytes) override;
    bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) override;
    void Remove(const std::string& name) override;
    std::string SaveBlocks(std::span<const StaveBytes> blocks) override;
    // Takes each unchanged block from the basis while it is kept; the others
    // as SaveBlocks does.
    std::string SaveBlocksOver(std::span<const StaveBytes> blocks, const std::string& basis,
                               const std::vector<bool>& unchanged) override;
    // Gives one part per block as it was saved.
    bool ReadBlocks(const std::string& name, const StaveBytesReader& read) override;

    // The snapshots kept, and the distinct stave blocks they hold.
    std::size_t FileCount() const { return m_files.size(); }
    std::size_t BlockCount() const { return m_pool.Size(); }

private:
    using Snapshot = std::shared_ptr<const std::vector<CStaveBlockPool::Block>>;
    struct Kept {
        unsigned nNumber = 0;
        Snapshot snapshot;
    };
    std::string keep(Snapshot snapshot);
    // The kept snapshot of that name; null when none is.
    Snapshot find(const std::string& name) const;
    // The snapshot a new one is compared with in place, block by block,
    // before any block is looked up by its hash: the one saved or read last
    // while it is kept (after an Undo the score holds what was read), else
    // the one kept last; null when none is.
    Snapshot nearest() const;
    // Lets go of a snapshot; when nothing else holds it, the pool forgets
    // the blocks only it held.
    void release(Snapshot snapshot);

    // Declared first, so that the snapshots go before the blocks they share.
    CStaveBlockPool m_pool;
    std::map<std::string, Kept> m_files;
    // The name of the snapshot saved or read last; empty once it is removed.
    std::string m_strLastTouched;
};
