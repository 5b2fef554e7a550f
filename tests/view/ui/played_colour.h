#pragma once
// The colour the score view paints a played note's stem and a sung syllable
// in, counted in an image of the window.

#include <QImage>
#include <QRect>

namespace view_test
{

inline constexpr QRgb kPlayedMagenta = qRgb(255, 0, 255);

// The pixels of `area` (clipped to the image) in the played colour.
inline int MagentaIn(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixel(x, y) == kPlayedMagenta ? 1 : 0;
    return count;
}

} // namespace view_test
