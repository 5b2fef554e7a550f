/*
 * Staves and test shapes are painted as black or white pixels in half-open rectangles. The staff
 * record is computed from the same RasterStaff as the drawing, so the positions in the table agree
 * with the ink. CRasterAnalysis builds the recognition page from a drawn page and loads such
 * records into its table.
 */
#include "staff_raster.h"

#include "recognition/pages/runs/barline_windows.h"

#include <algorithm>
#include <gtest/gtest.h>

void DrawStaff(CTestPage& page, const RasterStaff& staff)
{
    // With the default geometry the last line starts at 100 + 4 * 20 = 180 and blackens rows 180
    // and 181.
    for (int k = 0; k < kStaffLineCount; ++k)
        FillBlack(page, staff.left, staff.LineY(k), staff.right, staff.LineY(k) + staff.thickness);
}

namespace
{

void Fill(CTestPage& page, int left, int top, int right, int bottom, bool black)
{
    // The bounds are clamped to the page, so a rectangle may hang over an edge, and an empty or
    // reversed one paints nothing.
    for (int y = std::max(top, 0); y < std::min(bottom, page.Height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, page.Width()); ++x)
            page.SetBlack(x, y, black);
}

} // namespace

void FillBlack(CTestPage& page, int left, int top, int right, int bottom)
{
    Fill(page, left, top, right, bottom, true);
}

void FillWhite(CTestPage& page, int left, int top, int right, int bottom)
{
    Fill(page, left, top, right, bottom, false);
}

void DrawRows(CTestPage& page, int left, int top, std::span<const char* const> rows)
{
    // There is no clamping here as there is in Fill, so the caller places the pattern inside the
    // page. Characters other than '#' erase ink already there.
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; rows[y][x] != '\0'; ++x)
            page.SetBlack(left + static_cast<int>(x), top + static_cast<int>(y), rows[y][x] == '#');
}

StaffRecord MakeStaffRecord(const RasterStaff& staff, int strokeBase)
{
    StaffRecord record{};
    record.XStart = staff.left;
    record.XEnd = staff.right;
    record.LineSpacing = staff.spacing;
    record.strokeBase = strokeBase;
    record.BreakCount = 3;
    // All three breakpoints get the same line rows, which makes the staff level; the default ends
    // 100 and 900 put the middle one at 500.
    const int xs[3] = {staff.left, (staff.left + staff.right) / 2, staff.right};
    for (int b = 0; b < 3; ++b) {
        record.Breaks[b].x = xs[b];
        for (int k = 0; k < kStaffLineCount; ++k)
            record.Breaks[b].y[k] = staff.LineY(k);
    }
    return record;
}

CRasterAnalysis::CRasterAnalysis(const CTestPage& page, const std::vector<StaffRecord>& staves, int dpi)
    : m_built(page, dpi)
{
    m_pTable = m_built.Page().AllocStaffTable();
    m_pBarlines = m_built.Page().AllocBarlineBuffer();
    m_pSpace = m_built.Page().AllocSpaceBarlineBuffer();
    EXPECT_NE(m_pTable, nullptr);
    EXPECT_NE(m_pBarlines, nullptr);
    EXPECT_NE(m_pSpace, nullptr);
    m_pTable->Count = static_cast<int>(staves.size());
    for (std::size_t s = 0; s < staves.size() && s < kMaxPageStaves; ++s)
        m_pTable->Staves[s] = staves[s];
    SetCurrentStaff(*m_pTable, 0);
    m_counts.resize(static_cast<std::size_t>(BarlineCountBufferSize(m_built.Page())));
}
