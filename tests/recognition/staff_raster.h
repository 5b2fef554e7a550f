#pragma once
// Staves drawn pixel by pixel on a test page, for the barline tests, and
// the page in recognition set up around them: the staff table filled with the
// drawn staves and both barline buffers allocated.

#include "test_page.h"

#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Five lines `thickness` rows thick and `spacing` apart, from column `left`
// to `right` (exclusive), the top line's first row at `top`.
struct RasterStaff {
    int left = 100;
    int right = 900;
    int top = 100;
    int spacing = 20;
    int thickness = 2;

    int LineY(int k) const { return top + k * spacing; }
    int Bottom() const { return LineY(4); }
};

void DrawStaff(CTestPage& page, const RasterStaff& staff);
// Blackens (whitens) the pixels of [left, right) x [top, bottom).
void FillBlack(CTestPage& page, int left, int top, int right, int bottom);
void FillWhite(CTestPage& page, int left, int top, int right, int bottom);
// Sets the pixels of `rows` from column `left` and row `top`: '#' black,
// any other character white (a row ends at its terminating zero).
void DrawRows(CTestPage& page, int left, int top, std::span<const char* const> rows);

// The staff record of a drawn staff: XStart and XEnd its ends, three level
// breakpoints at the lines' first rows, its spacing, and `strokeBase`.
StaffRecord MakeStaffRecord(const RasterStaff& staff, int strokeBase);

// The page in recognition of a drawn page, its staff table holding
// `staves` (the first current) and both barline buffers allocated.
class CRasterAnalysis
{
public:
    CRasterAnalysis(const CTestPage& page, const std::vector<StaffRecord>& staves, int dpi = 300);

    CRecognitionPage& Page() { return m_built.Page(); }
    PageStaffTable& Table() { return *m_pTable; }
    StaffRecord& Staff(int s) { return m_pTable->Staves[s]; }
    PageBarlines& Barlines() { return *m_pBarlines; }
    PageBarlines& SpaceBarlines() { return *m_pSpace; }
    // The column-count buffer of the barline stages for this page.
    std::vector<std::int16_t>& Counts() { return m_counts; }

private:
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
    PageBarlines* m_pBarlines = nullptr;
    PageBarlines* m_pSpace = nullptr;
    std::vector<std::int16_t> m_counts;
};
