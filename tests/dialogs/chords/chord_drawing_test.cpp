// The chord symbol drawn into an image, checked against the grid numbers
// ComputeChordGrid gives: where the dots, open strings and position label
// land, how the label grows when it stands alone, and how the scale shrinks
// the symbol.

#include "dialogs/chord_drawing.h"
#include "dialogs/chord_symbol.h"
#include "platform/painter_dc.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace
{

constexpr int kSide = 400;
constexpr COLORREF kGrid = RGB(0, 0, 160);
constexpr COLORREF kMark = RGB(128, 0, 0);

QRgb rgbOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

struct Drawing {
    std::unique_ptr<CPainterDC> dc = CPainterDC::CreateImageDC(kSide, kSide, 96);
    const QImage& image() const { return *dc->Image(); }
    bool white(int x, int y) const { return image().pixel(x, y) == qRgb(255, 255, 255); }
    // The box around every pixel that is not white in the area; empty when
    // there is none.
    LRect ink(const LRect& area = {0, 0, kSide, kSide}) const
    {
        LRect box{kSide, kSide, -1, -1};
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, kSide); ++y)
            for (int x = std::max(area.left, 0); x < std::min(area.right, kSide); ++x)
                if (!white(x, y)) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box.right < 0 ? LRect{} : box;
    }
};

// C major in open position: x32010.
GuitarChord openC()
{
    GuitarChord c{};
    ResetToDefaultChord(c);
    SetStringMark(c, 0, 0, kMarkCross);
    SetStringMark(c, 1, 3, kMarkDot);
    SetStringMark(c, 2, 2, kMarkDot);
    SetStringMark(c, 3, 0, kMarkDot);
    SetStringMark(c, 4, 1, kMarkDot);
    SetStringMark(c, 5, 0, kMarkDot);
    return c;
}

TEST(ChordDrawing, DotsSitAtTheComputedCentresAndOpenStringsAreHollow)
{
    Drawing d;
    const LRect area{20, 20, 320, 320};
    LRect rect = area;
    ASSERT_TRUE(DrawChordDiagram(*d.dc, openC(), rect, kGrid, kMark));
    const auto grid = ComputeChordGrid(area, 6, 5);
    ASSERT_TRUE(grid);
    EXPECT_EQ(rect.left, grid->m_rcGrid.left);
    EXPECT_EQ(rect.top, grid->m_rcGrid.top);
    const int col = grid->m_nColumn;
    const int row = grid->m_nRow;
    const int dot = ChordDotDiameter(*grid);
    const auto x = [&](int string) { return grid->m_rcGrid.left + string * col; };
    const auto middleOf = [&](int r) { return grid->m_rcGrid.top + r * row - row / 2; };
    // Fretted dots: filled in the mark colour around their centres.
    for (auto [string, r] : {std::pair{1, 3}, {2, 2}, {4, 1}}) {
        EXPECT_EQ(d.image().pixel(x(string) + dot / 4, middleOf(r)), rgbOf(kMark)) << string;
        EXPECT_EQ(d.image().pixel(x(string) - dot / 4, middleOf(r) + dot / 4), rgbOf(kMark));
    }
    // Open strings: a ring just above the nut, white inside.
    const int openTop = grid->m_rcGrid.top - (dot + row) / 2 + row / 2 - dot;
    for (int string : {3, 5}) {
        EXPECT_TRUE(d.white(x(string), openTop + dot / 2)) << string;
        const LRect ring =
            d.ink({x(string) - dot, openTop - 2, x(string) + dot, openTop + dot / 2});
        EXPECT_FALSE(ring.IsEmpty()) << string;
    }
    // A muted string: the cross's lines meet at its centre.
    EXPECT_EQ(d.image().pixel(x(0), openTop + dot / 2), rgbOf(kMark));
    // Nothing to the right of the grid and the last open string's ring in
    // open position.
    EXPECT_TRUE(d.ink({grid->m_rcGrid.right + dot, 0, kSide, kSide}).IsEmpty());
}

TEST(ChordDrawing, PositionLabelOnlyAboveTheOpenPosition)
{
    for (int position : {1, 5}) {
        Drawing d;
        GuitarChord c = openC();
        c.m_bPosition = static_cast<std::uint8_t>(position);
        const LRect area{20, 20, 320, 320};
        LRect rect = area;
        ASSERT_TRUE(DrawChordDiagram(*d.dc, c, rect, kGrid, kMark));
        const auto grid = ComputeChordGrid(area, 6, 5);
        const int dot = ChordDotDiameter(*grid);
        const LRect label = d.ink({rect.right + dot, 0, kSide, kSide});
        if (position == 1) {
            EXPECT_TRUE(label.IsEmpty());
            continue;
        }
        ASSERT_FALSE(label.IsEmpty());
        // Its top is level with the nut, within the glyph's rounding.
        EXPECT_NEAR(label.top, rect.top, 2);
        EXPECT_GE(label.left, rect.right + 2 * dot / 3);
    }
}

TEST(ChordDrawing, GridZeroAndOneStringDrawTheDefaultGrid)
{
    Drawing plain;
    GuitarChord empty{};
    ResetDiagram(empty);
    LRect rect{20, 20, 320, 320};
    ASSERT_TRUE(DrawChordDiagram(*plain.dc, empty, rect, kGrid, kMark));
    for (std::uint8_t grid : {std::uint8_t{0}, std::uint8_t{0x15}}) {
        Drawing d;
        GuitarChord c{};
        c.m_bGrid = grid;
        LRect r{20, 20, 320, 320};
        ASSERT_TRUE(DrawChordDiagram(*d.dc, c, r, kGrid, kMark));
        EXPECT_EQ(d.image(), plain.image()) << int{grid};
    }
    Drawing tiny;
    LRect small{0, 0, 3, 3};
    EXPECT_FALSE(DrawChordDiagram(*tiny.dc, empty, small, kGrid, kMark));
    EXPECT_TRUE(tiny.ink().IsEmpty());
}

TEST(ChordDrawing, LabelAloneIsHalfAsLargeAgain)
{
    GuitarChord c{};
    ResetToDefaultChord(c);
    const LRect box{50, 50, 350, 350};
    Drawing both;
    ASSERT_TRUE(DrawChordSymbol(*both.dc, c, kChordDefaultFlags, 100, box, 0, {}));
    LRect grid = {box.left, box.top + 2 * (box.Height() / 8), box.right, box.bottom};
    ASSERT_TRUE(ComputeChordGrid(grid, 6, 5));
    const auto computed = *ComputeChordGrid(grid, 6, 5);
    const int labelHeight = both.ink({0, 0, kSide, computed.m_rcGrid.top - 4}).Height();
    Drawing alone;
    ASSERT_TRUE(DrawChordSymbol(*alone.dc, c, kChordShowLabel, 100, box, 0, {}));
    const int aloneHeight = alone.ink().Height();
    ASSERT_GT(labelHeight, 0);
    EXPECT_NEAR(static_cast<double>(aloneHeight) / labelHeight, 1.5, 0.15);
    Drawing none;
    EXPECT_FALSE(DrawChordSymbol(*none.dc, c, 0, 100, box, 0, {}));
    EXPECT_TRUE(none.ink().IsEmpty());
}

TEST(ChordDrawing, ScaleShrinksTowardsTheBottomLeft)
{
    const LRect box{40, 40, 360, 360};
    Drawing half;
    ASSERT_TRUE(DrawChordSymbol(*half.dc, openC(), kChordDefaultFlags, 50, box, 0, {}));
    const LRect ink = half.ink();
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.left + box.Width() / 2 + 1);
    EXPECT_GE(ink.top, box.bottom - box.Height() / 2 - 1);
    EXPECT_LE(ink.bottom, box.bottom + 1);
}

// A barre over the nut between neighbours bulges half a row; one wider than
// 96 units, or on a fret, a quarter of its width. The arc's top lies
// between half and the whole of that height above its ends.
TEST(ChordDrawing, BarreArcsBulgeByRowOrByWidth)
{
    struct Case {
        LRect area;
        int first;
        int last;
        int row;
        bool byWidth;
    } cases[] = {
        {{20, 20, 120, 120}, 4, 5, 0, false},
        {{20, 20, 380, 380}, 0, 5, 0, true},
        {{20, 20, 380, 140}, 0, 1, 1, true},
        {{20, 20, 380, 140}, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        Drawing d;
        GuitarChord chord{};
        ResetDiagram(chord);
        chord.m_awStrings[c.first] = static_cast<std::uint16_t>(
            kMarkBarre | c.row << kBarreRowShift | c.last << kBarreEndShift);
        LRect rect = c.area;
        ASSERT_TRUE(DrawChordDiagram(*d.dc, chord, rect, kGrid, kMark));
        const auto grid = *ComputeChordGrid(c.area, 6, 5);
        const int x1 = grid.m_rcGrid.left + c.first * grid.m_nColumn;
        const int x2 = grid.m_rcGrid.left + c.last * grid.m_nColumn;
        const int yb = grid.m_rcGrid.top + c.row * grid.m_nRow - grid.m_nRow / 2;
        const int height = c.byWidth ? std::max(grid.m_nRow / 2, (x2 - x1) / 4) : grid.m_nRow / 2;
        ASSERT_EQ(c.byWidth, height > grid.m_nRow / 2) << "case not telling";
        // The arc's own ink between its ends: the mark colour, red, shaded
        // towards white at its edges; the grid is blue.
        int top = kSide;
        for (int y = 0; y < kSide; ++y)
            for (int x = x1 + 1; x < x2; ++x) {
                const QRgb pixel = d.image().pixel(x, y);
                if (pixel != qRgb(255, 255, 255) && qRed(pixel) > qBlue(pixel) + 32)
                    top = std::min(top, y);
            }
        EXPECT_LE(top, yb - height / 2) << c.first << "-" << c.last;
        EXPECT_GE(top, yb - height - 5) << c.first << "-" << c.last;
    }
}

TEST(ChordDrawing, LabelColourFollowsTheStyleExceptSelectionAndGrey)
{
    GuitarChord c = openC();
    ChordTextStyle style;
    style.m_crColour = RGB(0, 128, 0);
    struct Case {
        COLORREF given;
        bool monochrome;
        COLORREF shown;
    } cases[] = {
        {RGB(255, 0, 0), false, RGB(0, 128, 0)},
        {kChordSelectionColour, false, kChordSelectionColour},
        {kChordGreyColour, false, kChordGreyColour},
        {RGB(255, 0, 0), true, RGB(0, 0, 0)},
    };
    for (const Case& k : cases) {
        Drawing d;
        style.m_bMonochrome = k.monochrome;
        ASSERT_TRUE(DrawChordLabel(*d.dc, c, 0, {0, 0, kSide, 300}, 400, k.given, style));
        bool found = false;
        for (int y = 0; y < kSide && !found; ++y)
            for (int x = 0; x < kSide && !found; ++x)
                found = d.image().pixel(x, y) == rgbOf(k.shown);
        EXPECT_TRUE(found) << std::hex << k.given;
    }
    Drawing empty;
    GuitarChord blank{};
    blank.m_bRoot = 8; // a code past B shows nothing
    EXPECT_FALSE(DrawChordLabel(empty.dc.operator*(), blank, 0, {0, 0, 100, 100}, 400, 0, style));
}

} // namespace
