// The device context over QPainter, drawing into images in memory.

#include "platform/music_font_map.h"
#include "platform/painter_dc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

QRgb pixel(const CPainterDC& dc, int x, int y)
{
    return dc.Image()->pixel(x, y) & 0xFFFFFF;
}

// The bounding box of pixels that are not white.
std::optional<QRect> inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box = box.united(QRect(x, y, 1, 1));
    return box.isNull() ? std::nullopt : std::optional<QRect>(box);
}

int countColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
    return count;
}

CFont textFont(int height, const char* face = "Liberation Sans")
{
    CFont font;
    LogFont description;
    description.lfHeight = height;
    description.lfFaceName = face;
    EXPECT_TRUE(font.CreateFontIndirect(description));
    return font;
}

} // namespace

TEST(PainterDC, ImagesInMemory)
{
    const auto dc = CPainterDC::CreateImageDC(40, 30, 300);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(dc->IsValid());
    EXPECT_TRUE(dc->IsRaster());
    EXPECT_FALSE(dc->IsPrinting());
    EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 40);
    EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 30);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(pixel(*dc, 39, 29), 0xFFFFFFu) << "a new image is white";
    EXPECT_EQ(CPainterDC::CreateImageDC(0, 10, 96), nullptr);
    EXPECT_EQ(CPainterDC::CreateImageDC(10, 10, 0), nullptr);
}

// A rectangle covers [left, right) x [top, bottom): its fill and its outline
// lie inside, as with the original device contexts.
TEST(PainterDC, RectanglesFillExactlyTheirArea)
{
    const auto dc = CPainterDC::CreateImageDC(20, 20, 96);
    const CPen pen{PS_SOLID, 0, kBlack};
    const CBrush brush{kRed};
    const CSelectObject<CPen> selectPen(*dc, &pen);
    const CSelectObject<CBrush> selectBrush(*dc, &brush);
    ASSERT_TRUE(dc->Rectangle({2, 3, 12, 9}));
    EXPECT_EQ(countColour(*dc->Image(), 0x000000) + countColour(*dc->Image(), 0xFF0000), 10 * 6);
    EXPECT_EQ(pixel(*dc, 2, 3), 0x000000u);
    EXPECT_EQ(pixel(*dc, 11, 8), 0x000000u) << "the outline's last pixel";
    EXPECT_EQ(pixel(*dc, 12, 8), 0xFFFFFFu);
    EXPECT_EQ(pixel(*dc, 5, 5), 0xFF0000u);
    EXPECT_FALSE(dc->Rectangle({5, 5, 5, 9})) << "an empty rectangle";

    dc->FillSolidRect({0, 0, 4, 2}, kRed);
    EXPECT_EQ(pixel(*dc, 3, 1), 0xFF0000u);
    EXPECT_EQ(pixel(*dc, 4, 1), 0xFFFFFFu);
}

TEST(PainterDC, SelectingAnswersThePreviousObject)
{
    const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
    const CFont* stock = dc->GetCurrentFont();
    ASSERT_NE(stock, nullptr);
    const CFont font = textFont(-12);
    EXPECT_EQ(dc->SelectObject(&font), stock);
    EXPECT_EQ(dc->GetCurrentFont(), &font);
    EXPECT_EQ(dc->SelectObject(static_cast<const CFont*>(nullptr)), &font) << "null changes nothing";
    const CFont notMade;
    EXPECT_EQ(dc->SelectObject(&notMade), &font);
    EXPECT_EQ(dc->GetCurrentFont(), &font) << "a font never made is not selected";
    {
        const CSelectObject<CFont> scoped(*dc, stock);
        EXPECT_EQ(dc->GetCurrentFont(), stock);
    }
    EXPECT_EQ(dc->GetCurrentFont(), &font);
    dc->SelectObject(stock);
    EXPECT_EQ(dc->SetTextColor(kRed), kBlack);
    EXPECT_EQ(dc->SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc->SetTextAlign(TA_BASELINE), TA_TOP);
    EXPECT_EQ(dc->SetBkColor(kBlack), kWhite);
}

// The alignment names the point the text hangs from.
TEST(PainterDC, TextIsPlacedByItsAlignment)
{
    const CFont font = textFont(-40);
    struct Row {
        const char* name;
        unsigned align;
        // Where the ink lies against the point (60, 60).
        bool inkBelow;
        bool inkAbove;
        bool inkRight;
        bool inkLeft;
    };
    const Row rows[] = {
        {"top left", TA_TOP | TA_LEFT, true, false, true, false},
        {"baseline left", TA_BASELINE | TA_LEFT, false, true, true, false},
        {"bottom right", TA_BOTTOM | TA_RIGHT, false, true, false, true},
        {"top centre", TA_TOP | TA_CENTER, true, false, true, true},
    };
    for (const Row& row : rows) {
        const auto dc = CPainterDC::CreateImageDC(120, 120, 96);
        const CSelectObject<CFont> select(*dc, &font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextAlign(row.align);
        ASSERT_TRUE(dc->TextOut(60, 60, "HH"));
        const QRect ink = *inkBox(*dc->Image());
        EXPECT_EQ(ink.top() >= 60, row.inkBelow) << row.name;
        EXPECT_EQ(ink.bottom() < 60, row.inkAbove) << row.name;
        EXPECT_EQ(ink.right() > 60, row.inkRight) << row.name;
        EXPECT_EQ(ink.left() < 60, row.inkLeft) << row.name;
    }
}

TEST(PainterDC, OpaqueTextFillsItsCellAndClippedTextStaysInside)
{
    const CFont font = textFont(-20);
    const auto dc = CPainterDC::CreateImageDC(100, 60, 96);
    const CSelectObject<CFont> select(*dc, &font);
    dc->SetBkColor(kRed);
    const LSize extent = dc->GetTextExtent("Ab");
    ASSERT_TRUE(dc->TextOut(10, 10, "Ab"));
    EXPECT_EQ(pixel(*dc, 10, 10), 0xFF0000u) << "the cell's corner";
    EXPECT_EQ(pixel(*dc, 10 + extent.cx - 1, 10 + extent.cy - 1), 0xFF0000u);
    EXPECT_EQ(pixel(*dc, 10 + extent.cx + 1, 10), 0xFFFFFFu);

    const auto clipped = CPainterDC::CreateImageDC(100, 60, 96);
    const CSelectObject<CFont> clippedFont(*clipped, &font);
    clipped->SetBkMode(TRANSPARENT);
    const LRect clip{0, 0, 100, 20};
    ASSERT_TRUE(clipped->ExtTextOut(10, 5, ETO_CLIPPED, &clip, "Ab"));
    EXPECT_LT(inkBox(*clipped->Image())->bottom(), 20);
}

// Characters outside ASCII are Windows-1252.
TEST(PainterDC, TextIsWindows1252)
{
    const CFont font = textFont(-20);
    const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
    const CSelectObject<CFont> select(*dc, &font);
    EXPECT_GT(dc->GetTextExtent("\x80").cx, 0) << "the euro sign";
    EXPECT_EQ(dc->GetTextExtent("\xE9").cx, dc->GetTextExtent("e").cx) << "byte E9 is e with an accent";
    platform::GlyphMetrics e;
    ASSERT_TRUE(dc->GetGlyphMetrics(0xE9, e)) << "é";
    platform::GlyphMetrics plain;
    ASSERT_TRUE(dc->GetGlyphMetrics('e', plain));
    EXPECT_GT(e.m_nBlackBoxY, plain.m_nBlackBoxY) << "the accent adds height";
    EXPECT_EQ(e.m_nCellIncX, plain.m_nCellIncX);
    TextMetrics metrics;
    ASSERT_TRUE(dc->GetTextMetrics(metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GE(metrics.tmHeight, 20);
}

// A positive height is the cell: ascent and descent together.
TEST(PainterDC, APositiveHeightIsTheCell)
{
    const auto dc = CPainterDC::CreateImageDC(10, 10, 96);
    const CFont cell = textFont(30);
    const CSelectObject<CFont> select(*dc, &cell);
    TextMetrics metrics;
    ASSERT_TRUE(dc->GetTextMetrics(metrics));
    EXPECT_NEAR(metrics.tmHeight, 30, 2);
}

TEST(PainterDC, ClipViewportAndVisibility)
{
    const auto dc = CPainterDC::CreateImageDC(100, 100, 96);
    EXPECT_TRUE(dc->RectVisible({90, 90, 120, 120}));
    EXPECT_FALSE(dc->RectVisible({100, 0, 120, 20})) << "right of the image";
    EXPECT_FALSE(dc->RectVisible({10, 10, 10, 20})) << "empty";
    dc->IntersectClipRect({0, 0, 50, 50});
    EXPECT_FALSE(dc->RectVisible({60, 60, 70, 70}));
    EXPECT_TRUE(dc->RectVisible({40, 40, 70, 70}));
    dc->FillSolidRect({0, 0, 100, 100}, kBlack);
    EXPECT_EQ(pixel(*dc, 49, 49), 0x000000u);
    EXPECT_EQ(pixel(*dc, 50, 50), 0xFFFFFFu) << "drawing stays inside the clip";

    const auto moved = CPainterDC::CreateImageDC(100, 100, 96);
    EXPECT_EQ(moved->SetViewportOrg(10, 20).x, 0);
    EXPECT_EQ(moved->LPtoDP({0, 0}).y, 20);
    EXPECT_EQ(moved->DPtoLP({10, 20}).x, 0);
    moved->FillSolidRect({0, 0, 1, 1}, kBlack);
    EXPECT_EQ(pixel(*moved, 10, 20), 0x000000u);
    EXPECT_FALSE(moved->RectVisible({90, 0, 95, 10})) << "logical 90 is device 100";
    EXPECT_TRUE(moved->RectVisible({85, 0, 95, 10}));
}

// Inversions: inverting twice restores; a brush inversion exclusive-ors.
TEST(PainterDC, InversionsOnRasterDevices)
{
    const auto dc = CPainterDC::CreateImageDC(20, 20, 96);
    dc->FillSolidRect({0, 0, 10, 20}, kRed);
    ASSERT_TRUE(dc->PatBlt({0, 0, 20, 10}, DSTINVERT));
    EXPECT_EQ(pixel(*dc, 5, 5), 0x00FFFFu);
    EXPECT_EQ(pixel(*dc, 15, 5), 0x000000u);
    EXPECT_EQ(pixel(*dc, 15, 15), 0xFFFFFFu) << "outside the area";
    ASSERT_TRUE(dc->PatBlt({0, 0, 20, 10}, DSTINVERT));
    EXPECT_EQ(pixel(*dc, 5, 5), 0xFF0000u);

    const CBrush blue{RGB(0, 0, 255)};
    const CSelectObject<CBrush> select(*dc, &blue);
    ASSERT_TRUE(dc->PatBlt({0, 0, 20, 20}, PATINVERT));
    EXPECT_EQ(pixel(*dc, 15, 15), 0xFFFF00u);
    EXPECT_FALSE(dc->PatBlt({0, 0, 20, 20}, SRCCOPY)) << "not an inversion";
}

TEST(PainterDC, BitsAreCopiedBetweenContexts)
{
    const auto page = CPainterDC::CreateImageDC(50, 50, 96);
    const std::unique_ptr<CDC> memory = page->CreateCompatibleDC(20, 20);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetDeviceCaps(LOGPIXELSX), 96);
    memory->FillSolidRect({5, 5, 10, 10}, kRed);
    ASSERT_TRUE(page->BitBlt(30, 30, 20, 20, *memory, 0, 0, SRCCOPY));
    EXPECT_EQ(pixel(*page, 35, 35), 0xFF0000u);
    EXPECT_EQ(pixel(*page, 34, 35), 0xFFFFFFu);
    EXPECT_EQ(pixel(*page, 40, 40), 0xFFFFFFu);
    EXPECT_FALSE(page->BitBlt(0, 0, 10, 10, *memory, 0, 0, PATINVERT));
}

// A bitmap of two rows, red over blue as seen (stored bottom row first),
// stretched to twice its size: each depth puts the same colours where they
// are seen.
TEST(PainterDC, BitmapsOfEachColourDepthStretchTheirRowsTheRightWayUp)
{
    // Blue, green, red per pixel; one pixel a row, so the 24-bit rows,
    // padded to four bytes, hold what the 32-bit ones do with their unused
    // fourth byte.
    const std::uint8_t bits[] = {255, 0, 0, 0, 0, 0, 255, 0};
    for (const int bitCount : {24, 32}) {
        SCOPED_TRACE(bitCount);
        const auto dc = CPainterDC::CreateImageDC(4, 6, 96);
        const DibPixels bitmap{1, 2, bitCount, 4, bits};
        ASSERT_TRUE(dc->StretchDIBits({1, 1, 3, 5}, {0, 0, 1, 2}, bitmap, SRCCOPY));
        EXPECT_EQ(pixel(*dc, 1, 1), 0xFF0000u) << "the top row seen is the last stored";
        EXPECT_EQ(pixel(*dc, 2, 2), 0xFF0000u);
        EXPECT_EQ(pixel(*dc, 1, 3), 0x0000FFu);
        EXPECT_EQ(pixel(*dc, 2, 4), 0x0000FFu);
        EXPECT_EQ(pixel(*dc, 0, 0), 0xFFFFFFu) << "nothing outside the destination";
        EXPECT_EQ(pixel(*dc, 3, 5), 0xFFFFFFu);
    }
}

TEST(PainterDC, LinesCurvesAndPolygons)
{
    const auto dc = CPainterDC::CreateImageDC(60, 60, 96);
    const CPen pen{PS_SOLID, 3, kBlack};
    const CSelectObject<CPen> select(*dc, &pen);
    EXPECT_EQ(dc->MoveTo(5, 5).x, 0);
    ASSERT_TRUE(dc->LineTo(50, 5));
    EXPECT_EQ(pixel(*dc, 30, 5), 0x000000u);
    const SPoint curve[] = {{5, 50}, {20, 20}, {40, 20}, {55, 50}};
    ASSERT_TRUE(dc->PolyBezier(curve));
    EXPECT_EQ(pixel(*dc, 30, 28), 0x000000u) << "the curve's top";
    EXPECT_EQ(pixel(*dc, 30, 45), 0xFFFFFFu) << "not filled";
    EXPECT_FALSE(dc->PolyBezier(std::span<const SPoint>(curve, 3)));

    const CBrush red{kRed};
    const CSelectObject<CBrush> selectBrush(*dc, &red);
    const SPoint triangle[] = {{20, 52}, {40, 52}, {30, 59}};
    ASSERT_TRUE(dc->Polygon(triangle));
    EXPECT_EQ(pixel(*dc, 30, 55), 0xFF0000u);
}

// Lines lying near the clip, inside it or out, leave inside it what they
// leave without a clip, whatever the pen's width and the lines' direction,
// and nothing outside it: a line is only passed over where it cannot reach.
TEST(PainterDC, LinesNearTheClipDrawInsideItAsWithoutIt)
{
    const LRect clip{40, 40, 80, 80};
    struct Line {
        const char* name;
        SPoint from;
        SPoint to;
    };
    for (const int width : {0, 1, 2, 5, 9}) {
        for (int d = -2; d <= 12; ++d) {
            const Line lines[] = {
                {"above", {50, 40 - d}, {70, 40 - d}},
                {"right", {79 + d, 50}, {79 + d, 70}},
                {"ending left", {10, 60}, {40 - d, 60}},
                {"starting below", {60, 79 + d}, {60, 110}},
                {"diagonal", {10, 10}, {40 - d, 40 - d}},
            };
            for (const Line& line : lines) {
                const std::string name = std::string(line.name) + " width " +
                                         std::to_string(width) + " distance " + std::to_string(d);
                const auto draw = [&](bool clipped) {
                    const auto dc = CPainterDC::CreateImageDC(120, 120, 96);
                    if (clipped)
                        dc->IntersectClipRect(clip);
                    const CPen pen{PS_SOLID, width, kBlack};
                    const CSelectObject<CPen> select(*dc, &pen);
                    dc->MoveTo(line.from.x, line.from.y);
                    EXPECT_TRUE(dc->LineTo(line.to.x, line.to.y)) << name;
                    return dc->Image()->copy();
                };
                const QImage whole = draw(false);
                const QImage clipped = draw(true);
                int differing = 0;
                for (int y = 0; y < 120; ++y)
                    for (int x = 0; x < 120; ++x) {
                        const bool inside = x >= clip.left && x < clip.right && y >= clip.top &&
                                            y < clip.bottom;
                        const QRgb expected = inside ? whole.pixel(x, y) : qRgb(255, 255, 255);
                        differing += clipped.pixel(x, y) != expected ? 1 : 0;
                    }
                EXPECT_EQ(differing, 0) << name;
            }
        }
    }
}

// A text font's texts are shaped once and drawn from the glyphs they were
// shaped into: every text, in every font, at every size and on every
// resolution, must come out as the painter draws it from the text itself,
// the first time and each time after, in a fresh context too.
TEST(PainterDC, KeptShapesDrawTextsAsThePainterDoes)
{
    struct Face {
        const char* name;
        int em;
        bool bold;
        bool italic;
        bool underline;
    };
    const Face faces[] = {
        {"DejaVu Sans", 13, false, false, false},     {"DejaVu Sans", 40, true, false, false},
        {"Liberation Serif", 25, false, true, false}, {"Liberation Sans", 4, false, false, false},
        {"Liberation Sans", 7, true, true, false},    {"DejaVu Sans", 18, false, false, true},
    };
    // Kerned pairs, ligatures, accents and the euro of Windows-1252, a blank
    // at the end as lyrics have it, and texts only the painter places (a
    // tab, a soft hyphen).
    const char* const texts[] = {"la ",    "-", "AVATAR Wave", "\xe9t\xe9 \x80", "123",
                                 "fi ffl", "x", "a\tb",        "co\xADop",       ""};
    const COLORREF colours[] = {kBlack, RGB(20, 120, 200)};
    for (const int dpi : {96, 300}) {
        for (const Face& face : faces) {
            LogFont description;
            description.lfHeight = -face.em;
            description.lfWeight = face.bold ? FW_BOLD : 400;
            description.lfItalic = face.italic;
            description.lfUnderline = face.underline;
            description.lfFaceName = face.name;
            QFont qfont{QString::fromLatin1(face.name)};
            qfont.setHintingPreference(QFont::PreferNoHinting);
            qfont.setWeight(face.bold ? QFont::Bold : QFont::Normal);
            qfont.setItalic(face.italic);
            qfont.setUnderline(face.underline);
            qfont.setPixelSize(face.em);
            const qreal ascent = QFontMetricsF(qfont).ascent();
            for (const char* text : texts) {
                const std::string name = std::string(face.name) + " " + std::to_string(face.em) +
                                         (face.bold ? " bold" : "") +
                                         (face.italic ? " italic" : "") +
                                         (face.underline ? " underlined" : "") + " dpi " +
                                         std::to_string(dpi) + " \"" + text + "\"";
                QImage expected = CPainterDC::CreateImageDC(300, 80, dpi)->Image()->copy();
                {
                    QPainter painter(&expected);
                    painter.setFont(qfont);
                    for (std::size_t c = 0; c < std::size(colours); ++c) {
                        painter.setPen(QColor(GetRValue(colours[c]), GetGValue(colours[c]),
                                              GetBValue(colours[c])));
                        const QString unicode =
                            QString::fromLatin1(text).replace(QChar(0x80), QChar(0x20AC));
                        painter.drawText(QPointF(7, 3 + 40 * static_cast<int>(c) + ascent),
                                         unicode);
                    }
                }
                for (int round = 0; round < 2; ++round) {
                    const auto dc = CPainterDC::CreateImageDC(300, 80, dpi);
                    CFont font;
                    ASSERT_TRUE(font.CreateFontIndirect(description));
                    const CSelectObject<CFont> select(*dc, &font);
                    dc->SetBkMode(TRANSPARENT);
                    for (std::size_t c = 0; c < std::size(colours); ++c) {
                        dc->SetTextColor(colours[c]);
                        EXPECT_TRUE(dc->TextOut(7, 3 + 40 * static_cast<int>(c), text)) << name;
                    }
                    EXPECT_TRUE(*dc->Image() == expected) << name << " round " << round;
                }
            }
        }
    }
}

// What is realised of a font and measured in it is kept for every font made
// alike, in every context: each paint makes its fonts anew. A font made
// again must measure and draw as it did the first time, and fonts differing
// in any one property must not be taken for each other.
TEST(PainterDC, FontsMadeAgainMeasureAndDrawAsInAFreshContext)
{
    const auto describe = [](int height, int width, int weight, bool italic, bool underline) {
        LogFont font;
        font.lfHeight = height;
        font.lfWidth = width;
        font.lfWeight = weight;
        font.lfItalic = italic;
        font.lfUnderline = underline;
        font.lfFaceName = "DejaVu Sans";
        return font;
    };
    const LogFont fonts[] = {
        describe(-30, 0, 400, false, false), describe(-30, 0, FW_BOLD, false, false),
        describe(-30, 0, 400, true, false),  describe(-30, 0, 400, false, true),
        describe(-30, 30, 400, false, false), describe(-24, 0, 400, false, false),
        describe(30, 0, 400, false, false),
    };
    const char* const texts[] = {"Wide words", "ly", "-", "\xe9t\xe9"};

    struct Seen {
        std::vector<LSize> extents;
        platform::GlyphMetrics glyph;
        QImage image;
    };
    const auto look = [&](CPainterDC& dc, const LogFont& description) {
        CFont font;
        EXPECT_TRUE(font.CreateFontIndirect(description));
        const CSelectObject<CFont> select(dc, &font);
        dc.FillSolidRect({0, 0, 400, 60}, kWhite);
        Seen seen;
        for (const char* text : texts)
            seen.extents.push_back(dc.GetTextExtent(text));
        EXPECT_TRUE(dc.GetGlyphMetrics('g', seen.glyph));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_BASELINE | TA_CENTER);
        EXPECT_TRUE(dc.TextOut(200, 40, texts[0]));
        seen.image = dc.Image()->copy();
        return seen;
    };

    // One context measures every font twice over, the others in between.
    const auto shared = CPainterDC::CreateImageDC(400, 60, 96);
    for (int round = 0; round < 2; ++round) {
        for (const LogFont& description : fonts) {
            const Seen again = look(*shared, description);
            const auto fresh = CPainterDC::CreateImageDC(400, 60, 96);
            const Seen first = look(*fresh, description);
            const std::string name = "height " + std::to_string(description.lfHeight) + " width " +
                                     std::to_string(description.lfWidth) + " weight " +
                                     std::to_string(description.lfWeight) + " italic " +
                                     std::to_string(description.lfItalic) + " underline " +
                                     std::to_string(description.lfUnderline) + " round " +
                                     std::to_string(round);
            for (std::size_t i = 0; i < first.extents.size(); ++i) {
                EXPECT_EQ(again.extents[i].cx, first.extents[i].cx) << name << " text " << i;
                EXPECT_EQ(again.extents[i].cy, first.extents[i].cy) << name << " text " << i;
            }
            EXPECT_EQ(again.glyph.m_nBlackBoxX, first.glyph.m_nBlackBoxX) << name;
            EXPECT_EQ(again.glyph.m_nBlackBoxY, first.glyph.m_nBlackBoxY) << name;
            EXPECT_EQ(again.glyph.m_nOriginX, first.glyph.m_nOriginX) << name;
            EXPECT_EQ(again.glyph.m_nCellIncX, first.glyph.m_nCellIncX) << name;
            EXPECT_TRUE(again.image == first.image) << name;
        }
    }
}

// Music characters are prepared once for all contexts, at each size, and
// drawn through a coverage kept in each colour a window is painted in. Each
// size and colour, in an image and in a pixmap as a window is, must draw as
// it did first, whatever was drawn in between.
TEST(PainterDC, MusicCharactersDrawAsFirstAtEverySizeAndColour)
{
    struct Case {
        int height;
        COLORREF colour;
        bool pixmap;
    };
    const Case cases[] = {
        {-40, kBlack, false}, {-40, kRed, false}, {-64, kBlack, false}, {-64, kRed, false},
        {-40, kBlack, true},  {-40, kRed, true},  {-64, kBlack, true},  {-64, kRed, true},
    };
    // Note heads, a whole note and a quarter rest.
    const char* const text = "MODd";
    struct Seen {
        LSize extent;
        platform::GlyphMetrics glyph;
        QImage image;
    };
    const auto draw = [&](const Case& shown) {
        QPixmap pixmap(300, 100);
        Seen seen;
        {
            const std::unique_ptr<CPainterDC> dc = shown.pixmap
                                                       ? std::make_unique<CPainterDC>(pixmap)
                                                       : CPainterDC::CreateImageDC(300, 100, 96);
            CFont font;
            LogFont description;
            description.lfHeight = shown.height;
            description.lfFaceName = platform::MusicFontFaceName();
            EXPECT_TRUE(font.CreateFontIndirect(description));
            const CSelectObject<CFont> select(*dc, &font);
            dc->FillSolidRect({0, 0, 300, 100}, kWhite);
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextAlign(TA_BASELINE);
            dc->SetTextColor(shown.colour);
            seen.extent = dc->GetTextExtent(text);
            EXPECT_TRUE(dc->GetGlyphMetrics('M', seen.glyph));
            EXPECT_TRUE(dc->TextOut(10, 70, text));
            if (!shown.pixmap)
                seen.image = dc->Image()->copy();
        }
        // The pixmap is read once its painter has ended.
        if (shown.pixmap)
            seen.image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        return seen;
    };

    std::vector<Seen> first;
    for (const Case& shown : cases)
        first.push_back(draw(shown));
    for (std::size_t i = std::size(cases); i-- > 0;) {
        const Seen again = draw(cases[i]);
        const std::string name = "height " + std::to_string(cases[i].height) + " colour " +
                                 std::to_string(cases[i].colour) +
                                 (cases[i].pixmap ? " pixmap" : " image");
        EXPECT_EQ(again.extent.cx, first[i].extent.cx) << name;
        EXPECT_EQ(again.glyph.m_nBlackBoxX, first[i].glyph.m_nBlackBoxX) << name;
        EXPECT_EQ(again.glyph.m_nBlackBoxY, first[i].glyph.m_nBlackBoxY) << name;
        EXPECT_EQ(again.glyph.m_nCellIncX, first[i].glyph.m_nCellIncX) << name;
        EXPECT_EQ(countColour(again.image, cases[i].colour == kRed ? 0xFF0000 : 0x000000),
                  countColour(first[i].image, cases[i].colour == kRed ? 0xFF0000 : 0x000000))
            << name;
        EXPECT_TRUE(again.image == first[i].image) << name;
    }
    // A larger size is drawn larger, and each colour in its own colour.
    EXPECT_GT(first[2].extent.cx, first[0].extent.cx);
    EXPECT_EQ(countColour(first[1].image, 0x000000), 0);
    EXPECT_EQ(countColour(first[5].image, 0x000000), 0);
    EXPECT_GT(countColour(first[5].image, 0xFF0000), 0);
}

// A music character cut by a clip draws, inside the clip, exactly the pixels
// it draws uncut, and nothing outside: at every size and colour, the clip's
// edges anywhere across the characters, and the characters close to the
// image's edges, where no blending may reach past them.
TEST(PainterDC, MusicCharactersCutByAClipDrawAsUncutInsideIt)
{
    struct Cut {
        const char* name;
        LRect clip;
    };
    const Cut cuts[] = {
        {"left part", {0, 0, 37, 100}},  {"right part", {41, 0, 300, 100}},
        {"top part", {0, 0, 300, 53}},   {"band", {23, 47, 300, 61}},
        {"one column", {30, 0, 31, 100}}, {"whole", {0, 0, 300, 100}},
    };
    const int heights[] = {-40, -64, -80};
    const COLORREF colours[] = {kBlack, kRed, RGB(30, 140, 250)};
    // Note heads, a whole note and a quarter rest, from near the left edge
    // and to the right edge.
    const char* const text = "MODd";
    const auto musicFont = [](int height) {
        CFont font;
        LogFont description;
        description.lfHeight = height;
        description.lfFaceName = platform::MusicFontFaceName();
        EXPECT_TRUE(font.CreateFontIndirect(description));
        return font;
    };
    const auto draw = [&](int height, COLORREF colour, int x, const LRect* clip) {
        const auto dc = CPainterDC::CreateImageDC(300, 100, 96);
        const CFont font = musicFont(height);
        const CSelectObject<CFont> select(*dc, &font);
        // A background that varies, so that a pixel blended twice shows.
        for (int y = 0; y < 100; y += 4)
            dc->FillSolidRect({0, y, 300, y + 2}, RGB(250, 240 - y, 200));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextAlign(TA_BASELINE);
        dc->SetTextColor(colour);
        EXPECT_TRUE(clip != nullptr ? dc->ExtTextOut(x, 70, ETO_CLIPPED, clip, text)
                                    : dc->TextOut(x, 70, text));
        return dc->Image()->copy();
    };
    for (const int height : heights) {
        const auto measuring = CPainterDC::CreateImageDC(300, 100, 96);
        const CFont font = musicFont(height);
        const CSelectObject<CFont> select(*measuring, &font);
        // The last character's ink a few pixels past the image's right edge.
        const int toTheRight = 300 - measuring->GetTextExtent(text).cx + 3;
        for (const COLORREF colour : colours) {
            for (const int x : {3, 10, toTheRight}) {
                const QImage blank = draw(height, colour, 400, nullptr);
                const QImage uncut = draw(height, colour, x, nullptr);
                ASSERT_FALSE(uncut == blank);
                for (const Cut& cut : cuts) {
                    const QImage image = draw(height, colour, x, &cut.clip);
                    const QRect inside(cut.clip.left, cut.clip.top, cut.clip.Width(),
                                       cut.clip.Height());
                    int differ = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int px = 0; px < image.width(); ++px)
                            differ += image.pixel(px, y) !=
                                      (inside.contains(px, y) ? uncut : blank).pixel(px, y);
                    EXPECT_EQ(differ, 0) << "height " << height << " colour " << colour
                                         << " at " << x << ", " << cut.name;
                }
            }
        }
    }
}

// A face is drawn as the music font only while it bears the music font's
// name: renamed, the font made alike is a text font again.
TEST(PainterDC, AFaceIsTheMusicFontOnlyWhileItBearsItsName)
{
    const std::string music = platform::MusicFontFaceName();
    struct Restore {
        std::string face;
        ~Restore() { platform::SetMusicFontFaceName(face); }
    } const restore{music};
    const auto draw = [](const char* face) {
        const auto dc = CPainterDC::CreateImageDC(200, 80, 96);
        CFont font = textFont(-40, face);
        const CSelectObject<CFont> select(*dc, &font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextAlign(TA_BASELINE);
        EXPECT_TRUE(dc->TextOut(10, 60, "MM"));
        return dc->Image()->copy();
    };
    platform::SetMusicFontFaceName("Lirano03");
    const QImage named = draw("Lirano03");
    platform::SetMusicFontFaceName(music);
    const QImage renamed = draw("Lirano03");
    EXPECT_TRUE(draw(music.c_str()) == named);
    EXPECT_FALSE(renamed == named);
}
