// The search bands of a staff and of its measures on pages engraved by
// LilyPond with one, two and three staves a system (staff table and
// barlines from the truth), and the measure-start scan: its columns cut
// into boxes that hold the naturals of a key change, an empty above band
// that changes nothing, and full lists that take nothing and are never
// written past.

#include "recognition/engraved_pages.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"
#include "recognition/signs/measure_columns.h"
#include "recognition/signs/search_bands.h"
#include "sign_pages.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// C and Hm of a staff whose truth lines are level.
struct Frame {
    int centre;
    int height;
};

Frame FrameOf(const StaffRecord& staff)
{
    const int top = staff.Breaks[0].y[0];
    const int bottom = staff.Breaks[0].y[4];
    return Frame{(2 * top + 2 * bottom) >> 2, (2 * bottom - 2 * top) >> 1};
}

class EngravedBands : public ::testing::TestWithParam<const char*>
{
};

// Above the first staff the band stops at row 0 at the latest, below the
// last at the page height; between two staves the staff band stops a
// quarter of the gap from the neighbour's line, and the above and below
// bands Hm / 4 from it.
TEST_P(EngravedBands, StaffBandsStopAtTheNeighboursAndThePage)
{
    CSignPage page(GetParam());
    ASSERT_GT(page.Staves(), 0);
    const int height = page.Page().Height();
    for (int s = 0; s < page.Staves(); ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const StaffRowSet rows = page.Rows(s);
        StaffLineSample samples[2];
        MeasureBands bands{};
        ASSERT_EQ(GetStaffBands(page.Page(), rows, samples, bands), 1);
        const StaffRecord& staff = *rows.m_pStaff;
        const Frame f = FrameOf(staff);
        const int top = staff.Breaks[0].y[0];
        const int bottom = staff.Breaks[0].y[4];
        EXPECT_EQ(bands.m_Staff.left, staff.XStart);
        EXPECT_EQ(bands.m_Staff.right, staff.XEnd);
        EXPECT_EQ(bands.m_Above.bottom, f.centre - f.height / 2);
        EXPECT_EQ(bands.m_Below.top, f.centre + f.height / 2)
            << "the whole staff's below band keeps its top";
        const int aboveTop = std::max(0, f.centre - f.height / 2 - 2 * f.height);
        if (rows.m_pPrevious == nullptr) {
            EXPECT_EQ(bands.m_Above.top, aboveTop);
            EXPECT_EQ(bands.m_Staff.top, std::max(0, top - f.height / 2));
        } else {
            const int pb = rows.m_pPrevious->Breaks[0].y[4];
            const int gap = (top - f.height / 2 + f.height / 2) - pb;
            EXPECT_EQ(bands.m_Above.top, std::max(aboveTop, pb + (f.height >> 2)));
            EXPECT_EQ(bands.m_Staff.top, std::max(top - f.height / 2, pb + (gap >> 2)));
            EXPECT_GT(bands.m_Staff.top, pb) << "the staff band stays clear of the staff above";
        }
        const int belowBottom = f.centre + f.height / 2 + 2 * f.height;
        if (rows.m_pNext == nullptr) {
            EXPECT_EQ(bands.m_Below.bottom, std::min(height, belowBottom));
            EXPECT_EQ(bands.m_Staff.bottom, std::min(height, bottom + f.height / 2));
        } else {
            const int nt = rows.m_pNext->Breaks[0].y[0];
            const int staffBottom = bottom + f.height / 2;
            const int gap = nt - staffBottom;
            EXPECT_EQ(bands.m_Below.bottom, std::min(belowBottom, nt - (f.height >> 2)));
            EXPECT_EQ(bands.m_Staff.bottom,
                      std::min(staffBottom, staffBottom - f.height / 2 + gap - (gap >> 2)));
            EXPECT_LT(bands.m_Staff.bottom, nt) << "the staff band stays clear of the staff below";
        }
        EXPECT_LT(bands.m_Staff.top, top);
        EXPECT_GT(bands.m_Staff.bottom, bottom);
    }
}

// Each measure runs from one unit right of its previous barline (or of the
// staff's start) to one unit left of its barline (or of the staff's end);
// the measure after the closing barline gives 0, as does one beyond the
// count. Its bands follow the same limits as the staff's.
TEST_P(EngravedBands, MeasureBandsRunBetweenBarlines)
{
    CSignPage page(GetParam());
    const int u = page.Page().RecUnit();
    for (int s = 0; s < page.Staves(); ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const StaffRowSet rows = page.Rows(s);
        const BarlineBlock& bars = page.Bars(s);
        const StaffRecord& staff = *rows.m_pStaff;
        const int count = bars.Count();
        ASSERT_GE(count, 2) << "every engraved staff has at least its closing barline";
        int lastOpen = 0;
        for (int m = 1; m <= count + 1; ++m) {
            StaffLineSample samples[2];
            MeasureBands bands{};
            const int result = GetMeasureBands(page.Page(), m, rows, samples, bands, bars);
            if (m > count) {
                EXPECT_EQ(result, 0) << "measure " << m << " lies beyond the count";
                continue;
            }
            const bool closed =
                m > 1 && std::abs(staff.XEnd - bars.rows[m - 1].right) <= staff.LineSpacing;
            ASSERT_EQ(result, closed ? 0 : 1) << "measure " << m;
            if (result == 0)
                continue;
            lastOpen = m;
            const int left = m == 1 ? staff.XStart + u : bars.rows[m - 1].right + u;
            const int right = (m == count ? staff.XEnd : bars.rows[m].left) - u;
            for (const SRect* band : {&bands.m_Above, &bands.m_Staff, &bands.m_Below}) {
                EXPECT_EQ(band->left, left) << "measure " << m;
                EXPECT_EQ(band->right, right) << "measure " << m;
            }
            if (left < right) { // not the sliver before a system's opening barline
                EXPECT_EQ(samples[0].x, left);
                EXPECT_EQ(samples[1].x, right);
            }
            if (rows.m_pPrevious != nullptr) {
                EXPECT_GE(bands.m_Above.top,
                          rows.m_pPrevious->Breaks[0].y[4] + (FrameOf(staff).height >> 2));
            }
            if (rows.m_pNext != nullptr) {
                EXPECT_LE(bands.m_Below.bottom,
                          rows.m_pNext->Breaks[0].y[0] - (FrameOf(staff).height >> 2));
            }
            EXPECT_LE(bands.m_Below.top, bands.m_Below.bottom);
        }
        EXPECT_LT(lastOpen, count) << "the closing barline ends the staff's last measure";
        EXPECT_GT(lastOpen, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(OneTwoAndThreeStavesASystem, EngravedBands,
                         ::testing::Values("staves-2", "staves-3", "systems-1"),
                         EngravedPageTestName);

// A measure begins no further left than the leading rectangle's right edge
// plus a unit.
TEST(MeasureBands, TheLeadingRectangleHoldsBackLaterMeasures)
{
    CSignPage page("staves-2");
    const StaffRowSet rows = page.Rows(0);
    const BarlineBlock& bars = page.Bars(0);
    ASSERT_GE(bars.Count(), 3);
    StaffLineSample samples[2];
    MeasureBands bands{};
    const int u = page.Page().RecUnit();
    bands.m_Leading.right = static_cast<std::int16_t>(bars.rows[1].right + 40);
    ASSERT_EQ(GetMeasureBands(page.Page(), 2, rows, samples, bands, bars), 1);
    EXPECT_EQ(bands.m_Staff.left, bars.rows[1].right + 40 + u);
    ASSERT_EQ(GetMeasureBands(page.Page(), 1, rows, samples, bands, bars), 1);
    EXPECT_EQ(bands.m_Staff.left, rows.m_pStaff->XStart + u)
        << "the first measure starts at the staff";
}

// The boxes of a staff's measure-start scans, as rectangles.
std::vector<SRect> ScanStaffBoxes(CSignPage& page, CSignWorkLists& lists, int s)
{
    const StaffRowSet rows = page.Rows(s);
    lists.ClearColumns();
    for (int m = 1;; ++m) {
        StaffLineSample samples[2];
        MeasureBands bands{};
        if (GetMeasureBands(page.Page(), m, rows, samples, bands, page.Bars(s)) == 0)
            break;
        EXPECT_EQ(ScanMeasureBands(page.Page(), rows, lists.Buffers(), bands), 1);
    }
    std::vector<SRect> boxes;
    const RectList list(lists.Buffers().m_Strokes);
    for (int at = kRectListHeader; at < list.End(); at += kRectListItem) {
        const std::int16_t* b = list.At(at);
        boxes.push_back(SRect{b[0], static_cast<std::int16_t>(b[3] - b[2] / 2),
                              static_cast<std::int16_t>(b[0] + b[1]),
                              static_cast<std::int16_t>(b[3] + (b[2] + 1) / 2)});
    }
    return boxes;
}

// The naturals that cancel a key at a barline stand in the boxes of the
// measure-start scan: every natural's box is met by a scan box.
TEST(MeasureStartScan, TheNaturalsOfAKeyChangeAreAmongTheBoxes)
{
    CSignPage page("key_changes-1");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    int naturals = 0;
    for (const auto& cancel : page.Truth()["key_cancellations"]) {
        const int s = cancel["staff"].get<int>();
        const std::vector<SRect> boxes = ScanStaffBoxes(page, lists, s);
        for (const auto& accidental : cancel["accidentals"]) {
            const auto& b = accidental["box"];
            const SRect natural{static_cast<std::int16_t>(b[0].get<double>()),
                                static_cast<std::int16_t>(b[1].get<double>()),
                                static_cast<std::int16_t>(b[2].get<double>() + 1),
                                static_cast<std::int16_t>(b[3].get<double>() + 1)};
            ++naturals;
            SRect met;
            EXPECT_TRUE(
                std::any_of(boxes.begin(), boxes.end(),
                            [&](const SRect& box) { return IntersectSRect(met, box, natural); }))
                << "staff " << s << ": no box meets the natural at x " << natural.left;
        }
    }
    EXPECT_GT(naturals, 0);
    EXPECT_TRUE(lists.GuardsHold());
}

std::vector<std::int16_t> Snapshot(const SignWorkBuffers& b)
{
    std::vector<std::int16_t> all;
    for (std::span<std::int16_t> list :
         {b.m_Strokes, b.m_AboveColumns, b.m_StaffColumns, b.m_BelowColumns})
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

TEST(MeasureStartScan, AnEmptyAboveBandGivesZeroAndChangesNothing)
{
    CSignPage page("staves-2");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    const StaffRowSet rows = page.Rows(0);
    StaffLineSample samples[2];
    MeasureBands bands{};
    ASSERT_EQ(GetMeasureBands(page.Page(), 2, rows, samples, bands, page.Bars(0)), 1);
    ASSERT_EQ(ScanMeasureBands(page.Page(), rows, lists.Buffers(), bands), 1);
    const std::vector<std::int16_t> before = Snapshot(lists.Buffers());
    bands.m_Above.top = bands.m_Above.bottom;
    EXPECT_EQ(ScanMeasureBands(page.Page(), rows, lists.Buffers(), bands), 0);
    EXPECT_EQ(Snapshot(lists.Buffers()), before);
}

// Fills `block` with items up to its last whole item.
void Fill(std::span<std::int16_t> block, int x0, int step)
{
    RectList list(block);
    list.Clear();
    for (int x = x0; list.Append(x, 2, 40, 100); x += step) {
    }
}

// Full column lists take nothing more, and a merge of three full lists
// stops at each list's end index: the merged list fills with the smallest
// columns and nothing is written past any list.
TEST(MeasureStartScan, FullListsTakeNothingAndNothingIsWrittenPastThem)
{
    CSignPage page("staves-2");
    CSignWorkLists lists(page.Page().Width(), page.Page().Height());
    SignWorkBuffers& b = lists.Buffers();
    const StaffRowSet rows = page.Rows(0);
    Fill(b.m_AboveColumns, 0, 30);
    Fill(b.m_StaffColumns, 10, 30);
    Fill(b.m_BelowColumns, 20, 30);
    RectList(b.m_Strokes).Clear();
    const RectList inputs[3] = {RectList(b.m_AboveColumns), RectList(b.m_StaffColumns),
                                RectList(b.m_BelowColumns)};
    for (const RectList& input : inputs)
        ASSERT_EQ(input.End(), 1004);
    RectList merged(b.m_Strokes);
    MergeColumnLists(merged, inputs, page.Page().RecUnit());
    EXPECT_EQ(merged.End(), 1004);
    EXPECT_TRUE(lists.GuardsHold());
    // Columns 10 apart and 2 wide stay apart at a unit of 4: 250 items, the
    // smallest x first, each shifted left by half a unit.
    const int u = page.Page().RecUnit();
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(merged.At(kRectListHeader + 4 * i)[0], 10 * i - u / 2) << "item " << i;

    Fill(b.m_Strokes, 0, 30);
    StaffLineSample samples[2];
    MeasureBands bands{};
    ASSERT_EQ(GetMeasureBands(page.Page(), 1, rows, samples, bands, page.Bars(0)), 1);
    EXPECT_EQ(ScanMeasureBands(page.Page(), rows, b, bands), 1);
    for (std::span<std::int16_t> list : {b.m_AboveColumns, b.m_StaffColumns, b.m_BelowColumns})
        EXPECT_EQ(RectList(list).End(), 1004);
    EXPECT_LE(RectList(b.m_Strokes).End(), 1004);
    EXPECT_TRUE(lists.GuardsHold());
}

} // namespace
