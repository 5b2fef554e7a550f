// Go To a measure: the measures of a score part of several systems numbered
// by the editing operations' own numbering, then found by their displayed
// numbers where a system opens them or at their barlines.

#include "view_fixture.h"

#include "editops/measure_numbers.h"
#include "store/score_tree.h"
#include "support/stave_stream_fixture.h"
#include "view/go_to.h"
#include "view/measure_target.h"
#include "vovdoc/score_object.h"

namespace
{

using view_test::ViewFixture;

// One record of stave 0 of a system: a chord or a barline at x.
struct Mark {
    bool barline;
    int x;
};

// Two pages: three systems on the first, one on the second. Measures 1 to 3
// in the first system, 4 (opening) and 5 in the second, whose closing
// barline hands 6 to the third, which opens with that barline and holds 7;
// the last system holds 8 and closes with a barline that opens nothing.
class MeasureScore : public ::testing::Test
{
protected:
    MeasureScore() : fixture(9, LSize{400, 300}, 2) // 100 %
    {
        const std::vector<std::vector<Mark>> systems = {
            {{false, 100}, {true, 300}, {false, 400}, {true, 600}, {false, 700}},
            {{false, 100}, {true, 300}, {false, 400}, {true, 900}},
            {{true, 50}, {false, 100}, {true, 300}, {false, 400}},
            {{false, 100}, {true, 500}},
        };
        ScoreContext* context = fixture.drawing.Context();
        for (std::size_t i = 0; i < systems.size(); ++i) {
            const int page = i < 3 ? 0 : 1;
            const int system = i < 3 ? static_cast<int>(i) : 0;
            ResetCursor(context, 0);
            EXPECT_NE(SelectScorePart(context, 0, 0), 0);
            EXPECT_NE(SelectPage(context, 0, page), 0);
            EXPECT_NE(SelectSystem(context, 0, system), 0);
            EXPECT_NE(SelectStave(context, 0, 0), 0);
            StaveWriter writer(context, 0);
            for (const Mark& mark : systems[i]) {
                if (mark.barline)
                    writer.Barline(mark.x);
                else
                    writer.Chord(mark.x, {StemPlan{}});
            }
        }
        EXPECT_EQ(RenumberMeasures(context, 0), 1);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
    }

    CScore& Score() { return fixture.drawing.Score(); }

    // Page units of stave 0 of a system: its left edge and its band's top.
    SPoint StaffCorner(int page, int system)
    {
        ScoreContext* context = fixture.drawing.Context();
        ResetCursor(context, 2);
        SelectScorePart(context, 2, 0);
        SelectPage(context, 2, page);
        SelectSystem(context, 2, system);
        SelectStave(context, 2, 0);
        SRect staff{};
        SRect band{};
        EXPECT_NE(Score().GetStaffBand(2, staff, band), 0);
        return {staff.left, band.top};
    }

    ViewFixture fixture;
};

} // namespace

TEST_F(MeasureScore, EachMeasureIsFoundInItsSystemAtItsBarline)
{
    struct Row {
        const char* name;
        int number;
        bool found;
        int page;
        int system;
        int barlineX; // 0: where the system opens
    };
    const Row rows[] = {
        {"the first measure opens the first system", 1, true, 0, 0, 0},
        {"a barline in the first system", 3, true, 0, 0, 600},
        {"a measure the second system opens", 4, true, 0, 1, 0},
        {"a measure in the second system", 5, true, 0, 1, 300},
        {"a closing barline's number opens the next system", 6, true, 0, 2, 50},
        {"the last measure, on the second page", 8, true, 1, 0, 0},
        {"one past the last", 9, false, 0, 0, 0},
        {"measure zero", 0, false, 0, 0, 0},
    };
    const std::optional<MeasureSpan> span = DisplayMeasureSpan(Score(), 0);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->m_nFirst, 1);
    EXPECT_EQ(span->m_nLast, 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<MeasureTarget> target = FindMeasureTarget(Score(), 0, row.number);
        ASSERT_EQ(target.has_value(), row.found);
        EXPECT_EQ(Score().GetPageIndex(0), 0) << "the cursor is put back";
        if (!row.found)
            continue;
        EXPECT_EQ(target->m_nPage, row.page);
        EXPECT_EQ(target->m_nSystem, row.system);
        const SPoint corner = StaffCorner(row.page, row.system);
        EXPECT_EQ(target->m_ptTarget.x, corner.x + row.barlineX);
        EXPECT_EQ(target->m_ptTarget.y, corner.y);
    }
}

TEST_F(MeasureScore, AStartingNumberShiftsWhatIsShownAndSought)
{
    fixture.drawing.Context()->m_nStartMeasure = 9;
    const std::optional<MeasureSpan> span = DisplayMeasureSpan(Score(), 0);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->m_nFirst, 10);
    EXPECT_EQ(span->m_nLast, 17);
    const std::optional<MeasureTarget> target = FindMeasureTarget(Score(), 0, 14);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->m_nSystem, 1);
    EXPECT_EQ(target->m_ptTarget.x, StaffCorner(0, 1).x + 300);
    EXPECT_FALSE(FindMeasureTarget(Score(), 0, 18).has_value());
    EXPECT_FALSE(FindMeasureTarget(Score(), 0, 9).has_value());
}

TEST_F(MeasureScore, TheViewGoesToTheMeasureAndShowsEachSystemsOpeningMeasure)
{
    CPageView& view = *fixture.view;
    ASSERT_TRUE(view.GoTo(kGoToMeasure, 5));
    EXPECT_EQ(Score().GetPageIndex(0), 0);
    EXPECT_EQ(Score().GetSystemIndex(0), 1);
    EXPECT_EQ(Score().GetStaveIndex(0), 0);
    EXPECT_EQ(SystemDisplayMeasure(Score(), 0), 4);
    const SPoint corner = StaffCorner(0, 1);
    const SPoint shown = view.Scroll().PixelPos();
    EXPECT_EQ(shown.x, view.Ratio().Scale(corner.x + 300));
    EXPECT_EQ(shown.y, view.Ratio().Scale(corner.y));

    ASSERT_TRUE(view.GoTo(kGoToMeasure, 8));
    EXPECT_EQ(Score().GetPageIndex(0), 1);
    EXPECT_EQ(SystemDisplayMeasure(Score(), 0), 8);

    EXPECT_FALSE(view.GoTo(kGoToMeasure, 9));
    EXPECT_EQ(Score().GetPageIndex(0), 1) << "a refused measure moves nothing";
    EXPECT_EQ(Score().GetSystemIndex(0), 0);
}
