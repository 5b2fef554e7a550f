#pragma once
// Where the parts of a chord symbol go inside its box: the box shrunk by the
// symbol scale, and the fretboard grid with room on the right for the
// position label. Pure arithmetic, shared by the drawing and the editor's
// mouse hit tests.

#include "platform/rect.h"

#include <optional>

struct ChordGridGeometry {
    LRect m_rcGrid;  // left, right: outer strings; top: the nut; bottom: the last fret line
    int m_nColumn;   // between strings
    int m_nRow;      // between fret lines
};

// a * b / c rounded to the nearest, as the chord box arithmetic wants it.
int ChordMulDiv(int a, int b, int c);

// The box scaled by `percent` (clamped to 1..100), keeping its left and
// bottom edges: a scaled symbol shrinks towards its bottom-left corner.
// Returns the percent used.
int ScaleChordBox(LRect& box, int percent);

// The grid of `strings` strings and `lines` fret lines in `rect`; none when
// there are fewer than two of either or the rect is too small for a cell.
std::optional<ChordGridGeometry> ComputeChordGrid(const LRect& rect, int strings, int lines);
