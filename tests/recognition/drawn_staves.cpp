/*
 * Builds the fixtures in two ways. DrawnPage rasterises staves into a bitmap, which
 * CDrawnDetection wraps as a page in recognition with a staff table, while LevelSet skips the
 * raster and writes line entries straight into a LineSet.
 */
#include "drawn_staves.h"

#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/staff_ends/staff_ends.h"

CDrawnDetection::CDrawnDetection(const CTestPage& page) : m_built(page)
{
    // Table() and Staff() dereference this pointer unchecked, so the table is allocated at
    // construction.
    m_pTable = m_built.Page().AllocStaffTable();
}

bool CDrawnDetection::WorkFreed()
{
    return Page().GetLongRunTable() == nullptr && Page().GetStaffWorkStore() == nullptr &&
           Page().GetWorkBlock() == nullptr;
}

CTestPage DrawnPage(int height, const std::vector<RasterStaff>& staves)
{
    CTestPage page(kDrawnPageWidth, height);
    for (const RasterStaff& staff : staves)
        DrawStaff(page, staff);
    return page;
}

RasterStaff StaffAt(int top, int left, int right)
{
    return RasterStaff{left, right, top, 20, 2};
}

LineSet LevelSet(const CRecognitionPage& page, int left, int right, int top, int spacing,
                 int squeeze, int lines)
{
    LineSet set{};
    std::int16_t* header = set.entries[0];
    header[kSetFirst] = 1;
    // The end index is exclusive: five lines fill entries 1 to 5 and give 6, entry 0 being the
    // header.
    header[kSetEnd] = static_cast<std::int16_t>(1 + lines);
    header[kSetSpacing] = static_cast<std::int16_t>(spacing);
    for (int k = 0; k < lines; ++k) {
        LineEntry& line = set.entries[1 + k];
        line[kLineFirst] = kLineNewFirst;
        line[kLineEnd] = kLineNewEnd;
        const int y = top + k * spacing;
        // Only the left point moves. With spacing 20 and squeeze 3 it lies 43 rows below the top
        // instead of 60.
        const int firstY = k == 3 && squeeze > 0 ? top + 2 * spacing + squeeze : y;
        SetPoint(line, kLineNewFirst, left, firstY);
        SetPoint(line, kLineDenseStartWord, (left + right) / 2 - 10, y);
        SetPoint(line, kLineDenseEndWord, (left + right) / 2 + 10, y);
        SetPoint(line, kLineNewEnd - 2, right, y);
    }
    ClusterLineEnds(page, set, kLeftSide);
    ClusterLineEnds(page, set, kRightSide);
    return set;
}
