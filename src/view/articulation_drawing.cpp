// The articulations and ornaments of one stem, stacked outward from its
// notes above and below.

#include "geometry/glyph_painter.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "score_renderer.h"
#include "store/records/record_view.h"
#include "store/vov_object.h"

#include <algorithm>

namespace
{

// Side values as sideOf returns them; 0 and 1 draw nothing.
constexpr int kAbove = 2; // a two-bit field of 10
constexpr int kBelow = 3; // 11
constexpr std::uint8_t kStemHeadsRight = 0x08;
constexpr std::uint8_t kStemFirstBit = 0x01;
constexpr std::uint8_t kStemDownSide = 0x04;
// The stroke count is added to this, so one stroke draws glyph 74.
constexpr int kTremoloBase = 73;
constexpr int kUpBow = 122;
constexpr int kDownBow = 121;

// Where a mark keeps its two-bit side in the stem record, and its glyph for each side. kStaccato,
// for one, reads bits 7-6 of byte 21.
struct TwoBitMark {
    int m_nByte;
    int m_nShift;
    int m_nAbove;
    int m_nBelow;
};

constexpr TwoBitMark kStaccato{21, 6, 52, 52};
constexpr TwoBitMark kTenuto{21, 4, 53, 53};
constexpr TwoBitMark kAccent{21, 2, 56, 56};
constexpr TwoBitMark kSoftAccent{21, 0, 54, 55};
constexpr TwoBitMark kFermata{25, 0, 68, 69};
// Ornaments take their whole byte: bits 7-6 the side, bits 1-3 an
// accidental.
constexpr TwoBitMark kMordent{22, 6, 57, 57};
constexpr TwoBitMark kInvertedMordent{23, 6, 58, 58};
constexpr TwoBitMark kTurn{24, 6, 120, 120};

int sideOf(const std::uint8_t* stem, const TwoBitMark& mark)
{
    // The shift binds before the mask: a byte of 0xB0 with shift 4 gives 0x0B, then 3, which is
    // kBelow.
    return stem[mark.m_nByte] >> mark.m_nShift & 3;
}

} // namespace

// Tests bits 1 to 3 from the lowest, so the lowest set bit wins; 0 means the ornament has no
// accidental.
int ArticulationAccidental(int byte)
{
    if (byte & 0x02)
        return 95;
    if (byte & 0x04)
        return 97;
    if (byte & 0x08)
        return 99;
    return 0;
}

void CScoreRenderer::DrawArticulations(CDC* dc, const VovObject* stem, int columnX,
                                       CStaffMetrics* m, int dx, int dy)
{
    // The marks are read by byte index, up to byte 25, so a shorter record is left undrawn.
    if (dc == nullptr || stem == nullptr || m == nullptr || stem->m_bSize < 27)
        return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stem);
    const SRect& box = stem->m_rcBox;
    const int d = m->m_nZoomSpace;
    const auto scaledX = [m](int x) { return m->HasZoom() ? m->m_pRatio->Scale(x) : x; };
    const std::uint8_t shape = StemView(bytes).m_bShape;
    // With both bits set, e lies midway between the column and the box's left edge, otherwise at
    // the box's centre. columnX is used unscaled beside scaled values, so it must arrive already
    // zoomed.
    int e = (shape & (kStemHeadsRight | kStemFirstBit)) == (kStemHeadsRight | kStemFirstBit)
                ? (columnX + scaledX(box.left)) / 2
                : scaledX((box.left + box.right) / 2);
    e += dx;
    columnX += dx;
    const bool downSide = (shape & kStemDownSide) != 0;
    // The side the stem is on takes the column's x, the other side takes e.
    const int aboveX = downSide ? e : columnX;
    const int belowX = downSide ? columnX : e;
    // h and l are the next free heights above and below, starting one space outside the box. The
    // lambdas share them, and each mark placed moves its side outward.
    int h = m->ScaleY(box.top) + dy - d;
    int l = m->ScaleY(box.bottom) + dy + d;
    // Pushes both heights at least one space outside the staff; min and max keep a height that is
    // already further out.
    const auto limit = [&] {
        h = std::min(h, dy - d);
        l = std::max(l, dy + d + m->m_nZoomHeight);
    };
    CGlyphPainter painter(m);
    // Places the mark at its side's next place; `steps` spaces are taken.
    const auto place = [&](int side, int glyph, int x, int steps) {
        if (side == kAbove) {
            painter.DrawGlyphCentred(*dc, x, h, glyph);
            h -= d * steps;
        } else {
            painter.DrawGlyphCentred(*dc, x, l, glyph);
            l += d * steps;
        }
    };
    const auto twoBit = [&](const TwoBitMark& mark, int aboveAt, int belowAt) {
        const int side = sideOf(bytes, mark);
        if (side == kAbove)
            place(side, mark.m_nAbove, aboveAt, 1);
        else if (side == kBelow)
            place(side, mark.m_nBelow, belowAt, 1);
    };
    // An accidental takes a second place beyond its ornament: with h = 100 and d = 8 the ornament
    // goes at 100, the accidental at 92, and the next mark at 84.
    const auto ornament = [&](const TwoBitMark& mark, bool limited) {
        const int side = sideOf(bytes, mark);
        if (side != kAbove && side != kBelow)
            return;
        if (limited)
            limit();
        const int x = side == kAbove ? aboveX : belowX;
        const int accidental = ArticulationAccidental(bytes[mark.m_nByte]);
        if (accidental == 0) {
            place(side, mark.m_nAbove, x, 1);
            return;
        }
        const int y = side == kAbove ? h : l;
        painter.DrawGlyphCentred(*dc, x, y, mark.m_nAbove);
        painter.DrawGlyphCentred(*dc, x, side == kAbove ? y - d : y + d, accidental);
        (side == kAbove ? h : l) += side == kAbove ? -2 * d : 2 * d;
    };

    // The calls run from the notes outward, so their order is the stacking order. Staccato and
    // tenuto come before limit() and may therefore stand inside the staff.
    twoBit(kStaccato, aboveX, belowX);
    twoBit(kTenuto, aboveX, belowX);
    limit();
    twoBit(kAccent, aboveX, belowX);
    twoBit(kSoftAccent, aboveX, belowX);
    if (const int side = sideOf(bytes, kFermata); side == kAbove || side == kBelow) {
        limit();
        const bool bySide = shape != 0 && StemView(bytes).m_bValue > 2;
        const int x = bySide ? (side == kAbove ? aboveX : belowX) : e;
        place(side, side == kAbove ? kFermata.m_nAbove : kFermata.m_nBelow, x, 1);
    }
    ornament(kMordent, true);
    ornament(kInvertedMordent, true);
    // No limit() is needed here: it has already run above, and h and l only move outward.
    ornament(kTurn, false);
    // The tremolo takes no place in the stack. It is set on the column, a third of a space inside
    // the box's bottom or top edge.
    if (const int strokes = StemView(bytes).m_bTremolo & 7; strokes != 0) {
        const int glyph = kTremoloBase + strokes;
        const LSize size = painter.GetGlyphExtent(*dc, glyph);
        const int y = downSide ? m->ScaleY(box.bottom) + dy - d / 3 - size.cy
                               : m->ScaleY(box.top) + dy + d / 3;
        painter.DrawGlyph(*dc, columnX - size.cx / 2, y, glyph, nullptr);
    }
    // Bowings go above whatever the stem's side; when both bits are set, the down bow lands one
    // space over the up bow.
    if (StemView(bytes).m_bFermataBowing & 0x40) {
        painter.DrawGlyphCentred(*dc, aboveX, h, kUpBow);
        h -= d;
    }
    if (StemView(bytes).m_bFermataBowing & 0x80)
        painter.DrawGlyphCentred(*dc, aboveX, h, kDownBow);
}
