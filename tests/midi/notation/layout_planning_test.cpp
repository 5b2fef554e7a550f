// Layout planning over songs that mido writes: staff height, measures per
// system, systems per page, pages and gaps, and the two messages.

#include "midi/notation/layout_planning.h"
#include "notation_fixture.h"
#include "support/scripted_message_box.h"

namespace
{

struct LayoutCase {
    const char* name;
    int measures;
    int staves;
    int onsetDivisor;
    int measuresPerSystem; // chosen; 0 automatic
    int systemsPerPage;    // chosen; 0 automatic
    int staffHeight;
    int plannedMeasuresPerSystem;
    int plannedSystemsPerPage;
    int pages;
    int staffGap;
    int systemGap;
};

} // namespace

class LayoutPlanningTest : public NotationTest
{
protected:
    void Song(int measures, int staves)
    {
        const std::string path = ::testing::TempDir() + "layout-" + std::to_string(measures) + "-" +
                                 std::to_string(staves) + ".mid";
        ASSERT_TRUE(RunTool(Python() + " " + NotationScript("make_midi.py") + " mido " + path +
                            " bars 96 " + std::to_string(measures) + " " + std::to_string(staves)));
        LoadSong(path);
    }
};

TEST_F(LayoutPlanningTest, PlansTheDensity)
{
    const LayoutCase cases[] = {
        {"300 measures, all automatic", 300, 1, 16, 0, 0, 40, 4, 17, 5, 80, 126},
        {"300 measures at 1/32", 300, 1, 32, 0, 0, 40, 3, 17, 6, 80, 126},
        {"100 measures grow the staff twice", 100, 1, 16, 0, 0, 72, 3, 10, 4, 144, 220},
        {"one system per page, three staves", 20, 3, 16, 0, 1, 64, 3, 1, 7, 192, 288},
        // 5 systems of 2 staves: the system gap would be above 1.8 staff gaps,
        // and the gaps are shared out again.
        {"measures per system chosen", 100, 2, 16, 2, 0, 72, 2, 5, 10, 162, 291},
    };
    for (const LayoutCase& c : cases) {
        Song(c.measures, c.staves);
        m_ctx.onsetDivisor = c.onsetDivisor;
        m_ctx.measuresPerSystem = c.measuresPerSystem;
        m_ctx.systemsPerPage = c.systemsPerPage;
        ASSERT_EQ(PlanMidiLayout(m_ctx, m_doc), kLayoutGoOn) << c.name;
        EXPECT_EQ(m_ctx.staffCount, c.staves) << c.name;
        EXPECT_EQ(m_ctx.measureCount, c.measures) << c.name;
        EXPECT_EQ(m_ctx.staffHeight, c.staffHeight) << c.name;
        EXPECT_EQ(m_ctx.stepHeight, (c.staffHeight + 4) >> 3) << c.name;
        EXPECT_EQ(m_ctx.measuresPerSystem, c.plannedMeasuresPerSystem) << c.name;
        EXPECT_EQ(m_ctx.systemsPerPage, c.plannedSystemsPerPage) << c.name;
        EXPECT_EQ(m_ctx.pageCount, c.pages) << c.name;
        EXPECT_EQ(m_ctx.staffGap, c.staffGap) << c.name;
        EXPECT_EQ(m_ctx.systemGap, c.systemGap) << c.name;
        ASSERT_EQ(m_ctx.barX.size(), static_cast<std::size_t>(c.plannedMeasuresPerSystem + 1));
        EXPECT_EQ(m_ctx.barX.front(), 100);
        EXPECT_EQ(m_ctx.barX.back(), 2449);
        EXPECT_EQ(m_ctx.barX[1],
                  c.plannedMeasuresPerSystem == 1 ? 2449 : 100 + 2350 / c.plannedMeasuresPerSystem);
    }
}

TEST_F(LayoutPlanningTest, LastPageHoldsTheRemainingSystems)
{
    Song(30, 1);
    m_ctx.measuresPerSystem = 4;
    m_ctx.systemsPerPage = 3;
    ASSERT_EQ(PlanMidiLayout(m_ctx, m_doc), kLayoutGoOn);
    // 30 measures: 8 systems of 4, on pages of 3.
    EXPECT_EQ(m_ctx.pageCount, 3);
    EXPECT_EQ(m_ctx.lastPageSystems, 2);
}

// The question says why (the pages the density takes, the limit) and which
// density of the options fits; planning keeps that density for the options
// shown again after OK.
TEST_F(LayoutPlanningTest, MoreThanSixtyFourPagesAsks)
{
    struct Case {
        platform::MsgAnswer answer;
        int result;
    };
    for (const Case c : {Case{platform::MsgAnswer::Ok, kLayoutAskAgain},
                         Case{platform::MsgAnswer::Cancel, kLayoutStop}}) {
        Song(65, 1);
        m_ctx.measuresPerSystem = 1;
        m_ctx.systemsPerPage = 1;
        ScriptedMessageBox box;
        box.Script(c.answer);
        EXPECT_EQ(PlanMidiLayout(m_ctx, m_doc), c.result);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].Text(),
                  "This layout forces more than 64 pages. \nTry to change the density.");
        EXPECT_EQ(box.Calls()[0].detail,
                  "The song's 65 measures take 65 pages\n(measures per system: 1, systems per "
                  "page: 1).\nWith measures per system 1 and systems per page 2\nthey take 33 "
                  "pages: OK shows the options with these,\nCancel ends the conversion.");
        EXPECT_EQ(box.Calls()[0].buttons, platform::MsgButtons::OkCancel);
        EXPECT_EQ(m_ctx.fittingMeasuresPerSystem, 1);
        EXPECT_EQ(m_ctx.fittingSystemsPerPage, 2);
    }
    // 64 pages go on without a question.
    Song(64, 1);
    m_ctx.measuresPerSystem = 1;
    m_ctx.systemsPerPage = 1;
    ScriptedMessageBox box;
    EXPECT_EQ(PlanMidiLayout(m_ctx, m_doc), kLayoutGoOn);
    EXPECT_TRUE(box.Calls().empty());
    EXPECT_EQ(m_ctx.fittingMeasuresPerSystem, 0);
}

// A song longer than the densest layout the options offer can hold is told
// so, once, and the conversion stops: there is no density to go back for.
TEST_F(LayoutPlanningTest, ASongNoDensityFitsStops)
{
    // One staff of a two-track song: 32 systems a page at most, 6 measures a
    // system.
    Song(6 * 32 * 64 + 1, 1);
    ScriptedMessageBox box;
    EXPECT_EQ(PlanMidiLayout(m_ctx, m_doc), kLayoutStop);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].detail,
              "The song's 12289 measures take more than 64 pages at any density:\na score holds "
              "at most 12288 measures\n(measures per system: 6, systems per page: 32).");
    EXPECT_EQ(box.Calls()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(m_ctx.fittingMeasuresPerSystem, 0);
}

TEST_F(LayoutPlanningTest, ThirtyTwoStavesAreRefused)
{
    for (const int staves : {31, 32}) {
        Song(2, staves);
        ScriptedMessageBox box;
        const int result = PlanMidiLayout(m_ctx, m_doc);
        if (staves == 31) {
            EXPECT_EQ(result, kLayoutGoOn);
            EXPECT_TRUE(box.Calls().empty());
            continue;
        }
        EXPECT_EQ(result, kLayoutStop);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].Text(), "This version takes only 32-track files");
        EXPECT_EQ(box.Calls()[0].Caption(), "Too many tracks");
    }
}

TEST(LayoutRounding, NearestAndTruncate)
{
    EXPECT_EQ(Nearest(2.5), 3);
    EXPECT_EQ(Nearest(2.49), 2);
    EXPECT_EQ(Truncate(2.99), 2);
    EXPECT_EQ(Truncate(-2.5), -2);
}
