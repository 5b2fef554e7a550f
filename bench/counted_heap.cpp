/*
 * Routes the replaced operators through countedAllocation and countedRelease, which update the
 * global counters that the counted_heap functions read and reset. Live bytes and their peak are
 * tracked all the time; only the allocation count depends on SetCounting. Memory taken before
 * counting starts is therefore still subtracted correctly when it is released later.
 */
#include "counted_heap.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{

std::atomic<bool> g_bCounting{false};
std::atomic<long> g_nAllocations{0};
std::atomic<std::size_t> g_nLive{0};
std::atomic<std::size_t> g_nPeak{0};

void* countedAllocation(std::size_t size)
{
    // malloc(0) may return null, which the next test would take for exhaustion.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    if (g_bCounting.load(std::memory_order_relaxed))
        g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    // Usable size, not the requested size, because a release has only the pointer to measure: if
    // 100 bytes asked give 104 usable, both sides move by 104.
    const std::size_t live =
        g_nLive.fetch_add(::malloc_usable_size(p), std::memory_order_relaxed) + ::malloc_usable_size(p);
    std::size_t peak = g_nPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak: with live 500 and peak 400, another thread storing 600 ends
    // the loop.
    while (live > peak && !g_nPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void countedRelease(void* p) noexcept
{
    // The size must be read before free, while the block is still valid.
    if (p != nullptr)
        g_nLive.fetch_sub(::malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

namespace counted_heap
{

void SetCounting(bool on)
{
    g_bCounting.store(on, std::memory_order_relaxed);
}

long Allocations()
{
    return g_nAllocations.load(std::memory_order_relaxed);
}

void ResetAllocations()
{
    g_nAllocations.store(0, std::memory_order_relaxed);
}

std::size_t LiveBytes()
{
    return g_nLive.load(std::memory_order_relaxed);
}

std::size_t PeakBytes()
{
    return g_nPeak.load(std::memory_order_relaxed);
}

void ResetPeak()
{
    g_nPeak.store(g_nLive.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace counted_heap

// Every plain form of allocation goes through the count, and every release
// back to the same heap.
void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving this noexcept form would terminate the program.
    try {
        return countedAllocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    countedRelease(p);
}
void operator delete[](void* p) noexcept
{
    countedRelease(p);
}
// The size passed is ignored, since countedRelease asks the heap.
void operator delete(void* p, std::size_t) noexcept
{
    countedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    countedRelease(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    countedRelease(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    countedRelease(p);
}
