#pragma once
// Curves and handles drawn over a rectangle of device pixels: the curved
// bracket of a tuplet, and the end handles of a line being reshaped.

#include "platform/device_context.h"

// A curve from the rectangle's left-top to its right-bottom (from its
// right-bottom to its left-top when `flipped`), bending as a slur does, of
// the thickness (at least 1), in the selected pen and brush. The curve's y
// at the middle of its ends; 0 when it could not be drawn.
int DrawCurveOverRect(CDC& dc, const LRect& rect, bool flipped, int thickness);

// Squares of 6 pixels at the two ends of a line's rectangle moved up by 3:
// one at its left-top, one ending on its right edge at its bottom.
void DrawLineHandles(CDC& dc, const LRect& rect);
