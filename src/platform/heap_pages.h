#pragma once
// The C library's heap, grown once at start-up by a reserve that the system
// may back with huge pages. On a virtual machine each small page's first
// touch is a fault to the host: the eight or so megabytes a start-up
// allocates cost some two thousand of them, a tenth of its time. The
// reserve is advice only; where the system gives no huge pages, or the heap
// is not the C library's, nothing changes.
//
// Also: mappings of their own aligned to huge pages, for large blocks of
// memory touched soon after they are made (drawing surfaces, stave slabs).

#include <cstddef>

namespace platform
{

// The huge page size on x86-64 and arm64 with 4 KB pages.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A private mapping of `length` bytes (a multiple of kHugePageBytes)
// starting at a huge-page boundary and advised for huge pages, to be
// unmapped with munmap; nullptr when the system gives no memory. The advice
// only: where the kernel gives no huge pages the mapping serves with small
// ones.
void* MapHugePageAligned(std::size_t length);

// Grows the heap by the reserve now and advises that stretch for huge
// pages; false when the heap did not grow or the system refused the advice.
bool ReserveHeapInHugePages();

} // namespace platform
