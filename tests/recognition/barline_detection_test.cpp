// Barline detection as the page analysis runs it: on pages engraved by
// LilyPond, the staff table filled from the page's truth, every staff's
// rows against the truth's barlines and repeat dots; and the alignment of
// the rows of a system on hand-filled blocks.

#include "barline_truth.h"
#include "engraved_pages.h"
#include "staff_raster.h"

#include "images/image_memory.h"
#include "support/scripted_message_box.h"
#include "recognition/pages/barlines/barline_detection.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/barlines/repeat_dots.h"
#include "recognition/symbols/wavy_stroke.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace
{

class CDetectedPage
{
public:
    explicit CDetectedPage(const std::string& name)
        : m_truth(LoadPageTruth(name)), m_page(LoadEngravedPage(name)),
          m_built(m_page, m_truth.value("dpi", 300))
    {
        m_pTable = m_built.Page().AllocStaffTable();
        m_built.Page().AllocBarlineBuffer();
        m_built.Page().AllocSpaceBarlineBuffer();
        FillStaffTableFromTruth(m_built.Page(), *m_pTable, m_truth);
    }

    const nlohmann::json& Truth() const { return m_truth; }
    PageStaffTable& Table() { return *m_pTable; }
    CRecognitionPage& Page() { return m_built.Page(); }

private:
    nlohmann::json m_truth;
    CTestPage m_page;
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
};

class DetectedBarlines : public ::testing::TestWithParam<const char*>
{
};

// Every staff gets one row per barline of the truth crossing it, x within
// 2u, thick where the engraving is 2u wide or wider, in order; the row
// beside the truth's repeat dots carries kBarRepeatDots, and no other (not
// the thick line of the pair either).
TEST_P(DetectedBarlines, EveryStaffMatchesItsTruth)
{
    CDetectedPage page(GetParam());
    ASSERT_EQ(GetBarlines(page.Page(), nullptr, &IsWavyStrokeRect), 1);
    const int u = page.Page().RecUnit();
    const PageBarlines* barlines = PageBarlineBuffer(page.Page());
    for (int s = 0; s < page.Table().Count; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const std::vector<TruthBarline> truth = TruthBarlinesOf(page.Truth(), s);
        const std::vector<TruthDots> dots = TruthDotsOf(page.Truth(), s);
        const BarlineBlock& block = barlines->blocks[s];
        std::string rows;
        for (int i = 1; i < block.Count(); ++i)
            rows += " " + std::to_string(block.rows[i].left) + "/" + std::to_string(block.rows[i].kind);
        ASSERT_EQ(block.Count() - 1, static_cast<int>(truth.size())) << "rows" << rows << ", XStart "
                                                                       << page.Table().Staves[s].XStart;
        for (std::size_t i = 0; i < truth.size(); ++i) {
            const BarlineRow& row = block.rows[i + 1];
            SCOPED_TRACE("barline " + std::to_string(i));
            EXPECT_NEAR(row.left, truth[i].x, 2 * u);
            if (i > 0) {
                EXPECT_EQ(row.kind & (kBarThin | kBarThick), truth[i].width >= 2 * u ? kBarThick : kBarThin);
            }
            EXPECT_EQ((row.kind & kBarRepeatDots) != 0, HasTruthDotsBeside(dots, row.left, row.right, u));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DetectedBarlines,
                         // A choir with piano and staff groups, piano systems, twelve staves
                         // of an orchestra, at 300 and 600 dpi.
                         // A lone staff, whose half notes' stems reach
                         // as far as its barlines but not from line to line.
                         ::testing::Values("groups-1", "groups_600-1", "systems-1", "systems_600-1", "staves-1",
                                           "staves_600-1", "staves-3", "staves-2", "staves_600-2"),
                         EngravedPageTestName);

TEST(BarlineDetectionFailures, CountBufferNotAllocated)
{
    CDetectedPage page("systems-1");
    ScriptedMessageBox box;
    ImageSetAllocFailure([](std::size_t) { return true; });
    const int result = GetBarlines(page.Page(), nullptr, &IsWavyStrokeRect);
    ImageSetAllocFailure({});
    EXPECT_EQ(result, 0);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, IDS_REC_BARLINES_MEMORY);
    EXPECT_EQ(box.Calls()[0].captionId, IDS_REC_ERROR_CAPTION);
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
}

// Blocks of a system of eight staves filled by hand.
class SystemRowAlignment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(static_cast<void*>(&m_table), 0, sizeof m_table);
        std::memset(static_cast<void*>(&m_buffer), 0, sizeof m_buffer);
        m_page.SetResolution(300); // RecUnit 4
        m_table.Count = kStaves;
        for (int s = 0; s < kStaves; ++s) {
            m_table.Staves[s].Flags = (s > 0 ? kStaffJoinAbove : 0) | (s + 1 < kStaves ? kStaffJoinBelow : 0);
            SetBarlineCount(m_buffer.blocks[s], 1);
        }
    }
    void Add(int staff, int left, int width, int kind = kBarThin)
    {
        BarlineBlock& block = m_buffer.blocks[staff];
        BarlineRow& row = block.rows[block.Count()];
        SetBarlineRect(row, left, 100, left + width, 200);
        SetBarlineKind(row, kind);
        SetBarlineCount(block, block.Count() + 1);
    }
    // Barlines at 100 and 500 in every staff, and one at 300 in `present`.
    void FillWithMiddleIn(int present)
    {
        for (int s = 0; s < kStaves; ++s) {
            Add(s, 100, 2);
            if (s < present)
                Add(s, 300, 2);
            Add(s, 500, 2);
        }
    }

    static constexpr int kStaves = 8;
    PageStaffTable m_table;
    PageBarlines m_buffer;
    CRecognitionPage m_page;
};

TEST_F(SystemRowAlignment, RowInFiveOfEightIsInsertedIntoTheOthers)
{
    FillWithMiddleIn(5);
    AlignSystemRows(m_page, m_table, m_buffer, {});
    for (int s = 0; s < kStaves; ++s) {
        const BarlineBlock& block = m_buffer.blocks[s];
        ASSERT_EQ(block.Count(), 4) << "staff " << s;
        EXPECT_EQ(block.rows[2].left, 300) << "staff " << s;
        EXPECT_EQ(block.rows[2].right - block.rows[2].left, s < 5 ? 2 : m_page.RecUnit())
            << "staff " << s;
        EXPECT_EQ(block.rows[3].left, 500) << "staff " << s;
    }
}

TEST_F(SystemRowAlignment, RowInFourOfEightIsDeleted)
{
    FillWithMiddleIn(4);
    AlignSystemRows(m_page, m_table, m_buffer, {});
    for (int s = 0; s < kStaves; ++s) {
        const BarlineBlock& block = m_buffer.blocks[s];
        ASSERT_EQ(block.Count(), 3) << "staff " << s;
        EXPECT_EQ(block.rows[1].left, 100);
        EXPECT_EQ(block.rows[2].left, 500);
    }
}

TEST_F(SystemRowAlignment, SystemsFromTheScoreGroupTheStaves)
{
    // Two systems of four in the score: the row in 3 of 4 of the first is
    // kept ((4 + 1) / 2 = 2 staves suffice), the staves of the second keep
    // their rows.
    FillWithMiddleIn(3);
    const int sizes[] = {4, 4};
    AlignSystemRows(m_page, m_table, m_buffer, sizes);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(m_buffer.blocks[s].Count(), 4) << "staff " << s;
    for (int s = 4; s < kStaves; ++s) {
        ASSERT_EQ(m_buffer.blocks[s].Count(), 3) << "staff " << s;
        EXPECT_EQ(m_buffer.blocks[s].rows[2].left, 500);
    }
}

// The score's systems (two of four staves) decide over the staff table's
// one system of eight; the count puts cursor 0 back where it stood.
TEST_F(SystemRowAlignment, SystemsOfTheScorePage)
{
    TestScore score(ScoreShape{.systems = 2, .staves = 4});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 2));
    EXPECT_EQ(ScoreSystemSizes(score.context), (std::vector<int>{4, 4}));
    EXPECT_EQ(GetSystemIndex(score.context, 0), 1);
    EXPECT_EQ(GetStaveIndex(score.context, 0), 2);
    FillWithMiddleIn(3);
    EXPECT_EQ(AlignSystemBarlines(m_page, score.context, m_table, m_buffer), 1);
    EXPECT_EQ(m_buffer.blocks[3].Count(), 4) << "inserted in the first system";
    EXPECT_EQ(m_buffer.blocks[3].rows[2].left, 300);
    EXPECT_EQ(m_buffer.blocks[4].Count(), 3) << "the second system has no such row";
    EXPECT_TRUE(ScoreSystemSizes(nullptr).empty());
}

TEST_F(SystemRowAlignment, MostFrequentKindIsShared)
{
    for (int s = 0; s < kStaves; ++s)
        Add(s, 100, 2, s < 3 ? kBarShortAtStart : kBarThin);
    Add(0, 300, 8, kBarThick);
    for (int s = 1; s < kStaves; ++s)
        Add(s, 300, 2, kBarThin | kBarRepeatDots);
    AlignSystemRows(m_page, m_table, m_buffer, {});
    for (int s = 0; s < kStaves; ++s) {
        EXPECT_EQ(m_buffer.blocks[s].rows[1].kind, kBarThin) << "staff " << s;
        EXPECT_EQ(m_buffer.blocks[s].rows[2].kind, (s == 0 ? kBarThick : 0) | kBarThin | kBarRepeatDots)
            << "staff " << s;
    }
}

// Every block full; staff 0's second row lies away from the others', so
// the row at 200 would be inserted there: a full block takes no further row
// and nothing is written past it into the next block.
TEST_F(SystemRowAlignment, FullBlockTakesNoFurtherRow)
{
    for (int s = 0; s < kStaves; ++s)
        for (int i = 1; i < kBarlineRowsPerStaff; ++i)
            Add(s, s == 0 && i == 2 ? 250 : 100 * i, 2);
    AlignSystemRows(m_page, m_table, m_buffer, {});
    EXPECT_EQ(m_buffer.blocks[0].Count(), kBarlineRowsPerStaff);
    EXPECT_EQ(m_buffer.blocks[0].rows[2].left, 250);
    for (int s = 1; s < kStaves; ++s) {
        EXPECT_EQ(m_buffer.blocks[s].Count(), kBarlineRowsPerStaff) << "staff " << s;
        EXPECT_EQ(m_buffer.blocks[s].rows[1].left, 100) << "staff " << s;
    }
}

// Two staves joined at their left end only, barlines drawn through the upper
// staff; the lower one has a barline of its own or none at all. A system
// whose last staff yields no run at the scan's threshold is left as its
// staves were scanned: neither aligned nor classified.
TEST(BarlineDetectionSystems, ALastStaffWithoutRunsLeavesTheSystemUnaligned)
{
    struct Case {
        const char* name;
        bool lowerBarline;
        int upperRows;
        int lowerRows;
    };
    for (const Case& c : {Case{"the last staff has a barline", true, 1, 1},
                          Case{"the last staff yields no run", false, 2, 0}}) {
        SCOPED_TRACE(c.name);
        const RasterStaff upper{100, 900, 100};
        const RasterStaff lower{100, 900, 300};
        CTestPage page(1000, 450);
        DrawStaff(page, upper);
        DrawStaff(page, lower);
        FillBlack(page, 500, upper.top, 502, upper.Bottom() + 2);
        FillBlack(page, 700, upper.top, 702, upper.Bottom() + 2);
        if (c.lowerBarline)
            FillBlack(page, 500, lower.top, 502, lower.Bottom() + 2);
        StaffRecord top = MakeStaffRecord(upper, 4);
        StaffRecord bottom = MakeStaffRecord(lower, 4);
        top.Flags = kStaffJoinBelow;
        bottom.Flags = kStaffJoinAbove;
        CRasterAnalysis analysis(page, {top, bottom});
        ASSERT_EQ(GetBarlines(analysis.Page(), nullptr, &IsWavyStrokeRect), 1);
        EXPECT_EQ(analysis.Barlines().blocks[0].Count() - 1, c.upperRows);
        EXPECT_EQ(analysis.Barlines().blocks[1].Count() - 1, c.lowerRows);
    }
}

} // namespace
