#pragma once
// Stave blocks kept once however many snapshots hold them. Consecutive
// whole-score snapshots differ in a few staves, so each snapshot is a list of
// shared, immutable blocks, and a block whose bytes are already kept is not
// copied again: it is found by the hash of its bytes and compared whole.
// The copies are packed into slabs the pool keeps (platform/slab_heap.h): a
// snapshot of a whole score copies every stave block, and a block let go of
// leaves its room to the next copy of its size. The blocks are found in one
// open-addressed table of hashes probed in a line: a snapshot looks up every
// block it changed, and a table of list nodes spread over the heap cost a
// wait on memory at each step of each look-up.

#include "platform/slab_heap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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
    std::size_t Size() const { return m_nBlocks; }

    // The bytes of the pool's slabs and of the rooms in them waiting for a
    // block.
    std::size_t SlabBytes() const { return m_slabs.SlabBytes(); }
    std::size_t WaitingBytes() const { return m_slabs.WaitingBytes(); }

private:
    // A place of the table: empty when it holds no block.
    struct Entry {
        std::size_t nHash = 0;
        Block block;
    };
    // The place a hash's probe starts at.
    std::size_t homeOf(std::size_t hash) const { return hash & (m_entries.size() - 1); }
    std::size_t after(std::size_t place) const { return (place + 1) & (m_entries.size() - 1); }
    // Doubles the table, so that at most half of it is taken.
    void grow();
    // Empties a place and moves back the entries of its probe line that
    // would no longer be found past it.
    void erase(std::size_t place);

    // Declared first, so that the slabs go after the blocks in them.
    platform::CSlabHeap m_slabs;
    // A power of two long, or empty.
    std::vector<Entry> m_entries;
    std::size_t m_nBlocks = 0;
};
