#pragma once
// Drawn pages for the staff-detection tests: a page 1200 pixels wide with
// staves drawn on it, the page in recognition around it with its staff
// table, and line sets of level lines built by hand.

#include "staff_raster.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_detection/staff_work.h"

#include <vector>

// 300 dpi: RecUnit 4, RecSixth 50.
inline constexpr int kDrawnPageWidth = 1200;
inline constexpr int kDrawnUnit = 4;

// A drawn page in recognition with its staff table allocated.
class CDrawnDetection
{
public:
    explicit CDrawnDetection(const CTestPage& page);

    CRecognitionPage& Page() { return m_built.Page(); }
    PageStaffTable& Table() { return *m_pTable; }
    const StaffRecord& Staff(int s) const { return m_pTable->Staves[s]; }
    // Whether staff detection's work stores are all freed.
    bool WorkFreed();

private:
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
};

// A page of `height` rows with `staves` drawn on it.
CTestPage DrawnPage(int height, const std::vector<RasterStaff>& staves);

// A staff 20 pixels between lines, lines 2 rows thick, top line at `top`.
RasterStaff StaffAt(int top, int left = 100, int right = 1100);

// A line set of `lines` level lines `spacing` apart from `left` to `right`
// in entries 1.., the top line at `top`, each with the four points of a
// line taken from a long run, and its start and end clusters on `page`;
// `squeeze` moves the fourth line's left end up to within that many rows of
// the third.
LineSet LevelSet(const CRecognitionPage& page, int left, int right, int top, int spacing,
                 int squeeze = 0, int lines = 5);
