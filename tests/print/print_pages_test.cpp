// The pages of a print run: numbered over the view's score part or over
// every score part in order, and the scale a page goes onto paper at.

#include "print/print_pages.h"
#include "two_part_score.h"

#include "store/score_cursor.h"

#include <gtest/gtest.h>

namespace
{

// A printer's two resolutions and the page's, with the numerator and denominator expected from
// them.
struct RatioRow {
    const char* name;
    int dpiX;
    int dpiY;
    int pageResolution;
    int num;
    int den;
};

// The numerator is 97 times the smaller printer resolution and the denominator 100 times the
// page's: 600 x 300 over 300 gives 300 * 97 = 29100 over 300 * 100 = 30000. Where a product would
// be 0, the table expects 1, so the ratio has no zero on either side.
const RatioRow kRatioRows[] = {
    {"the smaller resolution of a 600 x 300 printer", 600, 300, 300, 29100, 30000},
    {"a square printer over a 300-dpi page", 1200, 1200, 300, 116400, 30000},
    {"a page without a resolution", 600, 600, 0, 58200, 1},
    {"a printer without a resolution", 0, 600, 300, 1, 30000},
};

// The page of the run counts from 1, while part and pageInPart count from 0.
struct PageRow {
    const char* name;
    int viewPart;
    bool allParts;
    int maxPage;
    int page;
    int part; // -1: no such page
    int pageInPart;
};

// The parts have 3 and 4 pages, so page 5 of the whole run is 5 - 3 = 2 in the second part, index
// 1. With all parts chosen the view's part makes no difference.
const PageRow kPageRows[] = {
    {"all parts: page 1", 0, true, 7, 1, 0, 0},
    {"all parts: the first part's last", 1, true, 7, 3, 0, 2},
    {"all parts: page 5 is the second part's page 2", 0, true, 7, 5, 1, 1},
    {"all parts: page 7 is the last", 0, true, 7, 7, 1, 3},
    {"all parts: nothing after the last", 0, true, 7, 8, -1, 0},
    {"all parts: nothing before the first", 0, true, 7, 0, -1, 0},
    {"the view's part only: pages of the second", 1, false, 4, 2, 1, 1},
    {"the view's part only: its last", 1, false, 4, 4, 1, 3},
    {"the view's part only: the first part has 3", 0, false, 3, 4, -1, 0},
};

} // namespace

TEST(PrintPages, ScaleRatioFromThePrintersResolution)
{
    for (const RatioRow& row : kRatioRows) {
        SCOPED_TRACE(row.name);
        // Both terms are compared as they are, so a reduced 97/100 would fail although its value
        // is the same.
        const CScaleRatio ratio = PrintScaleRatio(row.dpiX, row.dpiY, row.pageResolution);
        EXPECT_EQ(ratio.m_nNum, row.num);
        EXPECT_EQ(ratio.m_nDen, row.den);
    }
}

TEST(PrintPages, PagesAreCountedThroughTheScoreParts)
{
    TwoPartScore score;
    ScoreContext* context = score.Context();
    for (const PageRow& row : kPageRows) {
        SCOPED_TRACE(row.name);
        const PrintRange range = MakePrintRange(context, row.viewPart, row.allParts);
        EXPECT_EQ(range.m_nMinPage, 1);
        EXPECT_EQ(range.m_nMaxPage, row.maxPage);
        // The cursor is parked on the first part's page index 2 before the search, so a row
        // without such a page can show that a failed search left it there.
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 2);
        const bool found = SelectPrintPage(context, 0, range, row.page);
        EXPECT_EQ(found, row.part >= 0);
        if (row.part < 0) {
            EXPECT_EQ(GetScorePartIndex(context, 0), 0) << "the cursor stays where it was";
            EXPECT_EQ(GetPageIndex(context, 0), 2);
            continue;
        }
        EXPECT_EQ(GetScorePartIndex(context, 0), row.part);
        EXPECT_EQ(GetPageIndex(context, 0), row.pageInPart);
    }
}
