// A span tool's click with the marking key toggles the mark of the stem
// under it: outside a wholly selected staff the answer is 1 and the staff
// is remembered; once a stem of the staff is marked the staff is wholly
// selected, so a further stem answers 2 (the view then inserts the tool over
// the marked chords) and unmarking answers 0.

#include "notation_tools/score_wide_edits.h"
#include "selection/selection_page.h"

#include <gtest/gtest.h>

namespace
{

TEST(ClickStemMark, TogglesTheStemUnderThePoint)
{
    struct Row {
        const char* name;
        bool wholeStaff;
        SPoint click; // stave-relative
        int first;
        int second;
        int system, stave;
        int lastSystem, lastStave; // the last clicked staff remembered
    };
    const Row rows[] = {
        // The first click leaves the staff wholly selected, so the second
        // one, which clears the only mark, answers 0.
        {"a staff not wholly selected", false, {305, 10}, 1, 0, 1, 1, 1, 1},
        {"a wholly selected staff", true, {305, 10}, 2, 0, 1, 1, -1, -1},
        {"no stem under the point", true, {330, 10}, -1, -1, 0, 0, -1, -1},
        {"no stem in a staff not wholly selected", false, {330, 10}, -1, -1, 1, 0, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionPage s;
        StaveWriter writer = s.Select(row.system, row.stave);
        const int chord = writer.Chord(300, {StemPlan{}});
        if (row.wholeStaff) {
            s.Stave(row.system, row.stave)[0] |= kNodeSelected;
            GetScoreCursor(s.store.context, 3)->m_pSystem->m_abKept[0] |= kHoldsSelection;
            GetScoreCursor(s.store.context, 3)->m_pPage->m_abKept[0] |= kHoldsSelection;
        }
        s.Select(row.system, row.stave);
        const int top = StaveTop(row.system, row.stave);
        const SPoint page = {static_cast<std::int16_t>(kPageLeft + row.click.x),
                             static_cast<std::int16_t>(top + row.click.y)};
        LRect area{};
        EXPECT_EQ(ClickStemMark(s.score, page, &area), row.first);
        EXPECT_EQ(Marked(writer.At(chord + 24)), row.first >= 1);
        EXPECT_EQ(Marked(writer.At(chord)), row.first >= 1) << "the chord follows its stem";
        if (row.first >= 0) {
            EXPECT_EQ(Edges(area), (std::vector<int>{400, top, 410, top + 30}));
        }
        EXPECT_EQ(s.score.LastClickedSystem(), row.lastSystem);
        EXPECT_EQ(s.score.LastClickedStave(), row.lastStave);
        EXPECT_EQ(ClickStemMark(s.score, page, nullptr), row.second);
        EXPECT_FALSE(Marked(writer.At(chord + 24))) << "toggled back";
    }
}

TEST(ClickStemMark, AFurtherStemOfTheStaffAsksForTheSpan)
{
    SelectionPage s;
    StaveWriter writer = s.Select(0, 1);
    const int first = writer.Chord(300, {StemPlan{}});
    const int second = writer.Chord(600, {StemPlan{}});
    const int top = StaveTop(0, 1);
    s.Select(0, 1);
    LRect area{};
    EXPECT_EQ(ClickStemMark(s.score, {kPageLeft + 305, static_cast<std::int16_t>(top + 10)}, &area),
              1);
    EXPECT_EQ(s.SystemMark(0) & kHoldsSelection, kHoldsSelection);
    s.Select(0, 1);
    EXPECT_EQ(ClickStemMark(s.score, {kPageLeft + 605, static_cast<std::int16_t>(top + 10)}, &area),
              2);
    EXPECT_EQ(Edges(area), (std::vector<int>{700, top, 710, top + 30})) << "the second stem's box";
    EXPECT_TRUE(Marked(writer.At(first + 24)));
    EXPECT_TRUE(Marked(writer.At(second + 24)));
    // Unmarking one keeps the staff selected; unmarking both clears it.
    s.Select(0, 1);
    EXPECT_EQ(ClickStemMark(s.score, {kPageLeft + 305, static_cast<std::int16_t>(top + 10)}, nullptr),
              0);
    s.Select(0, 1);
    EXPECT_EQ(ClickStemMark(s.score, {kPageLeft + 605, static_cast<std::int16_t>(top + 10)}, nullptr),
              0);
    EXPECT_EQ(s.SystemMark(0) & kHoldsSelection, 0);
}

} // namespace
