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
// The huge page size on x86-64 and arm64 with 4 KB pages.
constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;
// Blocks taken to use up the heap's free top, each below the size the C
// library maps on its own.
constexpr std::size_t kProbeBytes = 64 * 1024;

std::uintptr_t heapEnd()
{
    return reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

} // namespace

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
