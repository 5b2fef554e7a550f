// Staves selected by their index counted over the systems of a page.

#include "recognition/symbols/stave_selection.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>

namespace
{

TEST(SelectStaveByPageIndex, CountsTheStavesOfEverySystem)
{
    struct Case {
        int index;
        int selected; // 0: refused
        int system;
        int stave;
    };
    // Each system holds three staves, so index 5 is system 5 / 3 = 1, stave 5 % 3 = 2. Index 6 is
    // one past the last stave.
    const Case cases[] = {
        {0, 1, 0, 0}, {2, 1, 0, 2}, {3, 1, 1, 0}, {5, 1, 1, 2}, {6, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestScore score({1, 1, 2, 3});
        ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
        // The selection made above is dropped first, so the position read below has to come from
        // the call under test.
        UnselectSystem(score.context, 1);
        EXPECT_EQ(SelectStaveByPageIndex(score.context, 1, c.index) != 0, c.selected != 0) << c.index;
        if (c.selected == 0)
            continue;
        EXPECT_EQ(GetSystemIndex(score.context, 1), c.system) << c.index;
        EXPECT_EQ(GetStaveIndex(score.context, 1), c.stave) << c.index;
    }
}

} // namespace
