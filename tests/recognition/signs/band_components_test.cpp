// The band components and the ledger-line test on a staff drawn pixel by
// pixel (spacing 20, lines 2 rows thick, 300 dpi): notes on one to three
// ledger lines above and below the staff are taken for notes, words of the
// same height are not; below the staff the words become candidates and
// the notes do not; a band of nothing but staff lines yields nothing; and
// the sorted rectangle list keeps its order and its bounds.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/band_components.h"
#include "recognition/signs/ledger_test.h"
#include "recognition/signs/search_bands.h"
#include "recognition/signs/sorted_rects.h"
#include "recognition/staff_raster.h"
#include "recognition/symbols/drawn_shapes.h"
#include "sign_pages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 1200;
constexpr int kHeight = 900;
const RasterStaff kStaff{100, 1100, 300, 20, 2};
constexpr int kHead = 24;       // a note head's diameter, a little over a spacing
constexpr int kLedgerHalf = 17; // half a ledger line's length

int LineY(int k)
{
    return kStaff.LineY(k);
}

// A note at column `x` on `lines` ledger lines above (`above`) or below the
// staff, its head centred on the outermost line; returns its box.
SRect DrawLedgerNote(CTestPage& page, int x, int lines, bool above)
{
    int outer = 0;
    for (int i = 1; i <= lines; ++i) {
        outer = above ? LineY(0) - i * kStaff.spacing : LineY(4) + i * kStaff.spacing;
        FillBlack(page, x - kLedgerHalf, outer, x + kLedgerHalf, outer + kStaff.thickness);
    }
    DrawDisc(page, x - kHead / 2, outer + 1 - kHead / 2, kHead);
    const int nearest = above ? LineY(0) - kStaff.spacing : LineY(4) + kStaff.spacing;
    return SRect{
        static_cast<std::int16_t>(x - kLedgerHalf),
        static_cast<std::int16_t>(std::min(nearest, outer - kHead / 2)),
        static_cast<std::int16_t>(x + kLedgerHalf),
        static_cast<std::int16_t>(std::max(nearest, outer + kHead / 2) + kStaff.thickness)};
}

// A word of `letters` round letters `height` rows tall from (left, top);
// returns its box.
SRect DrawWord(CTestPage& page, int left, int top, int letters, int height)
{
    for (int i = 0; i < letters; ++i)
        DrawRing(page, left + i * (height + 4), top, height, 3);
    return SRect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                 static_cast<std::int16_t>(left + letters * (height + 4) - 4),
                 static_cast<std::int16_t>(top + height)};
}

class CDrawnStaff
{
public:
    explicit CDrawnStaff(const CTestPage& page) : m_built(page), m_lists(kWidth, kHeight)
    {
        m_pTable = m_built.Page().AllocStaffTable();
        m_pTable->Count = 1;
        m_pTable->Staves[0] = MakeStaffRecord(kStaff, 2 * 5);
        SetCurrentStaff(*m_pTable, 0);
    }
    CRecognitionPage& Page() { return m_built.Page(); }
    StaffRowSet Rows() { return StaffRowSet{0, &m_pTable->Staves[0], nullptr, nullptr}; }
    CSignWorkLists& Lists() { return m_lists; }

private:
    CBuiltPage m_built;
    CSignWorkLists m_lists;
    PageStaffTable* m_pTable = nullptr;
};

CTestPage StaffPage()
{
    CTestPage page(kWidth, kHeight);
    DrawStaff(page, kStaff);
    return page;
}

TEST(LedgerTest, NotesOnLedgerLinesAreNotesAndWordsAreNot)
{
    struct Case {
        const char* name;
        int lines;
        bool above;
    };
    const Case cases[] = {
        {"one below", 1, false}, {"two below", 2, false}, {"three below", 3, false},
        {"one above", 1, true},  {"two above", 2, true},  {"three above", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestPage page = StaffPage();
        const SRect note = DrawLedgerNote(page, 400, c.lines, c.above);
        CDrawnStaff staff(page);
        LedgerTable table{};
        EXPECT_EQ(IsLedgerNote(staff.Page(), staff.Rows(), note,
                               staff.Lists().Buffers().m_Projection, table),
                  1);
        const int nearest = c.above ? 9 : 15;
        const int outer = c.above ? 10 - c.lines : 14 + c.lines;
        EXPECT_EQ(table[0], std::min(nearest, outer));
        EXPECT_EQ(table[kLedgerPositions - 1], std::max(nearest, outer));
    }
    CTestPage page = StaffPage();
    const SRect below = DrawWord(page, 300, LineY(4) + 2 * kStaff.spacing, 4, 24);
    const SRect above = DrawWord(page, 600, LineY(0) - 2 * kStaff.spacing - 24, 4, 24);
    CDrawnStaff staff(page);
    LedgerTable table{};
    EXPECT_EQ(IsLedgerNote(staff.Page(), staff.Rows(), below, staff.Lists().Buffers().m_Projection,
                           table),
              0);
    EXPECT_EQ(IsLedgerNote(staff.Page(), staff.Rows(), above, staff.Lists().Buffers().m_Projection,
                           table),
              0);
}

// The candidates of list 3 as rectangles.
std::vector<SRect> Candidates(const SignWorkBuffers& lists)
{
    std::vector<SRect> rects;
    const RectList list(lists.m_BelowColumns);
    for (int at = kRectListHeader; at < list.End(); at += kRectListItem)
        rects.push_back(list.RectAt(at));
    return rects;
}

// Below the staff, on one line of ink: three notes on three ledger lines
// (a component between one and two staff heights wide), a word as wide, and
// a long line of words. The words are candidates, the notes are not.
TEST(BandComponents, WordsBelowTheStaffAreCandidatesAndLedgerNotesAreNot)
{
    CTestPage page = StaffPage();
    for (int x : {300, 340, 380})
        DrawLedgerNote(page, x, 3, false);
    const int headTop = LineY(4) + 3 * kStaff.spacing - kHead / 2 + 1;
    const SRect word = DrawWord(page, 560, headTop, 4, kHead);
    DrawWord(page, 800, headTop, 6, kHead);
    DrawWord(page, 950, headTop, 5, kHead);
    CDrawnStaff staff(page);
    StaffLineSample samples[2];
    MeasureBands bands{};
    GetStaffBands(staff.Page(), staff.Rows(), samples, bands);
    staff.Lists().ClearColumns();
    EXPECT_EQ(
        ScanBandComponents(staff.Page(), kBandBelow, bands, staff.Rows(), staff.Lists().Buffers()),
        0);
    const std::vector<SRect> found = Candidates(staff.Lists().Buffers());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].left, word.left, 1);
    EXPECT_NEAR(found[0].right, word.right, 1);
    EXPECT_LT(found[0].top, word.top);
    EXPECT_GT(found[0].bottom, word.bottom);
    EXPECT_NEAR(found[1].left, 800, 1) << "the line of words is one component";
    EXPECT_TRUE(staff.Lists().GuardsHold());
}

TEST(BandComponents, ABandOfOnlyTheStaffLinesYieldsNothing)
{
    CDrawnStaff staff(StaffPage());
    StaffLineSample samples[2];
    MeasureBands bands{};
    GetStaffBands(staff.Page(), staff.Rows(), samples, bands);
    bands.m_Below = bands.m_Staff;
    bands.m_Above = bands.m_Staff;
    staff.Lists().ClearColumns();
    ScanBandComponents(staff.Page(), kBandBelow, bands, staff.Rows(), staff.Lists().Buffers());
    ScanBandComponents(staff.Page(), kBandAbove, bands, staff.Rows(), staff.Lists().Buffers());
    EXPECT_TRUE(Candidates(staff.Lists().Buffers()).empty());
}

TEST(SortedRects, InsertsByLeftThenTopAndRefusesWhenFull)
{
    std::vector<std::int16_t> block(4 + 4 * 4 + kListGuards, kListGuard);
    RectList list(std::span<std::int16_t>(block.data(), 4 + 4 * 4));
    list.Clear();
    const SRect rects[] = {{50, 10, 60, 20}, {10, 30, 20, 40}, {50, 5, 60, 8}, {10, 30, 25, 45}};
    const int batch[] = {4, 4, 8, 8};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(AddSortedRect(rects[i], list), 1);
        EXPECT_EQ(list.BatchStart(), batch[i]) << "rect " << i;
    }
    const SRect expected[] = {{10, 30, 20, 40}, {10, 30, 25, 45}, {50, 5, 60, 8}, {50, 10, 60, 20}};
    for (int i = 0; i < 4; ++i) {
        const SRect r = list.RectAt(4 + 4 * i);
        EXPECT_EQ(r.left, expected[i].left) << i;
        EXPECT_EQ(r.top, expected[i].top) << i;
        EXPECT_EQ(r.right, expected[i].right) << i;
    }
    EXPECT_EQ(AddSortedRect(SRect{0, 0, 1, 1}, list), 0);
    EXPECT_EQ(list.End(), 20);
    EXPECT_EQ(list.RectAt(4).left, 10) << "a refused rect moves nothing";
    for (std::size_t i = 20; i < block.size(); ++i)
        EXPECT_EQ(block[i], kListGuard);
}

} // namespace
