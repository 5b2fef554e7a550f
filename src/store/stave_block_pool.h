#pragma once
// Stave blocks kept once however many snapshots hold them. Consecutive
// whole-score snapshots differ in a few staves, so each snapshot is a list of
// shared, immutable blocks, and a block whose bytes are already kept is not
// copied again: it is found by the hash of its bytes and compared whole.
// The copies are packed into slabs the pool keeps (platform/slab_heap.h): a
// snapshot of a whole score copies every stave block, and a block let go of
// leaves its room to the next copy of its size.

#include "platform/slab_heap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class CStaveBlockPool
{
public:
    // A kept block's bytes, with the hash it is kept under.
    struct Stored {
        std::size_t nHash = 0;
        // In the pool's slabs: a block is let go of before its pool.
        std::span<const std::uint8_t> bytes;
    };
    using Block = std::shared_ptr<const Stored>;

    CStaveBlockPool() = default;
    CStaveBlockPool(const CStaveBlockPool&) = delete;
    CStaveBlockPool& operator=(const CStaveBlockPool&) = delete;

    // A block holding these bytes: the one already kept when it is equal to
    // them, else a new copy that later equal bytes will share. Throws
    // std::bad_alloc when the memory runs out.
    Block Share(std::span<const std::uint8_t> bytes);
    // Forgets each of these blocks, all kept by the pool, that no one
    // outside it holds any more; a block may be named more than once.
    void DropUnused(std::span<const Stored* const> blocks);
    // The distinct blocks kept.
    std::size_t Size() const { return m_blocks.size(); }

    // The bytes of the pool's slabs and of the rooms in them waiting for a
    // block.
    std::size_t SlabBytes() const { return m_slabs.SlabBytes(); }
    std::size_t WaitingBytes() const { return m_slabs.WaitingBytes(); }

private:
    // Declared first, so that the slabs go after the blocks in them.
    platform::CSlabHeap m_slabs;
    std::unordered_multimap<std::size_t, Block> m_blocks;
};
