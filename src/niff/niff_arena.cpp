/*
 * Hands out memory from a chain of growing blocks by moving a pointer forward. Single pieces are
 * never given back; the destructor frees everything at once. It runs the cleanups first, while the
 * blocks that hold the objects still stand.
 */
#include "niff/niff_arena.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The first block of a tree; each next one doubles, up to the largest.
constexpr std::size_t kFirstBlockBytes = 512;
constexpr std::size_t kLargestBlockBytes = 64 * 1024;

} // namespace

CNiffArena::~CNiffArena()
{
    for (Cleanup* cleanup = m_pCleanups; cleanup; cleanup = cleanup->pPrevious)
        cleanup->destroy(cleanup->pObject);
    while (m_pBlocks) {
        Block* previous = m_pBlocks->pPrevious;
        ::operator delete(static_cast<void*>(m_pBlocks));
        m_pBlocks = previous;
    }
}

void* CNiffArena::allocate(std::size_t bytes, std::size_t align)
{
    auto aligned = [align](std::byte* at) {
        const auto address = reinterpret_cast<std::uintptr_t>(at);
        return reinterpret_cast<std::byte*>((address + align - 1) & ~(std::uintptr_t(align) - 1));
    };
    if (m_pNext) {
        std::byte* at = aligned(m_pNext);
        // The first test guards the second: alignment can push the pointer past the end, and the
        // negative difference would turn into a huge size.
        if (at <= m_pEnd && std::size_t(m_pEnd - at) >= bytes) {
            m_pNext = at + bytes;
            return at;
        }
    }
    const std::size_t grown =
        m_nNextBlock == 0 ? kFirstBlockBytes : std::min(m_nNextBlock * 2, kLargestBlockBytes);
    // A large request gets a block of its own size, with spare bytes for alignment. Only the
    // regular size is remembered, so it does not swell later blocks.
    const std::size_t room = std::max(grown, sizeof(Block) + bytes + align);
    auto* block = static_cast<Block*>(::operator new(room));
    m_nNextBlock = grown;
    block->pPrevious = m_pBlocks;
    m_pBlocks = block;
    std::byte* start = reinterpret_cast<std::byte*>(block) + sizeof(Block);
    m_pEnd = reinterpret_cast<std::byte*>(block) + room;
    std::byte* at = aligned(start);
    m_pNext = at + bytes;
    return at;
}
