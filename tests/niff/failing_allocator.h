#pragma once
// Allocation failure on demand: while a CAllocationFailure is alive, the
// n-th allocation of this thread (counting from 1) throws std::bad_alloc,
// as an exhausted heap would. The program's operator new is replaced for
// that (failing_allocator.cpp); other threads are never touched.

class CAllocationFailure
{
public:
    // `failAt` 0 fails nothing and only counts.
    explicit CAllocationFailure(long failAt);
    ~CAllocationFailure();
    CAllocationFailure(const CAllocationFailure&) = delete;
    CAllocationFailure& operator=(const CAllocationFailure&) = delete;

    // Allocations asked for so far in this scope, the failed one included.
    long Count() const;
    bool Failed() const;
};

// Lets this thread allocate freely for the length of a scope (to look at
// what was built), without counting.
class CAllocationPause
{
public:
    CAllocationPause();
    ~CAllocationPause();
    CAllocationPause(const CAllocationPause&) = delete;
    CAllocationPause& operator=(const CAllocationPause&) = delete;

private:
    bool m_bWasArmed;
};
