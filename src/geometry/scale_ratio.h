#pragma once
// CScaleRatio: the integer ratio with rounding that maps page coordinates to
// zoomed view coordinates (the score view uses zoom percent over 100).
//
//   Scale(v)   = (v * num + den / 2) / den
//   Unscale(v) = (v * den + num / 2) / num
//
// The halves are arithmetic shifts and the division truncates toward zero, so
// at 1:2 Scale(-1) is 0 and Scale(-3) is -1. A rectangle keeps a width that
// depends only on its own width: its corner is scaled as a point and its size
// on its own.

#include "platform/rect.h"

class CScaleRatio
{
public:
    int m_nNum = 1;
    int m_nDen = 1;

    // Integer arithmetic in 64 bits, the result held to the range of int; a
    // ratio whose divisor is not positive answers 0.
    int Scale(int v) const;
    int Unscale(int v) const;
    SPoint ScalePoint(int x, int y) const { return {Scale(x), Scale(y)}; }
    SPoint UnscalePoint(int x, int y) const { return {Unscale(x), Unscale(y)}; }
    void ScaleRect(LRect& rect) const;
    void UnscaleRect(LRect& rect) const;
    // Whether scaling changes anything.
    bool IsIdentity() const { return m_nNum == m_nDen; }
};
