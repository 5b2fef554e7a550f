/*
 * Replaces the program's global new and delete with malloc and free, and sends each replaced form
 * of new through one counter per thread. CAllocationFailure resets and arms that counter, and the
 * allocation whose number equals its argument fails; CAllocationPause disarms it for a scope. The
 * state lives in thread-local variables, not in the objects, so a second failure scope on the same
 * thread restarts the same count.
 */
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace
{

thread_local bool t_bArmed = false;
thread_local long t_nCount = 0;
thread_local long t_nFailAt = 0;
thread_local bool t_bFailed = false;

void* allocateOrFail(std::size_t size)
{
    if (t_bArmed) {
        ++t_nCount;
        // Equality makes it a single failure: with 3, the third request throws and the fourth goes
        // through. Counting starts at 1, so 0 matches no request.
        if (t_nCount == t_nFailAt) {
            t_bFailed = true;
            throw std::bad_alloc();
        }
    }
    // malloc(0) may return null, which would look like a full heap here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocateOrFail(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

CAllocationFailure::CAllocationFailure(long failAt)
{
    t_nCount = 0;
    t_nFailAt = failAt;
    t_bFailed = false;
    t_bArmed = true;
}

CAllocationFailure::~CAllocationFailure()
{
    t_bArmed = false;
}

long CAllocationFailure::Count() const
{
    return t_nCount;
}

bool CAllocationFailure::Failed() const
{
    return t_bFailed;
}

CAllocationPause::CAllocationPause() : m_bWasArmed(t_bArmed)
{
    t_bArmed = false;
}

CAllocationPause::~CAllocationPause()
{
    // Putting back the saved flag, rather than true, keeps a nested pause from arming the count
    // too early.
    t_bArmed = m_bWasArmed;
}

// Every plain form of allocation goes through the count, and every release
// back to the same heap. The aligned forms are left to the runtime: nothing
// under test asks for them.
void* operator new(std::size_t size)
{
    return allocateOrFail(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrFail(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
