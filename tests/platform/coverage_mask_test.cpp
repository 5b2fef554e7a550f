// Blending a coverage mask into an image: exact at no and full coverage,
// rounded in between, the same for every length of run (four pixels at a
// time and one at a time), and nothing outside the clip.

#include "platform/coverage_mask.h"

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

namespace
{

// (c * a + d * (255 - a)) / 255 to the nearest.
int expectedChannel(int c, int d, int a)
{
    return (c * a + d * (255 - a) + 127) / 255;
}

} // namespace

TEST(CoverageMask, BlendsEveryCoverageExactly)
{
    // One row of 256 coverages 0..255, then rows of every length 1..9 of
    // mixed coverage: each length goes through the four-pixel path and the
    // one-pixel tail differently.
    const int width = 256;
    QImage drawing(width, 10, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    for (int x = 0; x < width; ++x)
        drawing.setPixel(x, 0, qRgba(0, 0, 0, x));
    for (int length = 1; length <= 9; ++length)
        for (int x = 0; x < length; ++x)
            drawing.setPixel(x, length, qRgba(0, 0, 0, x % 3 == 0 ? 255 : 37 * x % 256));
    const CoverageMask mask(drawing);

    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
    const std::uint32_t colour = qRgb(10, 240, 130);
    mask.BlendInto(image, QPoint(0, 0), colour, image.rect());
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = image.pixel(x, 0);
        ASSERT_EQ(qRed(pixel), expectedChannel(10, 200, x)) << "coverage " << x;
        ASSERT_EQ(qGreen(pixel), expectedChannel(240, 100, x)) << "coverage " << x;
        ASSERT_EQ(qBlue(pixel), expectedChannel(130, 50, x)) << "coverage " << x;
    }
    for (int length = 1; length <= 9; ++length) {
        for (int x = 0; x < 12; ++x) {
            const int a = x < length ? qAlpha(drawing.pixel(x, length)) : 0;
            EXPECT_EQ(qGreen(image.pixel(x, length)), expectedChannel(240, 100, a))
                << "length " << length << " pixel " << x;
        }
    }
}

TEST(CoverageMask, NothingOutsideTheClipOrTheImage)
{
    QImage drawing(8, 8, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(qRgba(0, 0, 0, 255));
    const CoverageMask mask(drawing);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    mask.BlendInto(image, QPoint(-4, 16), qRgb(0, 0, 0), QRect(0, 0, 20, 18));
    int black = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            black += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(black, 4 * 2) << "x 0..3 of the image, y 16 and 17 of the clip";
    EXPECT_TRUE(CoverageMask::CanBlendInto(image));
    EXPECT_FALSE(CoverageMask::CanBlendInto(QImage(4, 4, QImage::Format_Grayscale8)));
    const QImage coloured = mask.Coloured(qRgb(255, 0, 0));
    EXPECT_EQ(coloured.pixel(3, 3), qRgb(255, 0, 0));
}
