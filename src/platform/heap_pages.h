#pragma once
// The C library's heap, grown once at start-up by a reserve that the system
// may back with huge pages. On a virtual machine each small page's first
// touch is a fault to the host: the eight or so megabytes a start-up
// allocates cost some two thousand of them, a tenth of its time. The
// reserve is advice only; where the system gives no huge pages, or the heap
// is not the C library's, nothing changes.

namespace platform
{

// Grows the heap by the reserve now and advises that stretch for huge
// pages; false when the heap did not grow or the system refused the advice.
bool ReserveHeapInHugePages();

} // namespace platform
