#pragma once
// The handles that Edit Shape draws on the ends of a symbol that can be
// reshaped: squares of six pixels in the symbol's colour.

#include "platform/device_context.h"

inline constexpr int kShapeHandleSide = 6;

// The handle square centred on the device point.
inline void DrawShapeHandle(CDC& dc, int x, int y, COLORREF colour)
{
    const CPen pen{PS_SOLID, 0, colour};
    const CBrush brush{colour, true};
    const CSelectObject<CPen> selectedPen(dc, &pen);
    const CSelectObject<CBrush> selectedBrush(dc, &brush);
    dc.Rectangle({x - kShapeHandleSide / 2, y - kShapeHandleSide / 2, x + kShapeHandleSide / 2,
                  y + kShapeHandleSide / 2});
}
