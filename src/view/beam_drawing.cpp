/*
 * Draws a beam group by walking its stems once along a beam line worked out beforehand. Each stem
 * is drawn as it is met, while the beam levels stay open in an array: further stems stretch them,
 * and they are painted when the beam count drops or the group ends. DrawBeamLevel paints an open
 * level as a parallelogram, filled in the device context's text colour and outlined in its
 * selected pen, so DrawBeamGroup sets both first and puts the text colour back on each way out.
 */
#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/integer_steps.h"
#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "layout/beam_lines.h"
#include "store/cursor_stream.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/stem_walks.h"
#include "view/notation_drawing.h"
#include "view/record_frame.h"
#include "view/score_renderer.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{

constexpr int kGraceHeadGlyph = 88;
constexpr int kHeadGlyph = 13;
// Byte 31 of a group's stems: the beam comes from the previous system, or
// goes on into the next.
constexpr std::uint8_t kBeamFromPreviousSystem = 0xF0;
constexpr std::uint8_t kBeamIntoNextSystem = 0x0F;
// A level record per possible beam.
constexpr int kLevels = 16;
// The squares that mark a beam line's ends while shapes are edited.
constexpr int kHandle = 6;

// A line of no width has no slope to interpolate and would divide by zero, so its top is taken.
int LineYAt(const LRect& line, int x)
{
    return line.right == line.left ? line.top
                                   : InterpolateLinear(line.left, line.top, line.right, line.bottom, x);
}

// The x range of one beam level not painted yet. fromFirst marks a level opened at the group's
// first stem; only such a level is lengthened towards the previous system.
struct Level {
    int start = 0;
    int end = 0;
    bool fromFirst = false;
};

} // namespace

void CNotationDrawing::DrawBeam(int cursor, CDC& dc, int offset, const CStaffMetrics& m)
{
    DrawBeamGroup(cursor, dc, offset, m);
}

// Returns 0 when the record, the geometry or a first stem cannot be had, and 1 otherwise, also
// when OpenRecordFrame declines the drawing.
int CNotationDrawing::DrawBeamGroup(int cursor, CDC& dc, int offset, const CStaffMetrics& m)
{
    ScoreContext* context = m_Score.GetContext();
    const std::uint8_t* beamRecord = CursorStreamOf(context, cursor).At(offset);
    if (beamRecord == nullptr)
        return 0;
    const auto& beam = *reinterpret_cast<const VovObject*>(beamRecord);
    if (LRect rect{}; !OpenRecordFrame(dc, beam, m, rect))
        return 1;
    LRect line{};
    // These fields are the request; the flags, thickness, gap, first stem and the line behind
    // m_pLine are read only after the call succeeds.
    BeamGeometry geometry;
    geometry.m_pMetrics = &m;
    geometry.m_bScaled = 1;
    geometry.m_nCursor = cursor;
    geometry.m_nBeam = offset;
    geometry.m_pLine = &line;
    if (GetBeamGeometry(m_Score, geometry) < 0)
        return 0;
    const bool grace = (geometry.m_nFlags & kGraceBeam) != 0;
    const int thickness = geometry.m_nThickness;
    const int gap = geometry.m_nGap;

    const COLORREF colour = m_Renderer.GetChordColor(cursor, geometry.m_nFirstStem, &m);
    const CPen pen{PS_SOLID, 0, colour};
    const CSelectObject<CPen> selected(dc, &pen);
    const COLORREF previousText = dc.SetTextColor(colour);

    BeamWalk walk;
    walk.Init(&m_Score, cursor, offset, -1);
    int stem = walk.Next(grace ? "grcn" : "vrte");
    if (stem < 0) {
        dc.SetTextColor(previousText);
        return 0;
    }
    const std::uint8_t* first = GetObjectStream(context, cursor) + stem;
    // The first stem's bit decides for the whole group: when set, further levels stack downwards
    // from the beam line, otherwise upwards.
    const int direction = StemView(first).m_bShape & kStemUp;
    const bool downward = direction != 0;
    CGlyphPainter painter(&m);
    const int halfWidth = painter.GetGlyphExtentX(dc, grace ? kGraceHeadGlyph : kHeadGlyph);
    const int shift =
        StemView(first).m_bBeamAcrossBarline == kBeamFromPreviousSystem ? -m.ScaleY(20) : 0;
    const int extraEnd = m.ScaleY(20);

    std::array<Level, kLevels> levels{};
    int previousCount = -1;
    const std::uint8_t* last = first;
    const auto drawLevel = [&](int level, const Level& span, int endExtra) {
        // DrawBeamLevel adds dx to both ends, so it is taken off the end here. With dx = -20, an
        // end of 100 is passed as 120 and lands on 100 again (plus the unit), while the start
        // moves 20 to the left.
        const int dx = span.fromFirst ? shift : 0;
        DrawBeamLevel(dc, level, span.start, span.end + m.m_nZoomUnit - dx + endExtra, line,
                      downward, m, grace, dx);
    };
    for (; stem >= 0; stem = walk.NextPart()) {
        const std::uint8_t* record = GetObjectStream(context, cursor) + stem;
        const auto& object = *reinterpret_cast<const VovObject*>(record);
        const int x = object.GetX(halfWidth, &m);
        // The high half counts the beams on the stem's left, the low half those on its right; the
        // larger is the number of levels at this stem. 0x21 means two to the left, one to the
        // right, and a count of 2.
        const int left = std::min(StemView(record).m_bBeams >> 4, kLevels);
        const int right = std::min(StemView(record).m_bBeams & 0x0F, kLevels);
        const int count = std::max(left, right);
        // A stem pointing against the first one meets the stack from its other side and must end
        // sooner, by the stack's height: thickness 6, gap 4 and two beams give 10 * 2 - 4 = 16.
        const int extra = (StemView(record).m_bShape & kStemUp) == direction
                              ? 0
                              : (gap + thickness) * count - gap;
        DrawBeamedStem(dc, x, line, record, m, colour, grace, extra);
        // Opens the levels from `from` up to this stem's count. A level on one side only becomes a
        // stub of halfWidth: with 0x21, level 1 runs from x - halfWidth to x. A stub to the right
        // is stretched if the next stem has that level too.
        const auto start = [&](int from) {
            for (int i = from; i < count; ++i)
                levels[i] = {i < left ? x - halfWidth : x, i < right ? x + halfWidth : x,
                             previousCount < 0};
        };
        if (previousCount < 0) {
            start(0);
        } else {
            // Levels shared with the previous stem are stretched to this one. Those it lacks are
            // painted as they ended, and must be before start() can reuse their slots. Going from
            // 2 beams to 1 paints level 1 and keeps level 0 open.
            const int kept = std::min(previousCount, count);
            for (int i = 0; i < kept; ++i)
                levels[i].end = i < right ? x + halfWidth : x;
            if (previousCount > count) {
                for (int i = kept; i < previousCount; ++i)
                    drawLevel(i, levels[i], 0);
            }
            start(kept);
        }
        previousCount = count;
        last = record;
    }
    // The levels still open at the last stem are painted here, lengthened when the beam goes on
    // into the next system.
    const int endExtra = StemView(last).m_bBeamAcrossBarline == kBeamIntoNextSystem ? extraEnd : 0;
    for (int i = 0; i < previousCount; ++i)
        drawLevel(i, levels[i], endExtra);

    if (m_Score.Interaction().Shape().m_nState != 0) {
        LRect handles = line;
        // With levels stacked upwards, the squares are raised by one thickness to meet the beam's
        // upper edge.
        handles.Offset(m.m_nZoomOrgX, m.m_nZoomOrgY - (direction == 0 ? thickness : 0));
        dc.FillSolidRect({handles.left, handles.top, handles.left + kHandle, handles.top + kHandle},
                         colour);
        dc.FillSolidRect({handles.right - 5, handles.bottom, handles.right + 1,
                          handles.bottom + kHandle},
                         colour);
    }
    dc.SetTextColor(previousText);
    return 1;
}

// Fills a bar one unit wide between the stem's box and the beam line; `extra` shortens it at the
// beam end.
void CNotationDrawing::DrawBeamedStem(CDC& dc, int x, const LRect& beamLine,
                                      const std::uint8_t* stem, const CStaffMetrics& m,
                                      COLORREF colour, bool grace, int extra)
{
    const auto& object = *reinterpret_cast<const VovObject*>(stem);
    const int c = grace ? m.m_nZoomSpace / 2 : m.m_nZoomSpace;
    const int beamY = LineYAt(beamLine, x);
    // Stems more than c away from both ends of the line reach further into the beam, by `inside`;
    // those at the ends overlap it only by about c / 4.
    const bool inner = beamLine.left + c < x && x < beamLine.right - c;
    const int inside = PercentOfHeight(grace ? 3 : 6, m.m_nZoomHeight);
    LRect bar{x, 0, x + m.m_nZoomUnit, 0};
    if ((StemView(stem).m_bShape & kStemUp) != 0) {
        bar.bottom = beamY + c / 4 + (inner ? inside : 0) - extra;
        bar.top = m.ScaleY(object.m_rcBox.bottom) - c;
    } else {
        bar.top = beamY - c / 4 + 1 - (inner ? inside : 0) + extra;
        bar.bottom = m.ScaleY(object.m_rcBox.top) + c;
    }
    // When the beam line lies beyond the box edge the two ends come out reversed, so they are put
    // in order before filling.
    if (bar.top > bar.bottom)
        std::swap(bar.top, bar.bottom);
    m.FillRect(dc, bar, colour);
}

void CNotationDrawing::DrawBeamLevel(CDC& dc, int level, int x1, int x2, const LRect& beamLine,
                                     bool downward, const CStaffMetrics& m, bool grace, int dx)
{
    const int thickness = PercentOfHeight(grace ? 7 : 13, m.m_nZoomHeight);
    const int gap = PercentOfHeight(grace ? 4 : 8, m.m_nZoomHeight);
    // On a very small staff the percentage can come to nothing; the level is then left out, as
    // `far` below needs at least one row.
    if (thickness <= 0)
        return;
    // Level 0 lies on the beam line itself. Thickness 13 and gap 8 put level 2 at 42 below it when
    // downward, 42 above it otherwise.
    const int away = (downward ? 1 : -1) * level * (thickness + gap);
    int xa = x1 + dx;
    int xb = x2 + dx;
    int ya = LineYAt(beamLine, x1) + away;
    int yb = LineYAt(beamLine, x2) + away;
    // Each y is swapped along with its x, or the slope would be reversed.
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    // The level is `thickness` one-pixel lines from (xa, ya) to (xb, yb),
    // each one row further down (up): together the parallelogram between
    // the first and the last, drawn as that one shape, outlined in the
    // group's pen and filled in its colour.
    const int far = (downward ? 1 : -1) * (thickness - 1);
    // Until here the coordinates are relative to the stave; its origin is added once, in the
    // corners, which go round the shape in order so that its edges do not cross.
    const std::array<SPoint, 4> corners{SPoint{xa + m.m_nZoomOrgX, ya + m.m_nZoomOrgY},
                                        SPoint{xb + m.m_nZoomOrgX, yb + m.m_nZoomOrgY},
                                        SPoint{xb + m.m_nZoomOrgX, yb + far + m.m_nZoomOrgY},
                                        SPoint{xa + m.m_nZoomOrgX, ya + far + m.m_nZoomOrgY}};
    const CBrush brush{dc.GetTextColor()};
    const CSelectObject<CBrush> selected(dc, &brush);
    dc.Polygon(corners);
}
