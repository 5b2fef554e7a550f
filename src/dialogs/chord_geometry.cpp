/*
 * Works out in whole numbers where a chord's grid lies in its rectangle. ScaleChordBox shrinks the
 * symbol's box, and ComputeChordGrid takes off the margins and fits equal cells into what is left,
 * both rounding through ChordMulDiv.
 */
#include "chord_geometry.h"

#include <algorithm>

namespace
{

// Percent of the smaller cell side taken by the margin around the grid.
constexpr int kMarginPercent = 64;
// Percent of a row left free at the right for the position label, beyond
// the margin.
constexpr int kLabelRoomPercent = 150;

} // namespace

int ChordMulDiv(int a, int b, int c)
{
    // The 64-bit product cannot overflow, and half the divisor is added away from zero, which
    // needs a positive c: 64 * 20 / 100 gives 1330 / 100 = 13.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int ScaleChordBox(LRect& box, int percent)
{
    const int p = std::clamp(percent, 1, 100);
    const int width = ChordMulDiv(box.right - box.left, p, 100);
    const int height = ChordMulDiv(box.bottom - box.top, p, 100);
    box.right = box.left + width;
    box.top = box.bottom - height;
    return p;
}

std::optional<ChordGridGeometry> ComputeChordGrid(const LRect& rect, int strings, int lines)
{
    if (strings < 2 || lines < 2)
        return std::nullopt;
    LRect grid = rect;
    const int column0 = (grid.right - grid.left) / (strings - 1);
    const int row0 = (grid.bottom - grid.top) / lines;
    const int margin = ChordMulDiv(kMarginPercent, std::min(column0, row0), 100);
    grid.top += 2 * margin;
    grid.left += margin;
    grid.right = grid.right - margin - (kLabelRoomPercent * row0 / 100);
    grid.bottom -= 1;
    const int column = (grid.right - grid.left) / (strings - 1);
    const int row = (grid.bottom - grid.top) / (lines - 1);
    if (column <= 0 || row <= 0)
        return std::nullopt;
    // Cuts the rectangle back to whole cells. For 6 strings and 5 lines in 100 by 100, the columns
    // are 8 and the rows 18.
    grid.right = grid.left + column * (strings - 1) + 1;
    grid.bottom = grid.top + row * (lines - 1);
    return ChordGridGeometry{grid, column, row};
}
