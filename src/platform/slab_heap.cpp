/*
 * Packs small blocks into large mapped slabs and leaves blocks above kLargestPacked to malloc and
 * free. Allocate prefers a waiting block of the same size class, then cuts from the current slab,
 * then maps a new one. Nothing is stored beside a block, so Free must get the byte count it was
 * allocated with. Slabs are unmapped only in the destructor.
 */
#include "slab_heap.h"

#include "platform/heap_pages.h"

#include <cstdlib>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace platform
{

CSlabHeap::~CSlabHeap()
{
    for (std::byte* slab : m_slabs) {
        ASAN_UNPOISON_MEMORY_REGION(slab, kSlabBytes);
        ::munmap(slab, kSlabBytes);
    }
}

std::size_t CSlabHeap::classOf(std::size_t bytes)
{
    // Sizes 1 to kGrain give class 0 and kGrain + 1 gives class 1; a size of zero still takes one
    // grain.
    return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

std::byte* CSlabHeap::Allocate(std::size_t bytes)
{
    if (bytes > kLargestPacked)
        return static_cast<std::byte*>(std::malloc(bytes));
    const std::size_t kind = classOf(bytes);
    const std::size_t room = (kind + 1) * kGrain;
    std::byte* given = nullptr;
    if (kind < m_waiting.size() && !m_waiting[kind].empty()) {
        given = m_waiting[kind].back();
        m_waiting[kind].pop_back();
        m_nWaitingBytes -= room;
    } else {
        if (static_cast<std::size_t>(m_pEnd - m_pNext) < room) {
            // The slab's rest waits for a block it fits.
            if (m_pEnd != m_pNext)
                Free(m_pNext, static_cast<std::size_t>(m_pEnd - m_pNext));
            if (!addSlab())
                return nullptr;
        }
        given = m_pNext;
        m_pNext += room;
    }
    // Only the bytes asked for are opened, so the address sanitizer still reports an access to the
    // room's unused end.
    ASAN_UNPOISON_MEMORY_REGION(given, bytes);
    return given;
}

void CSlabHeap::Free(std::byte* room, std::size_t bytes)
{
    if (room == nullptr)
        return;
    if (bytes > kLargestPacked) {
        std::free(room);
        return;
    }
    const std::size_t kind = classOf(bytes);
    if (kind >= m_waiting.size())
        m_waiting.resize(kind + 1);
    m_waiting[kind].push_back(room);
    m_nWaitingBytes += (kind + 1) * kGrain;
    ASAN_POISON_MEMORY_REGION(room, (kind + 1) * kGrain);
}

bool CSlabHeap::addSlab()
{
    auto* slab = static_cast<std::byte*>(MapHugePageAligned(kSlabBytes));
    if (slab == nullptr)
        return false;
    m_slabs.push_back(slab);
    ASAN_POISON_MEMORY_REGION(slab, kSlabBytes);
    m_pNext = slab;
    m_pEnd = slab + kSlabBytes;
    return true;
}

} // namespace platform
