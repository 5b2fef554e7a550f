/*
 * Fills simple shapes by testing pixel centres against exact geometry, so that tests know the true
 * size of what they measure. Only the stroke is clipped to the page; the other shapes write their
 * pixels at the coordinates given.
 */
#include "drawn_shapes.h"

#include <algorithm>
#include <cmath>

void DrawDisc(CTestPage& page, int left, int top, int d)
{
    const double r = d / 2.0;
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x)
            if (std::hypot(x + 0.5 - r, y + 0.5 - r) <= r)
                page.SetBlack(left + x, top + y, true);
}

void DrawRing(CTestPage& page, int left, int top, int d, int thickness)
{
    const double r = d / 2.0;
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            const double distance = std::hypot(x + 0.5 - r, y + 0.5 - r);
            // The stroke grows inwards from the outer edge: d 10 and thickness 2 blacken distances
            // above 3 up to 5.
            if (distance <= r && distance > r - thickness)
                page.SetBlack(left + x, top + y, true);
        }
}

void DrawBar(CTestPage& page, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            page.SetBlack(x, y, true);
}

void DrawStroke(CTestPage& page, double x0, double y0, double x1, double y1, double thickness)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // Divides the projection below, so the two end points must differ.
    const double lengthSquared = dx * dx + dy * dy;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - thickness));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + thickness));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - thickness));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + thickness));
    for (int y = std::max(top, 0); y <= std::min(bottom, page.Height() - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, page.Width() - 1); ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            // The position along the stroke of the point nearest the pixel; clamping it to the
            // ends gives the stroke round caps.
            const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / lengthSquared, 0.0, 1.0);
            if (std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= thickness / 2.0)
                page.SetBlack(x, y, true);
        }
}

void DrawAccent(CTestPage& page, int tipX, int tipY, int length, int opening, double thickness)
{
    DrawStroke(page, tipX - length, tipY - opening / 2.0, tipX, tipY, thickness);
    DrawStroke(page, tipX - length, tipY + opening / 2.0, tipX, tipY, thickness);
}
