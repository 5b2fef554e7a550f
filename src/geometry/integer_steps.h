#pragma once
// Small integer steps of the placement code.

// The difference b - a in steps of an eighth of a: step = (a + 4) >> 3, at
// least 1; answers 128 + (a - b) / step rounded half away from zero.
int EncodeDelta(int a, int b);

// The y on the line through (x0, y0) and (x1, y1) at x: y1 at x1; y0 when
// x0 = x1 or at x0; otherwise y0 + (y1 - y0) * (x - x0) / (x1 - x0),
// truncated.
int InterpolateLinear(int x0, int y0, int x1, int y1, int x);
