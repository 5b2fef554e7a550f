#pragma once
// The page in analysis: the one object that owns the buffers of the page
// being recognised, and frees them all when it ends, however the page's
// recognition ends.
//
// While it lives it is the page that the readers of the run sets and the
// staff-table helpers read (Current()); there is one page in analysis at a
// time. It owns the two run sets (RowRuns, ColumnRuns), the PageStaffTable,
// the two barline buffers (BarlineBuffer, SpaceBarlineBuffer) and the work
// stores of staff detection (StaffWorkStore, LongRunTable and the 10000-byte
// work block). Every record is zero-filled when it is allocated or allocated
// again; the Alloc functions keep a record already allocated, zeroed afresh,
// and return null, without a message, when memory runs out (the stage that
// asked reports).

#include "images/image_memory.h"
#include "recognition/pages/barline_rows.h"
#include "recognition/pages/run_set.h"
#include "recognition/pages/staff_table.h"
#include "recognition/pages/staff_work.h"

#include <memory>

class CRecognitionPage
{
public:
    CRecognitionPage();
    ~CRecognitionPage();
    CRecognitionPage(const CRecognitionPage&) = delete;
    CRecognitionPage& operator=(const CRecognitionPage&) = delete;

    // The page in analysis, or null.
    static CRecognitionPage* Current();

    CRunSet& RowRuns() { return m_RowRuns; }
    CRunSet& ColumnRuns() { return m_ColumnRuns; }
    const CRunSet& RowRuns() const { return m_RowRuns; }
    const CRunSet& ColumnRuns() const { return m_ColumnRuns; }

    PageStaffTable* AllocStaffTable();
    PageBarlines* AllocBarlineBuffer();
    PageBarlines* AllocSpaceBarlineBuffer();
    StaffWorkStore* AllocStaffWorkStore();
    LongRunTable* AllocLongRunTable();
    WorkBlock* AllocWorkBlock();

    // Null while not allocated.
    PageStaffTable* StaffTable() const { return m_pStaffTable.get(); }
    PageBarlines* BarlineBuffer() const { return m_pBarlineBuffer.get(); }
    PageBarlines* SpaceBarlineBuffer() const { return m_pSpaceBarlineBuffer.get(); }
    StaffWorkStore* GetStaffWorkStore() const { return m_pStaffWorkStore.get(); }
    LongRunTable* GetLongRunTable() const { return m_pLongRunTable.get(); }
    WorkBlock* GetWorkBlock() const { return m_pWorkBlock.get(); }

    // Staff detection frees its work stores when it is done.
    void FreeStaffWork();
    // Frees every buffer of the page; the object stays the page in analysis.
    void FreeAll();

private:
    template <class T> using Owned = std::unique_ptr<T, ImageObjectDeleter<T>>;

    CRunSet m_RowRuns;
    CRunSet m_ColumnRuns;
    Owned<PageStaffTable> m_pStaffTable;
    Owned<PageBarlines> m_pBarlineBuffer;
    Owned<PageBarlines> m_pSpaceBarlineBuffer;
    Owned<StaffWorkStore> m_pStaffWorkStore;
    Owned<LongRunTable> m_pLongRunTable;
    Owned<WorkBlock> m_pWorkBlock;
};
