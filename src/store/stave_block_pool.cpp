/*
 * Keeps one copy of each distinct run of bytes and hands out shared holders of it. Share probes
 * the table from the hash's home place to the first free one, and stores a new copy there when
 * none was equal. The table holds a reference of its own, so a copy outlives its outside holders
 * until DropUnused finds that reference the last. Free places end a probe, which is why the table
 * stays at most half full and erase closes the gap it makes.
 */
#include "stave_block_pool.h"

#include "store/bytes_hash.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

// A kept copy, made with its holder in one allocation, that gives its room
// back to the slabs when the last holder lets go of it.
struct PooledCopy : CStaveBlockPool::Stored {
    PooledCopy(platform::CSlabHeap& slabs, std::size_t hash, std::span<const std::uint8_t> copy)
        : Stored{.nHash = hash, .bytes = copy}, m_pSlabs(&slabs)
    {
    }
    PooledCopy(const PooledCopy&) = delete;
    PooledCopy& operator=(const PooledCopy&) = delete;
    ~PooledCopy()
    {
        m_pSlabs->Free(reinterpret_cast<std::byte*>(const_cast<std::uint8_t*>(bytes.data())),
                       bytes.size());
    }

private:
    platform::CSlabHeap* m_pSlabs;
};

} // namespace

CStaveBlockPool::Block CStaveBlockPool::Share(std::span<const std::uint8_t> bytes)
{
    const std::size_t hash = HashOfBytes(bytes);
    // Done before the home place is worked out, which depends on the table's size. With 64 places
    // the 33rd block doubles it, as 2 * 33 is more than 64.
    if (2 * (m_nBlocks + 1) > m_entries.size())
        grow();
    std::size_t place = homeOf(hash);
    for (; m_entries[place].block != nullptr; place = after(place)) {
        const Entry& entry = m_entries[place];
        if (entry.nHash == hash && std::ranges::equal(bytes, entry.block->bytes))
            return entry.block;
    }
    std::byte* room = m_slabs.Allocate(bytes.size());
    if (room == nullptr)
        throw std::bad_alloc();
    if (!bytes.empty())
        std::memcpy(room, bytes.data(), bytes.size());
    Block block;
    try {
        block = std::make_shared<PooledCopy>(
            m_slabs, hash, std::span(reinterpret_cast<const std::uint8_t*>(room), bytes.size()));
    } catch (...) {
        // No holder was made to own the room, so it has to be given back here.
        m_slabs.Free(room, bytes.size());
        throw;
    }
    m_entries[place] = {hash, block};
    ++m_nBlocks;
    return block;
}

void CStaveBlockPool::DropUnused(std::span<const Stored* const> blocks)
{
    // The hashes are read while every named block is still kept.
    std::vector<std::pair<std::size_t, const Stored*>> named;
    named.reserve(blocks.size());
    for (const Stored* block : blocks)
        named.emplace_back(block->nHash, block);
    for (const auto& [hash, block] : named) {
        if (m_entries.empty())
            return;
        for (std::size_t place = homeOf(hash); m_entries[place].block != nullptr;
             place = after(place)) {
            // Compared by address only: a block named twice may be gone by its second turn.
            if (m_entries[place].block.get() != block)
                continue;
            if (m_entries[place].block.use_count() == 1)
                erase(place);
            break;
        }
    }
}

void CStaveBlockPool::grow()
{
    std::vector<Entry> old(std::max<std::size_t>(2 * m_entries.size(), 64));
    old.swap(m_entries);
    for (Entry& entry : old) {
        if (entry.block == nullptr)
            continue;
        std::size_t place = homeOf(entry.nHash);
        while (m_entries[place].block != nullptr)
            place = after(place);
        m_entries[place] = std::move(entry);
    }
}

void CStaveBlockPool::erase(std::size_t place)
{
    m_entries[place] = {};
    --m_nBlocks;
    const std::size_t mask = m_entries.size() - 1;
    for (std::size_t next = after(place); m_entries[next].block != nullptr; next = after(next)) {
        // An entry may fill the hole unless its probe starts past the hole.
        const std::size_t home = homeOf(m_entries[next].nHash);
        // Masked distances stay right where the probe wraps round. With the hole at 10 and an
        // entry at 12, a home of 9 gives 3 against 2 and the entry moves; a home of 11 gives 1
        // against 2 and it stays.
        if (((next - home) & mask) >= ((next - place) & mask)) {
            m_entries[place] = std::move(m_entries[next]);
            m_entries[next] = {};
            place = next;
        }
    }
}
