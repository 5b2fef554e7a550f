/*
 * Manages the lifetime of the page's records. Each Alloc function goes through one template that
 * creates a record once and zeroes it on every call, while the Free functions release the work
 * stores alone or together with the run sets, staff table and barline buffers.
 */
#include "recognition/pages/page/recognition_page.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace
{

// The record of `owner`, allocated when missing, zero-filled either way.
template <class T, class Owner> T* AllocZeroed(Owner& owner)
{
    if (owner == nullptr)
        owner = ImageMakeObject<T>();
    // A second call keeps the address, so pointers taken earlier stay valid but their contents are
    // wiped.
    if (owner != nullptr)
        std::memset(static_cast<void*>(owner.get()), 0, sizeof(T));
    return owner.get();
}

} // namespace

void CRecognitionPage::SetResolution(int dotsPerInch)
{
    assert(dotsPerInch > 0 && dotsPerInch <= INT16_MAX);
    m_nRecDpi = dotsPerInch;
    // Whole-number units: 200 dots per inch gives 3 here and 33 for the sixth; below 64 this unit
    // is 0.
    m_nRecUnit = dotsPerInch >> 6;
    m_nRecSixth = dotsPerInch / 6;
}

PageStaffTable* CRecognitionPage::AllocStaffTable()
{
    return AllocZeroed<PageStaffTable>(m_pStaffTable);
}

PageBarlines* CRecognitionPage::AllocBarlineBuffer()
{
    return AllocZeroed<PageBarlines>(m_pBarlineBuffer);
}

PageBarlines* CRecognitionPage::AllocSpaceBarlineBuffer()
{
    return AllocZeroed<PageBarlines>(m_pSpaceBarlineBuffer);
}

StaffWorkStore* CRecognitionPage::AllocStaffWorkStore()
{
    return AllocZeroed<StaffWorkStore>(m_pStaffWorkStore);
}

LongRunTable* CRecognitionPage::AllocLongRunTable()
{
    return AllocZeroed<LongRunTable>(m_pLongRunTable);
}

WorkBlock* CRecognitionPage::AllocWorkBlock()
{
    return AllocZeroed<WorkBlock>(m_pWorkBlock);
}

// Pointers obtained from the three stores dangle after this; their getters return null until the
// next allocation.
void CRecognitionPage::FreeStaffWork()
{
    m_pStaffWorkStore.reset();
    m_pLongRunTable.reset();
    m_pWorkBlock.reset();
}

void CRecognitionPage::FreeAll()
{
    m_RowRuns.Free();
    m_ColumnRuns.Free();
    m_pStaffTable.reset();
    m_pBarlineBuffer.reset();
    m_pSpaceBarlineBuffer.reset();
    FreeStaffWork();
}
