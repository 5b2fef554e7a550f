#pragma once
// The page being recognised: what it is (its descriptor and recognition
// units) and every record its recognition works on, owned here and freed
// with it however the page's recognition ends.
//
// The recognition of a page (RecognizePage) makes one and passes it to each
// stage; no record of a page lives anywhere else, so that pages can be
// recognised one after another, or side by side, without one reading the
// other's. It owns the two run sets (RowRuns, ColumnRuns), the
// PageStaffTable, the two barline buffers (BarlineBuffer,
// SpaceBarlineBuffer), the work stores of staff detection (StaffWorkStore,
// LongRunTable and the 10000-byte work block) and the column runs of the
// barline stages' last scan. Every record is zero-filled when it is
// allocated or allocated again; the Alloc functions keep a record already
// allocated, zeroed afresh, and return null, without a message, when memory
// runs out (the stage that asked reports).
//
// A function takes the page as its first parameter: `CRecognitionPage&`
// when it changes what the page holds (its run sets, staff table, barline
// buffers, work stores or column runs, found through the page), `const
// CRecognitionPage&` when it only reads the page (its size, units and run
// sets) and works on the records it is given.

#include "images/image_memory.h"
#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/barlines/column_run_table.h"
#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/runs/run_set.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/staff_detection/staff_work.h"

#include <memory>

// The resolution of a page until its own is set, in dots per inch.
inline constexpr int kDefaultRecDpi = 300;

class CRecognitionPage
{
public:
    CRecognitionPage() = default;
    CRecognitionPage(const CRecognitionPage&) = delete;
    CRecognitionPage& operator=(const CRecognitionPage&) = delete;

    // Width, height and bytes per row of the 1-bit page, its byte size and
    // bit sense (SetPageDescriptor fills it).
    PageDescriptor& Descriptor() { return m_Descriptor; }
    const PageDescriptor& Descriptor() const { return m_Descriptor; }
    int Width() const { return m_Descriptor.m_nWidth; }
    int Height() const { return m_Descriptor.m_nHeight; }

    // The recognition units: the resolution in dots per inch, RecDpi >> 6
    // and RecDpi / 6 (300, 4 and 50 until the page's resolution is set).
    int RecDpi() const { return m_nRecDpi; }
    int RecUnit() const { return m_nRecUnit; }
    int RecSixth() const { return m_nRecSixth; }
    // Sets the three units from `dotsPerInch` (1..32767).
    void SetResolution(int dotsPerInch);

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

    // The column runs of the barline stages' last scan.
    ColumnRunTable& ScannedRuns() { return m_ScannedRuns; }
    const ColumnRunTable& ScannedRuns() const { return m_ScannedRuns; }

    // Staff detection frees its work stores when it is done.
    void FreeStaffWork();
    // Frees every buffer of the page; its descriptor and units stay.
    void FreeAll();

private:
    template <class T> using Owned = std::unique_ptr<T, ImageObjectDeleter<T>>;

    PageDescriptor m_Descriptor;
    int m_nRecDpi = kDefaultRecDpi;
    int m_nRecUnit = kDefaultRecDpi >> 6;
    int m_nRecSixth = kDefaultRecDpi / 6;
    CRunSet m_RowRuns;
    CRunSet m_ColumnRuns;
    Owned<PageStaffTable> m_pStaffTable;
    Owned<PageBarlines> m_pBarlineBuffer;
    Owned<PageBarlines> m_pSpaceBarlineBuffer;
    Owned<StaffWorkStore> m_pStaffWorkStore;
    Owned<LongRunTable> m_pLongRunTable;
    Owned<WorkBlock> m_pWorkBlock;
    ColumnRunTable m_ScannedRuns{};
};
