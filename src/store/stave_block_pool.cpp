#include "stave_block_pool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace
{

constexpr std::uint64_t kOddMultiplier = 0x9E3779B97F4A7C15ull;

// The hash only spreads the blocks over the pool's buckets (equal bytes are
// compared whole), and every whole-score snapshot hashes each changed
// block: it reads eight bytes at a time in four independent lanes, several
// times faster on blocks of kilobytes than a byte hash whose steps wait on
// each other.
std::size_t hashOfBytes(std::span<const std::uint8_t> bytes)
{
    std::array<std::uint64_t, 4> lanes = {bytes.size(), kOddMultiplier, ~kOddMultiplier,
                                          0x632BE59BD9B4E019ull};
    std::size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32) {
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at + 8 * lane, 8);
            lanes[lane] = std::rotl((lanes[lane] ^ word) * kOddMultiplier, 29);
        }
    }
    std::uint64_t hash =
        lanes[0] ^ std::rotl(lanes[1], 17) ^ std::rotl(lanes[2], 31) ^ std::rotl(lanes[3], 47);
    for (; at < bytes.size(); ++at)
        hash = (hash ^ bytes[at]) * kOddMultiplier;
    hash ^= hash >> 32;
    hash *= kOddMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

} // namespace

CStaveBlockPool::Block CStaveBlockPool::Share(std::span<const std::uint8_t> bytes)
{
    const std::size_t hash = hashOfBytes(bytes);
    const auto [first, last] = m_blocks.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (std::ranges::equal(bytes, it->second->bytes))
            return it->second;
    std::byte* room = m_slabs.Allocate(bytes.size());
    if (room == nullptr)
        throw std::bad_alloc();
    if (!bytes.empty())
        std::memcpy(room, bytes.data(), bytes.size());
    const Stored* stored = nullptr;
    try {
        stored = new Stored{.nHash = hash,
                            .bytes = {reinterpret_cast<const std::uint8_t*>(room), bytes.size()}};
    } catch (...) {
        m_slabs.Free(room, bytes.size());
        throw;
    }
    // Should the holder fail to be made, it lets go of the copy itself.
    Block block(stored, [this](const Stored* gone) {
        m_slabs.Free(reinterpret_cast<std::byte*>(const_cast<std::uint8_t*>(gone->bytes.data())),
                     gone->bytes.size());
        delete gone;
    });
    m_blocks.emplace(hash, block);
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
        const auto [first, last] = m_blocks.equal_range(hash);
        const auto it = std::find_if(
            first, last, [block](const auto& entry) { return entry.second.get() == block; });
        if (it != last && it->second.use_count() == 1)
            m_blocks.erase(it);
    }
}
