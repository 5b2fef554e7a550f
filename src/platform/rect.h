#pragma once
// The plain integer geometry that every layer shares: a point, a size and a
// rectangle of int values. The device context draws with them; the score
// store reads and writes the 16-bit boxes of its records through them.

struct SPoint {
    int x;
    int y;
};

struct LSize {
    int cx = 0;
    int cy = 0;
};

// Empty when left >= right or top >= bottom.
struct LRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};
