// A click on a stem toggles its mark; inside a wholly selected staff the
// answer says whether the mark was set or cleared.

#include "selection/stem_click.h"
#include "selection_page.h"

#include <gtest/gtest.h>

namespace
{

// The cases differ in whether the staff is wholly selected and whether the click hits the stem,
// whose box is 300..310 by 0..30. Outside a wholly selected staff both clicks answer 1, so the
// answer can't tell set from cleared. Inside one, the first click answers 2 and the second 0. A
// miss answers -1.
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
        {"a staff not wholly selected", false, {305, 10}, 1, 1, 1, 1, 1, 1},
        {"a wholly selected staff", true, {305, 10}, 2, 0, 1, 1, -1, -1},
        {"no stem under the point", true, {330, 10}, -1, -1, 0, 0, -1, -1},
        {"no stem in a staff not wholly selected", false, {330, 10}, -1, -1, 1, 0, -1, -1},
    };
    for (const Row& row : rows) {
        SelectionPage s;
        StaveWriter writer = s.Select(row.system, row.stave);
        const int chord = writer.Chord(300, {StemPlan{}});
        // A wholly selected staff needs its own flag and the flags on the system and page above it
        // that say they hold a selection.
        if (row.wholeStaff) {
            s.Stave(row.system, row.stave)[0] |= kNodeSelected;
            GetScoreCursor(s.store.context, 3)->m_pSystem->m_abKept[0] |= kHoldsSelection;
            GetScoreCursor(s.store.context, 3)->m_pPage->m_abKept[0] |= kHoldsSelection;
        }
        s.Select(row.system, row.stave);
        const int top = StaveTop(row.system, row.stave);
        const SPoint page = {kPageLeft + row.click.x, top + row.click.y};
        LRect area{};
        EXPECT_EQ(ClickStemMark(s.score, page, &area), row.first) << row.name;
        // Answers 1 and 2 both leave the stem marked here; the stem record follows the 24 bytes of
        // its chord.
        EXPECT_EQ(Marked(writer.At(chord + 24)), row.first >= 1) << row.name;
        if (row.first >= 0) {
            EXPECT_EQ(Edges(area), (std::vector<int>{400, top, 410, top + 30}))
                << row.name;
        }
        EXPECT_EQ(s.score.LastClickedSystem(), row.lastSystem) << row.name;
        EXPECT_EQ(s.score.LastClickedStave(), row.lastStave) << row.name;
        // The area is optional, so the second click passes none.
        EXPECT_EQ(ClickStemMark(s.score, page, nullptr), row.second) << row.name;
        EXPECT_FALSE(Marked(writer.At(chord + 24))) << row.name << ": toggled back";
    }
}

} // namespace
