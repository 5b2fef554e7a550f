#pragma once
// Memory for many blocks of up to a few kilobytes (a score's stave blocks and
// their undo snapshots), carved one after another out of slabs of 2 MB that
// the heap keeps until it goes.
//
// A score of 256 pages holds about 37,000 stave blocks; given one at a time
// by the C library each new block's memory is faulted in by the kernel a page
// of 4 kB at a time, and that, not the copying, was most of the time of
// reading a score or of the first whole-score snapshot of a process. A slab
// is asked to be backed by one huge page, so its first touch costs one fault
// instead of 512, and blocks are packed without rounding to the C library's
// chunk sizes. A freed block's room waits, by its size, for the next block of
// that size: the same staves are copied again and again with few changes.
//
// Single-threaded, like the rest of the score store.

#include <cstddef>
#include <vector>

namespace platform
{

class CSlabHeap
{
public:
    // The largest block carved out of a slab; a larger one is given by the C
    // library (a whole-score snapshot kept as one piece).
    static constexpr std::size_t kLargestPacked = 32768;

    CSlabHeap() = default;
    ~CSlabHeap();
    CSlabHeap(const CSlabHeap&) = delete;
    CSlabHeap& operator=(const CSlabHeap&) = delete;

    // Room for `bytes` (0 is taken as 1), unfilled; nullptr when the memory
    // runs out.
    std::byte* Allocate(std::size_t bytes);
    // Gives back room Allocate gave for the same byte count.
    void Free(std::byte* room, std::size_t bytes);

    // Bytes of the slabs mapped so far, and of the rooms given back and not
    // taken again.
    std::size_t SlabBytes() const { return m_slabs.size() * kSlabBytes; }
    std::size_t WaitingBytes() const { return m_nWaitingBytes; }

private:
    // Rooms are multiples of this, so that every block starts aligned for
    // the stave header's words and any record in it.
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kSlabBytes = std::size_t{2} << 20;

    static std::size_t classOf(std::size_t bytes);
    // A new slab to carve from; false when none could be mapped.
    bool addSlab();

    std::vector<std::byte*> m_slabs;
    // Rooms given back, by their class (room size / kGrain - 1).
    std::vector<std::vector<std::byte*>> m_waiting;
    std::size_t m_nWaitingBytes = 0;
    // The uncarved rest of the newest slab.
    std::byte* m_pNext = nullptr;
    std::byte* m_pEnd = nullptr;
};

} // namespace platform
