#pragma once
// Stave blocks kept once however many snapshots hold them. Consecutive
// whole-score snapshots differ in a few staves, so each snapshot is a list of
// shared, immutable blocks, and a block whose bytes are already kept is not
// copied again: it is found by the hash of its bytes and compared whole.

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
        std::vector<std::uint8_t> bytes;
    };
    using Block = std::shared_ptr<const Stored>;

    // A block holding these bytes: the one already kept when it is equal to
    // them, else a new copy that later equal bytes will share.
    Block Share(std::span<const std::uint8_t> bytes);
    // Forgets each of these blocks, all kept by the pool, that no one
    // outside it holds any more; a block may be named more than once.
    void DropUnused(std::span<const Stored* const> blocks);
    // The distinct blocks kept.
    std::size_t Size() const { return m_blocks.size(); }

private:
    std::unordered_multimap<std::size_t, Block> m_blocks;
};
