/*
 * Owns the buffers of the page in analysis and makes that page reachable through one file-wide
 * pointer. Construction registers the object, Current() hands it to code that has no reference to
 * it, and destruction withdraws it. The Alloc methods share one helper that reuses a record
 * already held, so a second request returns the same address with its contents cleared.
 */
#include "recognition/pages/page_analysis.h"

#include <cassert>
#include <cstring>

namespace
{

CPageAnalysis* g_pCurrentPage = nullptr;

// The record of `owner`, allocated when missing, zero-filled either way.
template <class T, class Owner> T* AllocZeroed(Owner& owner)
{
    if (owner == nullptr)
        owner = ImageMakeObject<T>();
    // The byte-wise clear overwrites whatever construction set, so T must be a plain record for
    // which all zero bits are a valid state.
    if (owner != nullptr)
        std::memset(static_cast<void*>(owner.get()), 0, sizeof(T));
    return owner.get();
}

} // namespace

CPageAnalysis::CPageAnalysis()
{
    assert(g_pCurrentPage == nullptr && "one page is analysed at a time");
    g_pCurrentPage = this;
}

CPageAnalysis::~CPageAnalysis()
{
    // An object that is not the registered one must leave the pointer alone, or it would
    // unregister a live page.
    if (g_pCurrentPage == this)
        g_pCurrentPage = nullptr;
}

CPageAnalysis* CPageAnalysis::Current()
{
    return g_pCurrentPage;
}

PageStaffTable* CPageAnalysis::AllocStaffTable()
{
    return AllocZeroed<PageStaffTable>(m_pStaffTable);
}

PageBarlines* CPageAnalysis::AllocBarlineBuffer()
{
    return AllocZeroed<PageBarlines>(m_pBarlineBuffer);
}

PageBarlines* CPageAnalysis::AllocSpaceBarlineBuffer()
{
    return AllocZeroed<PageBarlines>(m_pSpaceBarlineBuffer);
}

StaffWorkStore* CPageAnalysis::AllocStaffWorkStore()
{
    return AllocZeroed<StaffWorkStore>(m_pStaffWorkStore);
}

LongRunTable* CPageAnalysis::AllocLongRunTable()
{
    return AllocZeroed<LongRunTable>(m_pLongRunTable);
}

WorkBlock* CPageAnalysis::AllocWorkBlock()
{
    return AllocZeroed<WorkBlock>(m_pWorkBlock);
}

void CPageAnalysis::FreeStaffWork()
{
    m_pStaffWorkStore.reset();
    m_pLongRunTable.reset();
    m_pWorkBlock.reset();
}

void CPageAnalysis::FreeAll()
{
    m_RowRuns.Free();
    m_ColumnRuns.Free();
    m_pStaffTable.reset();
    m_pBarlineBuffer.reset();
    m_pSpaceBarlineBuffer.reset();
    FreeStaffWork();
}
