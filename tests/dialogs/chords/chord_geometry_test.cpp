/*
 * Checks two calculations against exact numbers: fitting a fret grid into a rectangle, and
 * shrinking a symbol's box by a percentage.
 */
#include "dialogs/chord_geometry.h"

#include <gtest/gtest.h>

namespace
{

TEST(ChordGeometry, GridLeavesRoomForThePositionLabel)
{
    // Six strings make five columns and five lines make four rows. In the first case the grid runs
    // from 90 to 90 + 5 * 62 + 1 = 401 across and from 180 to 180 + 4 * 129 = 696 down; the second
    // is the same grid moved by (100, 50).
    struct Case {
        LRect rect;
        int strings;
        int lines;
        bool made;
        LRect grid;
        int column;
        int row;
    } cases[] = {
        // 140-unit cells: a margin of 90, 210 free at the right for "5fr.".
        {{0, 0, 700, 700}, 6, 5, true, {90, 180, 401, 696}, 62, 129},
        {{100, 50, 800, 750}, 6, 5, true, {190, 230, 501, 746}, 62, 129},
        {{0, 0, 700, 700}, 1, 5, false, {}, 0, 0},
        {{0, 0, 700, 700}, 6, 1, false, {}, 0, 0},
        {{0, 0, 3, 3}, 6, 5, false, {}, 0, 0}, // too small for a cell
    };
    for (const Case& c : cases) {
        const auto grid = ComputeChordGrid(c.rect, c.strings, c.lines);
        ASSERT_EQ(grid.has_value(), c.made) << c.strings << "x" << c.lines;
        if (!grid)
            continue;
        EXPECT_EQ(grid->m_rcGrid.left, c.grid.left);
        EXPECT_EQ(grid->m_rcGrid.top, c.grid.top);
        EXPECT_EQ(grid->m_rcGrid.right, c.grid.right);
        EXPECT_EQ(grid->m_rcGrid.bottom, c.grid.bottom);
        EXPECT_EQ(grid->m_nColumn, c.column);
        EXPECT_EQ(grid->m_nRow, c.row);
    }
}

// The left and bottom edges stay, and the percentage is held between 1 and 100. At 50 the box of
// 400 by 200 becomes 200 by 100, so right is 300 and top 350; 0 and -5 count as 1 and leave 4 by
// 2.
TEST(ChordGeometry, ScaleShrinksTowardsTheBottomLeft)
{
    struct Case {
        int percent;
        int used;
        LRect scaled;
    } cases[] = {
        {50, 50, {100, 350, 300, 450}},
        {0, 1, {100, 448, 104, 450}},
        {150, 100, {100, 250, 500, 450}},
        {-5, 1, {100, 448, 104, 450}},
    };
    for (const Case& c : cases) {
        LRect box{100, 250, 500, 450};
        EXPECT_EQ(ScaleChordBox(box, c.percent), c.used);
        EXPECT_EQ(box.left, c.scaled.left) << c.percent;
        EXPECT_EQ(box.top, c.scaled.top) << c.percent;
        EXPECT_EQ(box.right, c.scaled.right) << c.percent;
        EXPECT_EQ(box.bottom, c.scaled.bottom) << c.percent;
    }
}

} // namespace
