#include "chord_drawing.h"

#include "dialogs/chord_symbol.h"
#include "platform/font_face_name.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace
{

// Percent of the smaller cell side a dot takes, and its least diameter in
// device units.
constexpr int kDotPercent = 64;
constexpr int kMinDot = 4;
// The nut is one line per 64 units of grid height, at least one.
constexpr int kNutDivisor = 64;
// Size of the position label: 20 tenths of a point per unit of dot
// diameter, at least 8 points.
constexpr int kPositionTenthsPerDot = 20;
constexpr int kMinPositionTenths = 80;
// A barre on a fret, or one wider than this many units, bulges by a
// quarter of its width.
constexpr int kWideBarre = 96;
// Side of the square shown at a barre's start while it is being dragged.
constexpr int kBarreStartSquare = 6;
// Curves drawn for a barre arc: five when it is 4 units high or more.
constexpr int kTallArc = 4;
// The label alone is drawn this much larger (in halves).
constexpr int kLabelAloneHalves = 3;
// Distance of a cubic Bézier's control points from the corners of a
// quarter ellipse, in thousandths of the radius.
constexpr int kEllipseKappa = 552;
// Points of the outline a filled dot is drawn as.
constexpr int kDotOutlinePoints = 24;

struct DiagramShape {
    int strings;
    int lines;
};

DiagramShape shapeOf(const GuitarChord& chord)
{
    return {ChordStringCount(chord), ChordGridLines(chord)};
}

void line(CDC& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// The outline of an ellipse as four cubic Bézier curves.
void outlineEllipse(CDC& dc, const LRect& r)
{
    const int cx2 = r.left + r.right; // doubled centre
    const int cy2 = r.top + r.bottom;
    const int kx = ChordMulDiv(r.Width(), kEllipseKappa, 2000);
    const int ky = ChordMulDiv(r.Height(), kEllipseKappa, 2000);
    const int cx = cx2 / 2;
    const int cy = cy2 / 2;
    const std::array<SPoint, 13> points{{
        {r.right, cy},
        {r.right, cy + ky},
        {cx + kx, r.bottom},
        {cx, r.bottom},
        {cx - kx, r.bottom},
        {r.left, cy + ky},
        {r.left, cy},
        {r.left, cy - ky},
        {cx - kx, r.top},
        {cx, r.top},
        {cx + kx, r.top},
        {r.right, cy - ky},
        {r.right, cy},
    }};
    dc.PolyBezier(points);
}

// A filled ellipse: a polygon of points on it, outlined and filled with the
// selected pen and brush.
void fillEllipse(CDC& dc, const LRect& r)
{
    std::array<SPoint, kDotOutlinePoints> points{};
    // Unit circle points at 15-degree steps, in thousandths.
    static constexpr std::array<int, kDotOutlinePoints> kCos{
        1000, 966, 866, 707, 500, 259, 0, -259, -500, -707, -866, -966,
        -1000, -966, -866, -707, -500, -259, 0, 259, 500, 707, 866, 966};
    const int cx2 = r.left + r.right;
    const int cy2 = r.top + r.bottom;
    for (int i = 0; i < kDotOutlinePoints; ++i) {
        const int cosine = kCos[static_cast<std::size_t>(i)];
        const int sine = kCos[static_cast<std::size_t>((i + 18) % kDotOutlinePoints)];
        points[static_cast<std::size_t>(i)] = {
            (cx2 + ChordMulDiv(r.Width(), cosine, 1000)) / 2,
            (cy2 + ChordMulDiv(r.Height(), sine, 1000)) / 2};
    }
    dc.Polygon(points);
}

GuitarChord defaultDiagram()
{
    GuitarChord chord{};
    ResetDiagram(chord);
    return chord;
}

void drawGrid(CDC& dc, const ChordGridGeometry& g, const DiagramShape& shape)
{
    const LRect& r = g.m_rcGrid;
    const int nut = std::max(1, (r.bottom - r.top) / kNutDivisor);
    for (int y = r.top - nut; y <= r.top; ++y)
        line(dc, r.left, y, r.right, y);
    for (int fret = 0; fret < shape.lines; ++fret) {
        const int y = r.top + fret * g.m_nRow;
        line(dc, r.left, y, r.right, y);
    }
    for (int string = 0; string < shape.strings; ++string) {
        const int x = r.left + string * g.m_nColumn;
        line(dc, x, r.top, x, r.bottom);
    }
}

void drawMarks(CDC& dc, const GuitarChord& chord, const ChordGridGeometry& g,
               const DiagramShape& shape, int dot)
{
    const LRect& r = g.m_rcGrid;
    const int strings = std::min(shape.strings, 16);
    for (int string = 0; string < strings; ++string) {
        const std::uint16_t word = chord.m_awStrings[string];
        const int kind = word & kMarkKindMask;
        const int row = word & kMarkRowMask;
        if (kind == 0 || row >= shape.lines)
            continue;
        const int x = r.left + string * g.m_nColumn;
        LRect box{x - dot / 2, r.top + row * g.m_nRow - (dot + g.m_nRow) / 2, 0, 0};
        if (row == 0)
            box.top += g.m_nRow / 2 - dot;
        box.right = box.left + dot;
        box.bottom = box.top + dot;
        if (kind == kMarkDot && row > 0) {
            fillEllipse(dc, box);
        } else if (kind == kMarkDot) {
            outlineEllipse(dc, box);
        } else if (kind == kMarkCross) {
            line(dc, box.left + 1, box.top + 1, box.right, box.bottom);
            line(dc, box.right - 1, box.top + 1, box.left, box.bottom);
        }
    }
}

void drawBarres(CDC& dc, const GuitarChord& chord, const ChordGridGeometry& g,
                const DiagramShape& shape)
{
    const LRect& r = g.m_rcGrid;
    const int strings = std::min(shape.strings, 16);
    for (int string = 0; string < strings; ++string) {
        const std::uint16_t word = chord.m_awStrings[string];
        const int row = (word >> kBarreRowShift) & 0x0f;
        if ((word & kMarkBarre) == 0 || row >= shape.lines)
            continue;
        const int yb = r.top + row * g.m_nRow - g.m_nRow / 2;
        const int x1 = r.left + string * g.m_nColumn;
        const int end = (word >> kBarreEndShift) & 0x0f;
        if (end == 0) {
            dc.FillSolidRect({x1 - kBarreStartSquare / 2, yb - kBarreStartSquare / 2,
                              x1 + kBarreStartSquare / 2, yb + kBarreStartSquare / 2},
                             RGB(0, 0, 0));
            continue;
        }
        const int x2 = r.left + std::min(end, shape.strings - 1) * g.m_nColumn;
        int height = g.m_nRow / 2;
        if (row > 0 || x2 - x1 > kWideBarre)
            height = std::max(height, (x2 - x1) / 4);
        DrawBarreArc(dc, {x1, yb - height, x2, yb});
    }
}

void drawPosition(CDC& dc, const GuitarChord& chord, const ChordGridGeometry& g, int dot,
                  COLORREF colour)
{
    const int position = chord.m_bPosition & kPositionMask;
    if (position <= 1)
        return;
    const CChordTextFont font(dc, std::max(kPositionTenthsPerDot * dot, kMinPositionTenths),
                              kChordPositionFace, TA_LEFT | TA_BASELINE, colour);
    if (!font.IsCreated())
        return;
    const std::string text = std::to_string(position) + "fr.";
    platform::GlyphMetrics metrics;
    if (!dc.GetGlyphMetrics(static_cast<unsigned char>(text[0]), metrics))
        return;
    dc.TextOut(g.m_rcGrid.right + 2 * dot / 3, g.m_rcGrid.top + metrics.m_nOriginY, text);
}

} // namespace

CChordTextFont::CChordTextFont(CDC& dc, int tenthsOfPoint, std::string_view face, unsigned align,
                               COLORREF colour)
    : m_dc(dc)
{
    MakeFontFaceName(m_Font, std::abs(tenthsOfPoint), face, dc);
    m_pPrevious = m_Font.IsCreated() ? dc.SelectObject(&m_Font) : nullptr;
    m_nBkMode = dc.SetBkMode(TRANSPARENT);
    m_crText = dc.SetTextColor(colour);
    m_nAlign = dc.SetTextAlign(align);
}

CChordTextFont::~CChordTextFont()
{
    m_dc.SetTextAlign(m_nAlign);
    m_dc.SetTextColor(m_crText);
    m_dc.SetBkMode(m_nBkMode);
    if (m_pPrevious != nullptr)
        m_dc.SelectObject(m_pPrevious);
}

int ChordDotDiameter(const ChordGridGeometry& grid)
{
    return std::max(kMinDot, ChordMulDiv(kDotPercent, std::min(grid.m_nColumn, grid.m_nRow), 100));
}

bool DrawChordDiagram(CDC& dc, const GuitarChord& chord, LRect& rect, COLORREF gridColour,
                      COLORREF markColour)
{
    const GuitarChord* drawn = &chord;
    DiagramShape shape = shapeOf(chord);
    std::optional<ChordGridGeometry> grid = ComputeChordGrid(rect, shape.strings, shape.lines);
    // A record without a grid of its own shows the empty default one.
    static const GuitarChord kDefault = defaultDiagram();
    if (!grid) {
        drawn = &kDefault;
        shape = shapeOf(kDefault);
        grid = ComputeChordGrid(rect, shape.strings, shape.lines);
        if (!grid)
            return false;
    }
    rect = grid->m_rcGrid;
    {
        const CPen pen{PS_SOLID, 0, gridColour};
        const CSelectObject<CPen> selected(dc, &pen);
        drawGrid(dc, *grid, shape);
    }
    const int dot = ChordDotDiameter(*grid);
    {
        const CPen pen{PS_SOLID, 0, markColour};
        const CBrush brush{markColour};
        const CSelectObject<CPen> selectedPen(dc, &pen);
        const CSelectObject<CBrush> selectedBrush(dc, &brush);
        drawMarks(dc, *drawn, *grid, shape, dot);
        drawBarres(dc, *drawn, *grid, shape);
    }
    drawPosition(dc, *drawn, *grid, dot, gridColour);
    return true;
}

bool DrawChordLabel(CDC& dc, const GuitarChord& chord, int flags, const LRect& rect,
                    int tenthsOfPoint, COLORREF colour, const ChordTextStyle& style)
{
    const std::string label = ComposeLabel(chord, flags);
    if (label.empty() || tenthsOfPoint == 0)
        return false;
    std::string face = style.m_Font.lfFaceName;
    if (style.m_Font.lfItalic)
        face += " Italic";
    if (style.m_Font.lfWeight == FW_BOLD)
        face += " Bold";
    COLORREF ink = colour == kChordSelectionColour || colour == kChordGreyColour ? colour
                                                                                  : style.m_crColour;
    if (style.m_bMonochrome)
        ink = RGB(0, 0, 0);
    const CChordTextFont font(dc, tenthsOfPoint, face, TA_CENTER | TA_BOTTOM, ink);
    if (!font.IsCreated())
        return false;
    return dc.TextOut((rect.left + rect.right) / 2, rect.bottom, label);
}

bool DrawChordSymbol(CDC& dc, const GuitarChord& chord, int flags, int scale, const LRect& box,
                     COLORREF colour, const ChordTextStyle& style)
{
    LRect scaled = box;
    ScaleChordBox(scaled, scale);
    const int e = (scaled.bottom - scaled.top) / 8;
    const int base = style.m_Font.lfHeight * e;
    const LRect below{scaled.left, scaled.top + 2 * e, scaled.right, scaled.bottom};
    if (flags & kChordShowDiagram) {
        LRect grid = below;
        const bool diagram = DrawChordDiagram(dc, chord, grid, colour, colour);
        if ((flags & kChordShowLabel) == 0)
            return diagram;
        const LRect label{grid.left, grid.top - e - grid.Height(), grid.right, grid.top - e};
        return DrawChordLabel(dc, chord, flags, label, base, colour, style);
    }
    if (flags & kChordShowLabel)
        return DrawChordLabel(dc, chord, flags, below, base * kLabelAloneHalves / 2, colour, style);
    return false;
}

void DrawBarreArc(CDC& dc, const LRect& rect)
{
    const int third = (rect.right - rect.left) / 3;
    SPoint c1{rect.left + third, rect.top};
    SPoint c2{rect.right - third, rect.top};
    const int curves = rect.bottom - rect.top >= kTallArc ? 5 : 3;
    for (int i = 0; i < curves; ++i) {
        const std::array<SPoint, 4> points{
            {{rect.left, rect.bottom}, c1, c2, {rect.right, rect.bottom}}};
        dc.PolyBezier(points);
        c1 = {c1.x + 1, c1.y - 1};
        c2 = {c2.x - 1, c2.y - 1};
    }
}
