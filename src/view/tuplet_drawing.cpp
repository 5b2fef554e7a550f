// The tuplet's number with its bracket in the document's style: none, a
// curve, a level bracket or a bracket along the beam.

#include "geometry/glyph_painter.h"
#include "geometry/integer_steps.h"
#include "geometry/staff_metrics.h"
#include "platform/text_font_sel.h"
#include "score_renderer.h"
#include "shape_handles.h"
#include "platform/vov_document_block.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"
#include "view/curve_drawing.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// DrawTuplet compares these values with the option word after masking alone, without a shift, so
// each must stay equal to its bits as they stand in that word.
enum TupletStyle { kTupletNone = 0, kTupletRound = 1, kTupletFlat = 2, kTupletBeamed = 4 };

// The glyph whose height is the room the number takes over its bracket.
constexpr int kNumberRoomGlyph = 78;
// The curved bracket's thickness in unscaled units.
constexpr int kRoundThickness = 6;
// View option: every tuplet shows both of its numbers.
constexpr std::uint16_t kViewTupletRatios = 0x1000;
// Tested in the record's byte 29; a clear bit puts the bracket above.
constexpr std::uint8_t kBracketBelow = 0x80;
// Tested in the record's byte 19; when it is set, the two computed end heights change places.
constexpr std::uint8_t kLeftEndLower = 0x20;

// Copies the two bytes instead of casting the pointer, because a record offset need not be aligned
// for a 16-bit read.
std::int16_t wordAt(const std::uint8_t* record, int at)
{
    std::int16_t v;
    std::memcpy(&v, record + at, 2);
    return v;
}

} // namespace

int CScoreRenderer::DrawTuplet(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const auto& object = *reinterpret_cast<const VovObject*>(record);
    const int style = g_VovDocBlock.OptionWord1() & kDocOpt1TupletStyleMask;
    const CTextFontSel font(*dc, 2, m->m_nZoomSpace, colour, TRANSPARENT);
    const CPen pen{PS_SOLID, 0, (object.m_bFlags & 1) != 0 ? kMarkedColour : colour};
    // Declared after the pen it refers to, so that it is destroyed before the pen is.
    const CSelectObject<CPen> selectedPen(*dc, &pen);

    LRect r = IsPartTag(object.m_szTag) ? LRect{}
                                        : LRect{object.m_rcBox.left, object.m_rcBox.top,
                                                object.m_rcBox.right, object.m_rcBox.bottom};
    m->ScaleRect(r);
    const int s = m->m_nZoomSpace;
    CGlyphPainter painter(m);
    const int h = painter.GlyphHeight(kNumberRoomGlyph, true);
    const int u = m->m_nZoomUnit;
    const bool above = (record[29] & kBracketBelow) == 0;
    const int sign = above ? 1 : -1;

    // With bytes 24 and 25 holding 3 and 2 this gives "3:2" when both numbers are wanted,
    // otherwise "3".
    const std::string number =
        (m_Options.m_wOptions & kViewTupletRatios) != 0 || object.IsCustomTuplet()
            ? std::to_string(record[24]) + ":" + std::to_string(record[25])
            : std::to_string(record[24]);
    const int w = dc->GetTextExtent(number).cx;
    // Worked out while r is still relative to the staff's origin, which is why the origin is added
    // here; after the Offset below it would count twice.
    const int numberX = m->m_nZoomOrgX + (r.left + r.right - w) / 2;

    // The flat style keeps r relative to the staff's origin and draws through the metrics' own
    // line calls; the other styles draw in device coordinates.
    if (style != kTupletFlat) {
        r.Offset(m->m_nZoomOrgX, m->m_nZoomOrgY);
        if (style == kTupletRound)
            r.Offset(0, above ? s : -s);
    }
    // a is the end height taken from the box's top and b the one from its bottom. Above the notes
    // with top 100, bottom 140, s 8 and h 10, a is 100 + 4 + 10 = 114 and b is 140 - 8 = 132.
    const int a = above ? r.top + s / 2 + h
                        : r.top + (style == kTupletRound || style == kTupletBeamed ? s : 0);
    const int b = above ? r.bottom - s : r.bottom - h - s / 2;
    const bool swapped = (record[19] & kLeftEndLower) != 0;
    int left = swapped ? b : a;
    int right = swapped ? a : b;
    const std::int16_t storedLeft = wordAt(record, 20);
    const std::int16_t storedRight = wordAt(record, 22);
    // One non-zero word is enough for both stored heights to replace the computed ones, so a zero
    // beside it counts as a height.
    const bool stored = storedLeft != 0 || storedRight != 0;
    if (stored) {
        left = m->ScaleY(storedLeft) + m->m_nZoomOrgY;
        right = m->ScaleY(storedRight) + m->m_nZoomOrgY;
    }
    const auto lineY = [&](int x) { return InterpolateLinear(r.left, left, r.right, right, x); };

    int numberY = 0;
    switch (style) {
    case kTupletRound: {
        // A slur-like curve over the notes, bending away from them.
        const int c =
            DrawCurveOverRect(*dc, {r.left, left, r.right, right}, !above, m->ScaleY(kRoundThickness));
        numberY = above ? c - s - h : c;
        break;
    }
    case kTupletFlat: {
        int y0 = above ? a : b;
        if (stored)
            y0 = above ? std::min(m->ScaleY(storedLeft), m->ScaleY(storedRight))
                       : std::max(m->ScaleY(storedLeft), m->ScaleY(storedRight));
        // The pen is one pixel wide, so u nested outlines make up the thickness, each a pixel
        // further in. With y0 100, s 8 and sign 1, the first runs from 108 up to 100 and the
        // second from 108 to 101.
        for (int i = 0; i < u; ++i) {
            m->DrawLine(*dc, r.left + i, y0 + sign * s, r.left + i, y0 + sign * i);
            m->LineTo(*dc, r.right - i, y0 + sign * i);
            m->LineTo(*dc, r.right - i, y0 + sign * s);
        }
        numberY = m->m_nZoomOrgY + y0 + (above ? -s - h : 0);
        break;
    }
    case kTupletBeamed:
        for (int i = 0; i < u; ++i) {
            dc->MoveTo(r.left + i, left + sign * s);
            dc->LineTo(r.left + i, left);
            dc->MoveTo(r.left, left + sign * i);
            dc->LineTo(r.right, right + sign * i);
            dc->MoveTo(r.right - i, right);
            dc->LineTo(r.right - i, right + sign * s);
        }
        // The number follows the slope: its height is taken from the line at numberX, its left
        // edge.
        numberY = lineY(numberX) + (above ? -s - h : 0);
        break;
    default:
        numberY = lineY(numberX) + (above ? -s : 0);
        break;
    }
    // The flat bracket is drawn at the single height y0, not at left and right, so it gets no
    // handles.
    if (style != kTupletFlat && m_Score.m_ShapeState.m_nState != 0) {
        DrawShapeHandle(*dc, r.left, left, colour);
        DrawShapeHandle(*dc, r.right, right, colour);
    }
    const unsigned previousAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->TextOut(numberX, numberY, number);
    dc->SetTextAlign(previousAlign);
    return 1;
}
