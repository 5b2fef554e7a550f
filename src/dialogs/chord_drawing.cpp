#include "chord_drawing.h"

#include "dialogs/chord_symbol.h"
#include "platform/font_face_name.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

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

// A filled circle as the runs of pixels of its rows, added to `runs`.
void addDiscRuns(std::vector<LRect>& runs, const LRect& r)
{
    const int d = r.Width();
    const int cx2 = r.left + r.right; // doubled centre
    for (int row = 0; row < d; ++row) {
        // The half width at the row's middle, in doubled units.
        const int dy2 = 2 * row + 1 - d;
        const int half2 =
            static_cast<int>(std::lround(std::sqrt(double(d) * d - double(dy2) * dy2)));
        const int left = (cx2 - half2 + 1) / 2;
        const int right = (cx2 + half2 + 1) / 2;
        if (right > left)
            runs.push_back({left, r.top + row, right, r.top + row + 1});
    }
}

GuitarChord defaultDiagram()
{
    GuitarChord chord{};
    ResetDiagram(chord);
    return chord;
}

// The nut, fret and string lines, one pixel wide, filled as the runs of
// pixels they take in one call.
void drawGrid(CDC& dc, const ChordGridGeometry& g, const DiagramShape& shape, COLORREF colour)
{
    const LRect& r = g.m_rcGrid;
    const int nut = std::max(1, (r.bottom - r.top) / kNutDivisor);
    std::vector<LRect> lines;
    lines.reserve(static_cast<std::size_t>(shape.lines + shape.strings + 1));
    lines.push_back({r.left, r.top - nut, r.right + 1, r.top + 1});
    for (int fret = 1; fret < shape.lines; ++fret) {
        const int y = r.top + fret * g.m_nRow;
        lines.push_back({r.left, y, r.right + 1, y + 1});
    }
    for (int string = 0; string < shape.strings; ++string) {
        const int x = r.left + string * g.m_nColumn;
        lines.push_back({x, r.top, x + 1, r.bottom + 1});
    }
    dc.FillSolidRects(lines, colour);
}

void drawMarks(CDC& dc, const GuitarChord& chord, const ChordGridGeometry& g,
               const DiagramShape& shape, int dot, COLORREF colour)
{
    const LRect& r = g.m_rcGrid;
    std::vector<LRect> discs;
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
            addDiscRuns(discs, box);
        } else if (kind == kMarkDot) {
            outlineEllipse(dc, box);
        } else if (kind == kMarkCross) {
            line(dc, box.left + 1, box.top + 1, box.right, box.bottom);
            line(dc, box.right - 1, box.top + 1, box.left, box.bottom);
        }
    }
    dc.FillSolidRects(discs, colour);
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

// The fonts made so far, by face, size and resolution: a page draws many
// symbols in the same few fonts, and a device context keeps what it made
// of a font it has seen, so giving it the same font again spares making
// it anew. Only descriptions are kept; the cache is emptied when full.
constexpr std::size_t kCachedFonts = 32;

const CFont* cachedFont(int tenthsOfPoint, std::string_view face, const CDC& dc)
{
    using Key = std::tuple<std::string, int, int>;
    static std::map<Key, CFont> fonts;
    Key key{std::string(face), tenthsOfPoint, PointSizeDpi(dc)};
    if (const auto found = fonts.find(key); found != fonts.end())
        return &found->second;
    CFont font;
    if (!MakeFontFaceName(font, tenthsOfPoint, face, dc))
        return nullptr;
    if (fonts.size() >= kCachedFonts)
        fonts.clear();
    return &fonts.emplace(std::move(key), font).first->second;
}

} // namespace

CChordTextFont::CChordTextFont(CDC& dc, int tenthsOfPoint, std::string_view face, unsigned align,
                               COLORREF colour)
    : m_dc(dc), m_pFont(cachedFont(std::abs(tenthsOfPoint), face, dc))
{
    m_pPrevious = m_pFont != nullptr ? dc.SelectObject(m_pFont) : nullptr;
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
    drawGrid(dc, *grid, shape, gridColour);
    const int dot = ChordDotDiameter(*grid);
    {
        const CPen pen{PS_SOLID, 0, markColour};
        const CSelectObject<CPen> selectedPen(dc, &pen);
        drawMarks(dc, *drawn, *grid, shape, dot, markColour);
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
    COLORREF ink =
        colour == kChordSelectionColour || colour == kChordGreyColour ? colour : style.m_crColour;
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
    // The curves in one stroke, every other one drawn back from the right
    // end: each starts where the one before ended.
    std::vector<SPoint> points{{rect.left, rect.bottom}};
    for (int i = 0; i < curves; ++i) {
        const bool back = i % 2 == 1;
        points.push_back(back ? c2 : c1);
        points.push_back(back ? c1 : c2);
        points.push_back(back ? SPoint{rect.left, rect.bottom} : SPoint{rect.right, rect.bottom});
        c1 = {c1.x + 1, c1.y - 1};
        c2 = {c2.x - 1, c2.y - 1};
    }
    dc.PolyBezier(points);
}
