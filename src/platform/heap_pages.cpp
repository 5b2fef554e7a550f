#include "platform/heap_pages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// What the heap grows by beyond a request, here and at every later growth:
// twice what a start-up with a score open allocates. Freed memory above it
// at the heap's top goes back to the system, so at most this much of it
// stays with the process.
constexpr int kReserveBytes = 16 << 20;
// Blocks taken to use up the heap's free top, each below the size the C
// library maps on its own.
constexpr std::size_t kProbeBytes = 64 * 1024;

std::uintptr_t heapEnd()
{
    return reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

} // namespace

void* MapHugePageAligned(std::size_t length)
{
    // One huge page more than asked, so that a boundary lies within the
    // first; the slack on either side goes back at once.
    void* raw = ::mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::size_t head = aligned - start;
    if (head != 0)
        ::munmap(raw, head);
    if (kHugePageBytes - head != 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), kHugePageBytes - head);
    auto* mapping = reinterpret_cast<void*>(aligned);
    ::madvise(mapping, length, MADV_HUGEPAGE);
    return mapping;
}

bool ReserveHeapInHugePages()
{
    if (::mallopt(M_TOP_PAD, kReserveBytes) != 1)
        return false;
    // Using up the free top makes the library grow the heap, by the reserve.
    const std::uintptr_t before = heapEnd();
    const std::size_t probes = ::mallinfo2().keepcost / kProbeBytes + 2;
    std::vector<void*> blocks;
    blocks.reserve(probes);
    while (heapEnd() == before && blocks.size() < probes)
        blocks.push_back(std::malloc(kProbeBytes));
    const std::uintptr_t after = heapEnd();
    for (void* block : blocks)
        std::free(block);
    const std::uintptr_t start = (before + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (after <= start)
        return false;
    return ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE) == 0;
}

} // namespace platform
