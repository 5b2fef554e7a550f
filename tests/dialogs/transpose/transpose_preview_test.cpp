// The Transpose sheet's preview painted into an image: the staff lines 10
// pixels apart, the clef's and the accidentals' ink where Bravura's glyph
// boxes (metadata.json) put them on their lines, in the chosen colours.

#include "dialogs/transpose/transpose_preview.h"
#include "platform/painter_dc.h"
#include "store/key_signature.h"
#include "transposition/transpose_pitch.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr int kWidth = 200;
constexpr int kHeight = 120;
// Black ink only: the grey of the lines and of the element not chosen is
// lighter.
constexpr int kBlack = 100;

QImage paint(int type, int clef, int key)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CPainterDC dc(image);
        DrawTransposePreview(dc, LRect{0, 0, kWidth, kHeight}, type, clef, key,
                             TransposePreviewColours{});
    }
    return image;
}

// The rows and columns of black ink inside a column band.
struct Ink {
    int top = kHeight;
    int bottom = -1;
};
Ink blackIn(const QImage& image, int left, int right)
{
    Ink ink;
    for (int y = 0; y < kHeight; ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < kBlack) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

} // namespace

TEST(TransposePreview, FiveGreyLinesTenPixelsApart)
{
    const QImage image = paint(kTransposeKey, 1, 0);
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y)
        if (qGray(image.pixel(kWidth - 10, y)) < 200)
            rows.push_back(y);
    const int top = PreviewTopLine(LRect{0, 0, kWidth, kHeight});
    EXPECT_EQ(rows, (std::vector<int>{top, top + 10, top + 20, top + 30, top + 40}));
    EXPECT_EQ(qGray(image.pixel(1, top)), 255) << "the lines start 2 pixels in";
    EXPECT_EQ(qGray(image.pixel(kWidth - 1, top)), 255);
}

TEST(TransposePreview, ClefInkStandsOnItsLine)
{
    // Bravura's boxes in staff spaces of 10 pixels: a G clef reaches 4.392
    // above its origin (the G line) and 2.632 below; an F clef 1.048 above
    // its F line and 2.54 below; a C clef 2.024 each way of its C line.
    struct Row {
        int clef;
        int originLine; // from the top line, in lines
        int above;
        int below;
    };
    const Row rows[] = {{1, 3, 44, 26}, {2, 1, 10, 25}, {4, 2, 20, 20}, {5, 1, 20, 20}};
    const int top = PreviewTopLine(LRect{0, 0, kWidth, kHeight});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clef);
        const QImage image = paint(kTransposeClef, row.clef, 0);
        const Ink ink = blackIn(image, 0, 32);
        const int origin = top + 10 * row.originLine;
        EXPECT_NEAR(ink.top, origin - row.above, 2);
        EXPECT_NEAR(ink.bottom, origin + row.below, 2);
    }
}

TEST(TransposePreview, AccidentalsSitWhereTheKeySignaturePutsThem)
{
    // A sharp's box is centred on its line or space (1.4 above, 1.392
    // below); a flat reaches 1.756 above and 0.7 below.
    struct Row {
        int clef;
        int key;
    };
    const Row rows[] = {{1, 2}, {2, 3}, {1, -3}, {4, -2}};
    const int top = PreviewTopLine(LRect{0, 0, kWidth, kHeight});
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "clef " << row.clef << " key " << row.key);
        const QImage image = paint(kTransposeKey, row.clef, row.key);
        const int count = std::abs(row.key);
        const int advance = row.key > 0 ? 12 : 10;
        for (int n = 1; n <= count; ++n) {
            const int x = PreviewFirstAccidentalX(row.clef, 2) + (n - 1) * advance;
            const Ink ink = blackIn(image, x, x + 9);
            const int position = KeySigAccidentalPosition(row.clef, row.key > 0 ? n : -n);
            const int baseline = top + 5 * (136 - position);
            EXPECT_NEAR(ink.top, baseline - (row.key > 0 ? 14 : 18), 2) << "accidental " << n;
            EXPECT_NEAR(ink.bottom, baseline + (row.key > 0 ? 14 : 7), 2) << "accidental " << n;
        }
        EXPECT_EQ(blackIn(image, 0, 30).bottom, -1) << "the clef grey under Key";
    }
}

TEST(TransposePreview, ChangePitchOnlyFillsTheControl)
{
    TransposePreviewColours colours;
    colours.m_crFace = RGB(10, 200, 30);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CPainterDC dc(image);
        DrawTransposePreview(dc, LRect{0, 0, kWidth, kHeight}, kTransposePitch, 1, 3, colours);
    }
    for (const QPoint at : {QPoint(5, 40), QPoint(100, 60), QPoint(190, 110)})
        EXPECT_EQ(image.pixel(at), qRgb(10, 200, 30));
}
