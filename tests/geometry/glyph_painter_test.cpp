// Every glyph of the notation drawn offscreen with CGlyphPainter::DrawGlyph:
// its ink lies where the font's metadata puts it relative to the drawing
// point, and its size is that of the glyph table within a tolerance for its
// class, so that a glyph mapped to a wrong shape is caught.

#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/staff_metrics.h"
#include "platform/music_font_map.h"
#include "platform/painter_dc.h"
#include "platform/text_font_sel.h"
#include "smufl_metadata.h"
#include "store/vov_object.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace
{

// A staff space of 25 pixels: the em is 100 pixels and a staff 100 high, so
// a percent of the staff height is a pixel.
constexpr int kSpace = 25;
constexpr int kStaffHeight = 4 * kSpace;
constexpr int kCanvas = 600;
constexpr int kAt = 250;

// The darkest pixels' bounding box; nothing on a white image.
std::optional<QRect> inkBox(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) >= 128)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The ink the metadata gives a legacy character, in pixels at kSpace.
std::optional<QSizeF> expectedInk(unsigned char character)
{
    const platform::MusicCharacter* entry = platform::FindMusicCharacter(character);
    if (entry == nullptr)
        return std::nullopt;
    if (entry->boxedText != nullptr) {
        const double side = kSpace * platform::kBoxedMarkSide / 1000.0;
        return QSizeF(side, side);
    }
    QRectF united;
    for (int i = 0; i < entry->PartCount(); ++i) {
        const platform::MusicGlyphPart& part = entry->parts[i];
        const std::optional<QRectF> box = SmuflBox(QString::fromLatin1(part.name));
        if (!box)
            return std::nullopt;
        const double scale = part.scale / 100.0;
        const QRectF placed(box->left() * scale + part.x / 1000.0,
                            box->top() * scale + part.y / 1000.0, box->width() * scale,
                            box->height() * scale);
        united = united.isNull() ? placed : united.united(placed);
    }
    return QSizeF(united.width() * kSpace, united.height() * kSpace);
}

// How far, in percent of the staff height, each class of glyphs may lie from
// the table's size: the table was made for another font, so shapes differ;
// a glyph mapped to a different sign differs by more.
struct GlyphClass {
    const char* name;
    int first;
    int last;
    int tolerance;
};
const GlyphClass kClasses[] = {
    {"digits", 0, 9, 8},
    {"note heads", 10, 13, 10},
    {"flags", 14, 23, 12},
    {"clefs", 24, 29, 10},
    {"staccatissimo", 30, 30, 12},
    {"accidentals", 31, 40, 10},
    {"common and cut time", 41, 42, 22},
    {"rests", 43, 51, 46},
    {"articulations", 52, 58, 28},
    {"dynamics", 59, 66, 35},
    {"segno and fermatas", 67, 69, 14},
    {"trills", 70, 73, 12},
    {"tremolos", 74, 77, 8},
    {"small digits", 78, 87, 6},
    {"grace head and flags", 88, 90, 18},
    {"multi-measure rest", 91, 91, 36},
    {"other heads", 92, 93, 6},
    {"wavy line", 94, 94, 12},
    {"small accidentals", 95, 104, 14},
    {"rehearsal marks", 105, 114, 1},
    {"pedal marks", 115, 116, 12},
    {"coda and repeat", 117, 118, 18},
    {"percussion clef", 119, 119, 20},
    {"turn, bowings, breath", 120, 123, 18},
    {"grace flags", 124, 127, 10},
    {"arpeggio", 128, 128, 70},
    {"rehearsal letters", 129, 138, 1},
};

const GlyphClass& classOf(int glyph)
{
    for (const GlyphClass& c : kClasses)
        if (glyph >= c.first && glyph <= c.last)
            return c;
    ADD_FAILURE() << "glyph " << glyph << " has no class";
    return kClasses[0];
}

struct DrawnGlyph {
    std::optional<QRect> m_Ink;
    bool m_bDrawn = false;
};

DrawnGlyph drawAlone(int glyph, int x, int y)
{
    const auto dc = CPainterDC::CreateImageDC(kCanvas, kCanvas, 96);
    const CTextFontSel music(*dc, 0, kSpace, RGB(0, 0, 0), TRANSPARENT);
    CStaffMetrics metrics;
    metrics.Init({{0, 0, kCanvas, kStaffHeight}, 5, 0, false, std::nullopt}, nullptr);
    CGlyphPainter painter(&metrics);
    DrawnGlyph drawn;
    drawn.m_bDrawn = painter.DrawGlyph(*dc, x, y, glyph, nullptr);
    drawn.m_Ink = inkBox(*dc->Image());
    return drawn;
}

} // namespace

// The top-left of the ink lands on the drawing point and the ink is the size
// the metadata gives; every deviation from the glyph table is listed.
TEST(GlyphPainter, EveryGlyphIsDrawnWhereTheFontPutsIt)
{
    for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
        SCOPED_TRACE("glyph " + std::to_string(glyph));
        const DrawnGlyph drawn = drawAlone(glyph, kAt, kAt);
        ASSERT_TRUE(drawn.m_bDrawn);
        ASSERT_TRUE(drawn.m_Ink.has_value());
        const QRect ink = *drawn.m_Ink;
        EXPECT_NEAR(ink.left(), kAt, 1);
        EXPECT_NEAR(ink.top(), kAt, 1);
        const std::optional<QSizeF> expected = expectedInk(g_GlyphChars[glyph]);
        ASSERT_TRUE(expected.has_value());
        EXPECT_NEAR(ink.width(), expected->width(), 2);
        EXPECT_NEAR(ink.height(), expected->height(), 2);

        const GlyphClass& c = classOf(glyph);
        const int dw = ink.width() - g_GlyphPercent[glyph].m_nWidth;
        const int dh = ink.height() - g_GlyphPercent[glyph].m_nHeight;
        EXPECT_LE(std::abs(dw), c.tolerance) << c.name << ": width " << ink.width();
        EXPECT_LE(std::abs(dh), c.tolerance) << c.name << ": height " << ink.height();
        if (std::max(std::abs(dw), std::abs(dh)) > 6)
            std::cout << "deviation: glyph " << glyph << " (" << c.name << ") " << ink.width()
                      << " x " << ink.height() << " for " << g_GlyphPercent[glyph].m_nWidth
                      << " x " << g_GlyphPercent[glyph].m_nHeight << "\n";
    }
}

// A text item is drawn at its point less its offset, in percent of the
// scaled staff height, in the DC's text font.
TEST(GlyphPainter, TextItemsAreDrawnAtTheirOffsetInTheSelectedFont)
{
    const auto dc = CPainterDC::CreateImageDC(kCanvas, kCanvas, 96);
    const CTextFontSel words(*dc, 1, kSpace, RGB(0, 0, 0), TRANSPARENT);
    CStaffMetrics metrics;
    metrics.Init({{10, 20, kCanvas, 20 + kStaffHeight}, 5, 0, false, std::nullopt}, nullptr);
    CGlyphPainter painter(&metrics);
    // "To Coda" has no offset (its ink starts after the T's side bearing);
    // "ffff" has -10 % and 12 %: it moves (-1000 + 50) / 100 = -9 the other
    // way, right, and 12 up.
    ASSERT_TRUE(painter.DrawGlyph(*dc, 100, 100, 1021, nullptr));
    const QRect toCoda = *inkBox(*dc->Image());
    EXPECT_NEAR(toCoda.left(), 110, 5);
    EXPECT_GE(toCoda.top(), 120) << "top alignment: the text hangs below its point";

    const auto other = CPainterDC::CreateImageDC(kCanvas, kCanvas, 96);
    const CTextFontSel otherWords(*other, 1, kSpace, RGB(0, 0, 0), TRANSPARENT);
    ASSERT_TRUE(painter.DrawGlyph(*other, 100, 100, 1032, nullptr));
    const QRect ffff = *inkBox(*other->Image());
    EXPECT_NEAR(ffff.left(), 110 + 9, 3);
    EXPECT_LT(ffff.top(), toCoda.top());

    // The measured extent is the text's, with no origin.
    EXPECT_EQ(painter.GetGlyphOrigin(*dc, 1021).x, 0);
    EXPECT_EQ(painter.GetGlyphExtent(*dc, 1021).cx, dc->GetTextExtent("To Coda").cx);
}

// A measurement is kept for the glyph, the scaled height and the font: the
// same glyph in another font is measured again.
TEST(GlyphPainter, AMeasurementIsNeverTakenForAnotherFont)
{
    const auto dc = CPainterDC::CreateImageDC(100, 100, 96);
    CStaffMetrics metrics;
    metrics.Init({{0, 0, 100, kStaffHeight}, 5, 0, false, std::nullopt}, nullptr);
    CGlyphPainter painter(&metrics);
    int small = 0;
    {
        const CTextFontSel music(*dc, 0, 10, 0, TRANSPARENT);
        small = painter.GetGlyphExtentY(*dc, 24);
    }
    const CTextFontSel music(*dc, 0, 30, 0, TRANSPARENT);
    const int large = painter.GetGlyphExtentY(*dc, 24);
    EXPECT_NEAR(large, 3 * small, 3);
    EXPECT_FALSE(painter.MeasureGlyph(*dc, 500)) << "no glyph 500";
    EXPECT_EQ(painter.GetGlyphExtentX(*dc, 500), 0);
    CGlyphPainter unbound;
    EXPECT_FALSE(unbound.MeasureGlyph(*dc, 13));
}

// Clipped output leaves nothing outside the clip; the centred form puts the
// box's middle on the point.
TEST(GlyphPainter, ClippedAndCentredGlyphs)
{
    const int treble = 24;
    const auto dc = CPainterDC::CreateImageDC(kCanvas, kCanvas, 96);
    const CTextFontSel music(*dc, 0, kSpace, RGB(0, 0, 0), TRANSPARENT);
    CStaffMetrics metrics;
    metrics.Init({{0, 0, kCanvas, kStaffHeight}, 5, 0, false, std::nullopt}, nullptr);
    CGlyphPainter painter(&metrics);
    const LRect clip{0, 0, kCanvas, kAt + 40};
    ASSERT_TRUE(painter.DrawGlyph(*dc, kAt, kAt, treble, &clip));
    EXPECT_EQ(inkBox(*dc->Image())->bottom(), kAt + 40 - 1);

    const auto centred = CPainterDC::CreateImageDC(kCanvas, kCanvas, 96);
    const CTextFontSel centredMusic(*centred, 0, kSpace, RGB(0, 0, 0), TRANSPARENT);
    ASSERT_TRUE(painter.DrawGlyphCentred(*centred, 300, 300, treble));
    const QRect ink = *inkBox(*centred->Image());
    EXPECT_NEAR(ink.center().x(), 300, 2);
    EXPECT_NEAR(ink.center().y(), 300, 2);
}

// A note head is drawn on its staff position: on a line its middle is on the
// line, right of the stem's x unless it lies on the other side.
TEST(GlyphPainter, NoteHeadsSitOnTheirStaffPositions)
{
    const auto dc = CPainterDC::CreateImageDC(kCanvas, kCanvas, 96);
    const CTextFontSel music(*dc, 0, kSpace, RGB(0, 0, 0), TRANSPARENT);
    CStaffMetrics metrics;
    metrics.Init({{0, 100, kCanvas, 100 + kStaffHeight}, 5, 0, false, std::nullopt}, nullptr);
    std::uint8_t note[16] = {'n', 'o', 't', '~', 16};
    note[9] = 132; // the middle line, two spaces below the top
    LRect out;
    reinterpret_cast<const VovObject*>(note)->DrawNoteGlyph(*dc, metrics, kGlyphHeadBlack, 200, out, 0,
                                                            0);
    const QRect ink = *inkBox(*dc->Image());
    EXPECT_NEAR(ink.center().y(), 100 + 2 * kSpace, 1) << "centred on the middle line";
    EXPECT_EQ(out.right, 200 + metrics.m_nZoomUnit) << "ends a unit right of the stem's x";
    EXPECT_NEAR(ink.right(), 200 + metrics.m_nZoomUnit - 1, 1);
    EXPECT_NEAR(out.Height(), ink.height(), 2) << "the measured box, its shaded edges included";

    const auto other = CPainterDC::CreateImageDC(kCanvas, kCanvas, 96);
    const CTextFontSel otherMusic(*other, 0, kSpace, RGB(0, 0, 0), TRANSPARENT);
    note[9] = 131;  // the space below it
    note[10] = 0x80; // on the other side of the stem
    reinterpret_cast<const VovObject*>(note)->DrawNoteGlyph(*other, metrics, kGlyphHeadBlack, 200, out,
                                                            0, 0);
    const QRect moved = *inkBox(*other->Image());
    EXPECT_EQ(out.left, 200);
    EXPECT_NEAR(moved.center().y(), 100 + 2 * kSpace + kSpace / 2, 1);
}
