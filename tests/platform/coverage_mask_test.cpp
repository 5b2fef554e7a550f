// Blending a coverage mask into an image: exact at no and full coverage,
// rounded in between, the same for every length of run (eight, four and one
// pixel at a time), for every way a row is cut into filled and blended runs,
// with the clip leaving the mask whole or cutting it anywhere, and nothing
// outside the clip.

#include "platform/coverage_mask.h"

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// (c * a + d * (255 - a)) / 255 to the nearest.
int expectedChannel(int c, int d, int a)
{
    return (c * a + d * (255 - a) + 127) / 255;
}

// Every width of blending this processor can take.
std::vector<CoverageMask::Lanes> lanesHere()
{
    std::vector<CoverageMask::Lanes> lanes{CoverageMask::Lanes::Four};
    if (CoverageMask::WidestLanes() == CoverageMask::Lanes::Eight)
        lanes.push_back(CoverageMask::Lanes::Eight);
    return lanes;
}

std::string nameOf(CoverageMask::Lanes lanes)
{
    return lanes == CoverageMask::Lanes::Eight ? "eight lanes" : "four lanes";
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

    for (const CoverageMask::Lanes lanes : lanesHere()) {
        QImage image(width, 10, QImage::Format_RGB32);
        image.fill(qRgb(200, 100, 50));
        const std::uint32_t colour = qRgb(10, 240, 130);
        mask.BlendInto(image, QPoint(0, 0), colour, image.rect(), lanes);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, 0);
            ASSERT_EQ(qRed(pixel), expectedChannel(10, 200, x))
                << "coverage " << x << ", " << nameOf(lanes);
            ASSERT_EQ(qGreen(pixel), expectedChannel(240, 100, x))
                << "coverage " << x << ", " << nameOf(lanes);
            ASSERT_EQ(qBlue(pixel), expectedChannel(130, 50, x))
                << "coverage " << x << ", " << nameOf(lanes);
        }
        for (int length = 1; length <= 9; ++length) {
            for (int x = 0; x < 12; ++x) {
                const int a = x < length ? qAlpha(drawing.pixel(x, length)) : 0;
                EXPECT_EQ(qGreen(image.pixel(x, length)), expectedChannel(240, 100, a))
                    << "length " << length << " pixel " << x << ", " << nameOf(lanes);
            }
        }
    }
}

TEST(CoverageMask, EveryRowShapeBlendsAsEachPixelAloneWouldThroughEveryClip)
{
    // Rows as glyphs have them: long solid runs, short ones, gaps shorter and
    // longer than a run may blend through (and just as long), shading at
    // either end, shading whose blending reaches over a solid run or past the
    // glyph. 'F' full, '.' none, a digit d coverage 25 * d + 3.
    const std::vector<std::string> rows = {
        "..3FFFFFFFFFFFFFFFFFFFFF7...........",
        "2FFFFFFFFFFF.......FFFFFFFFFFFFFF5..",
        "FFF.FF..F...F.....1FFFFFFFF..FFFFFFF",
        ".1.2.3.4.5.6.7.8.9..........9.8.7.6.",
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "....................................",
        "9FFFFFFF9FFFFFFFF9..............FFFF",
        "5FFFFFFFFFFFFFFFF................7FF",
        "5FFFFFFFFFFFFFFF...............7FFFF",
        ".333FFFFFFFFFFFFFFFFF.........666666",
        "4.................FFFFFFFFFFFFFFFFFF",
    };
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    const auto coverageOf = [&](int x, int y) {
        const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        return c == 'F' ? 255 : c == '.' ? 0 : 25 * (c - '0') + 3;
    };
    QImage drawing(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            drawing.setPixel(x, y, qRgba(0, 0, 0, coverageOf(x, y)));
    const CoverageMask mask(drawing);

    // The mask two pixels in from the image's left, clipped to every span of
    // columns that starts and ends anywhere across it and the blank columns
    // after it (the widest clips leave the mask whole); the image's own
    // colour varies so that a pixel blended twice or not at all shows.
    const std::uint32_t colour = qRgb(10, 240, 130);
    const auto background = [](int x, int y) { return qRgb(200, 100 + x, 50 + 20 * y); };
    const int offset = 2;
    const int imageWidth = width + 24;
    for (const CoverageMask::Lanes lanes : lanesHere()) {
        for (int clipLeft = 0; clipLeft <= width + offset; ++clipLeft) {
            for (int clipRight = clipLeft; clipRight <= imageWidth; ++clipRight) {
                QImage image(imageWidth, height, QImage::Format_RGB32);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < image.width(); ++x)
                        image.setPixel(x, y, background(x, y));
                mask.BlendInto(image, QPoint(offset, 0), colour,
                               QRect(clipLeft, 0, clipRight - clipLeft, height), lanes);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const bool inMask = x >= offset && x < offset + width;
                        const bool inClip = x >= clipLeft && x < clipRight;
                        const int a = inMask && inClip ? coverageOf(x - offset, y) : 0;
                        const QRgb was = background(x, y);
                        const QRgb pixel = image.pixel(x, y);
                        const auto where = [&] {
                            return "row " + std::to_string(y) + " x " + std::to_string(x) +
                                   " clip " + std::to_string(clipLeft) + ".." +
                                   std::to_string(clipRight) + ", " + nameOf(lanes);
                        };
                        ASSERT_EQ(qRed(pixel), expectedChannel(10, qRed(was), a)) << where();
                        ASSERT_EQ(qGreen(pixel), expectedChannel(240, qGreen(was), a)) << where();
                        ASSERT_EQ(qBlue(pixel), expectedChannel(130, qBlue(was), a)) << where();
                    }
                }
            }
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
