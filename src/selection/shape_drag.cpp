/*
 * Carries the object held in the shape state through one pointer movement. ShapeDrag looks up its
 * record, bundles it with the metrics and the redraw area in a Step, and picks a handler by kind.
 * The handler takes the distance from the last point, writes the new geometry into the record,
 * joins the areas to repaint and stores the point the next step measures from. CheckDragLimits is
 * handed no box and judges the stored ones, so handlers store a trial box first and then keep,
 * correct or restore it. ShapeHitTest must have filled in the held object, its kind, state and
 * handle beforehand.
 */
#include "selection/shape_drag.h"

#include "geometry/glyph_painter.h"
#include "geometry/staff_metrics.h"
#include "layout/beam_lines.h"
#include "layout/chord_move_room.h"
#include "layout/rect_union.h"
#include "layout/row_kinds.h"
#include "layout/span_limits.h"
#include "layout/span_marks.h"
#include "layout/stave_records.h"
#include "selection/chord_move.h"
#include "selection/drag_limits.h"
#include "selection/selection_walk.h"
#include "selection/shape_kinds.h"
#include "store/records/chord_records.h"
#include "store/score_cursor.h"
#include "store/tagged_cursors.h"
#include "geometry/sign_tables.h"
#include "store/score_host.h"
#include "vovdoc/edit_score.h"

#include <algorithm>
#include <utility>

namespace
{

// The slope field in byte 19 of a beam or tuplet record; both bits clear means a level line.
constexpr std::uint8_t kSlopeBits = 0x30;
constexpr std::uint8_t kLeftHigher = 0x10;
constexpr std::uint8_t kLeftLower = 0x20;
// Tested in byte 29 of a tuplet record.
constexpr std::uint8_t kBracketBelow = 0x80;
constexpr int kHairpinCrescendo = 1;
constexpr int kHairpinDecrescendo = 2;

// What the handlers share during one step. `object` and `bytes` are two views of the same record,
// so a box stored through one is at once seen through the other.
struct Step {
    CEditScore& score;
    const CStaffMetrics& metrics;
    ShapeState& state;
    VovObject& object;
    std::uint8_t* bytes;
    // The stave's origin on the page: boxes and control points are kept relative to the stave,
    // while the redraw area is in page coordinates.
    SPoint origin;
    LRect& redraw;

    void join(const LRect& staveBox)
    {
        LRect box = staveBox;
        box.Offset(origin.x, origin.y);
        JoinRect(redraw, box);
    }
    // Called only when something moved. A handler that returns 0 leaves the last point alone, so
    // the refused distance is still part of the next step's difference.
    void done(int x, int y)
    {
        state.m_nLastX = x;
        state.m_nLastY = y;
    }
};

LRect normalised(const LRect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

LRect moved(const LRect& r, int dx, int dy)
{
    LRect out = r;
    out.Offset(dx, dy);
    return out;
}

// Moves the box by (dx, dy) under the limit check: a failure without a
// correction cancels (false); one with a correction moves the box back by
// it (a text keeps its moved box and stores the correction's x as its
// anchor offset instead).
bool moveUnderLimits(Step& step, int dx, int dy)
{
    const LRect old = BoxOf(step.object);
    // Stored before the check, which reads the box from the record.
    StoreBox(step.object, moved(old, dx, dy));
    SPoint correction{};
    if (CheckDragLimits(step.score, correction) == 0) {
        if (correction.x == 0 && correction.y == 0) {
            StoreBox(step.object, old);
            return false;
        }
        if (IsTag(step.bytes, "text"))
            step.object.m_nAnchorDx = static_cast<std::int16_t>(correction.x);
        else
            StoreBox(step.object, moved(BoxOf(step.object), correction.x, correction.y));
    }
    // The old place has to be erased and the new one drawn, so both are joined.
    step.join(old);
    step.join(BoxOf(step.object));
    return true;
}

// The chord moves with its partner in the other staff: both on trial for
// the limit check (which reads both boxes), then for good by the final dx.
int dragChord(Step& step, int x, int y, bool& clamped)
{
    // Only the sideways distance counts; a purely vertical pointer movement changes nothing.
    int dx = x - step.state.m_nLastX;
    if (dx == 0)
        return 0;
    const int held = step.state.m_nHeldObject;
    const CCursorKeep keep(step.score, kWorkCursor);
    const int partner = FindPartnerChord(step.score, kShapeRow, held);
    // The partner's offset belongs to the stave of the work cursor, not to that of the shape row,
    // so the two have to be used together here and in the second MoveChordBy.
    VovObject* partnerRecord = StaveRecord(step.score, kWorkCursor, partner);
    const LRect old = BoxOf(step.object);
    const LRect partnerOld = partnerRecord != nullptr ? BoxOf(*partnerRecord) : LRect{};
    StoreBox(step.object, moved(old, dx, 0));
    if (partnerRecord != nullptr)
        StoreBox(*partnerRecord, moved(partnerOld, dx, 0));
    SPoint correction{};
    if (CheckDragLimits(step.score, correction) == 0 && (correction.x != 0 || correction.y != 0)) {
        // The correction shortens the move and shifts the remembered point alike: with dx 12 and a
        // correction of -5 the chord moves 7 and the last x ends 5 short of the pointer, where the
        // chord really is.
        dx += correction.x;
        x += correction.x;
        y += correction.y;
        clamped = true;
    }
    // Both trial boxes are taken back because MoveChordBy applies the whole dx itself; left in
    // place, they would be moved twice.
    StoreBox(step.object, old);
    if (partnerRecord != nullptr)
        StoreBox(*partnerRecord, partnerOld);
    MoveChordBy(step.score, kShapeRow, held, dx, 0, step.redraw);
    if (partnerRecord != nullptr)
        MoveChordBy(step.score, kWorkCursor, partner, dx, 0, step.redraw);
    step.done(x, step.state.m_nLastY + correction.y);
    return 1;
}

// An arpeggio moves sideways only, kept between its chord and the chord
// before, and its other half in the neighbouring staff moves with it.
int dragArpeggio(Step& step, int x, bool& clamped)
{
    int dx = x - step.state.m_nLastX;
    if (dx == 0)
        return 0;
    const LRect old = BoxOf(step.object);
    StoreBox(step.object, moved(old, dx, 0));
    SPoint correction{};
    if (CheckDragLimits(step.score, correction) == 0) {
        // Taken back on any failure; without a sideways correction the step ends here with nothing
        // changed.
        StoreBox(step.object, old);
        if (correction.x == 0)
            return 0;
        dx += correction.x;
        x += correction.x;
        clamped = true;
    }
    // MoveBy below applies dx itself, so it has to start from the untouched box.
    StoreBox(step.object, old);
    CArpeggioCursor arpeggio(&step.score, kShapeRow, step.state.m_nHeldObject);
    const CCursorKeep keep(step.score, kWorkCursor);
    const auto* record = reinterpret_cast<const ArpeggioRecord*>(step.bytes);
    CArpeggioCursor partner;
    // Only an arpeggio whose first and last stave differ has another half to look for. The search
    // comes before the first half moves.
    const bool paired = record->m_bFirstStave != record->m_bLastStave &&
                        arpeggio.FindPartnerArpeggio(partner, 0);
    arpeggio.MoveBy(dx, 0, step.redraw);
    if (paired)
        partner.MoveBy(dx, 0, step.redraw);
    step.done(x, step.state.m_nLastY);
    return 1;
}

// Keeps a curve's anchor offsets in step with its box. The offset is the span's start x minus the
// box's left edge: start 120 and left 130 give -10. It must run after the new box is stored.
void storeCurveAnchors(Step& step)
{
    const int held = step.state.m_nHeldObject;
    const int start = SpanStartX(step.score, kShapeRow, held);
    step.object.m_nAnchorDx = static_cast<std::int16_t>(start - step.object.m_rcBox.left);
    if (!IsTag(step.bytes, "slur"))
        return;
    // The number at byte 16 links a "slur" record to the "slu-" record that ends it.
    const int id = ReadInt16(step.bytes, 16);
    const int end = SpanEndX(step.score, kShapeRow, held);
    ForEachStaveRecord(step.score, kShapeRow, [&](int, std::uint8_t* record) {
        if (!IsTag(record, "slu-") || ReadInt16(record, 16) != id)
            return true;
        auto* tail = reinterpret_cast<VovObject*>(record);
        // The tail's offset is measured from its own box, not from the slur's.
        tail->m_nAnchorDx = static_cast<std::int16_t>(end - tail->m_rcBox.left);
        // Ends the walk at the first matching tail.
        return false;
    });
}

// Held whole, a curve moves only up or down; held by a handle, a single control point follows the
// pointer in both directions and the box is rebuilt from the points.
int dragCurve(Step& step, int x, int y)
{
    const int dx = x - step.state.m_nLastX;
    const int dy = y - step.state.m_nLastY;
    CurvePoints points = ReadCurvePoints(step.bytes);
    const LRect old = BoxOf(step.object);
    if (step.state.m_nState == kShapeWhole) {
        if (dy == 0)
            return 0;
        // The control points are stored apart from the box, so both have to be shifted by the same
        // dy.
        for (SPoint& p : points.p)
            p.y += dy;
        WriteCurvePoints(step.bytes, points);
        StoreBox(step.object, moved(old, 0, dy));
        LRect marks{};
        CollectSpanMarks(step.score, kShapeRow, marks);
        JoinRect(step.redraw, marks);
        LRect span{};
        MarkObjectSpan(step.score, kShapeRow, step.state.m_nHeldObject, &span,
                       step.score.m_nMarkedCount);
        JoinRect(step.redraw, span);
    } else {
        if (dx == 0 && dy == 0)
            return 0;
        const int h = step.state.m_nHandle;
        points.p[h].x += dx;
        points.p[h].y += dy;
        // An end point takes its neighbouring control point along, which keeps the curve's
        // direction at that end.
        if (h == 0 || h == 3) {
            SPoint& inner = points.p[h == 0 ? 1 : 2];
            inner.x += dx;
            inner.y += dy;
        }
        // Point 0 has to stay the left end. If point 0 is dragged from x 50 to 90 while point 3 is
        // at 80, the two change places, the inner points with them, and handle 0 becomes 3, so the
        // next step still moves the point under the pointer.
        if (points.p[3].x < points.p[0].x) {
            std::swap(points.p[0], points.p[3]);
            std::swap(points.p[1], points.p[2]);
            step.state.m_nHandle = 3 - h;
        }
        WriteCurvePoints(step.bytes, points);
        // A Bezier curve lies within the hull of its four control points, so a box around them
        // encloses it.
        LRect box = {points.p[0].x, points.p[0].y, points.p[0].x, points.p[0].y};
        for (const SPoint& p : points.p)
            box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                   std::max(box.bottom, p.y)};
        StoreBox(step.object, box);
        storeCurveAnchors(step);
    }
    step.join(old);
    step.join(BoxOf(step.object));
    step.done(x, y);
    return 1;
}

// Also serves a hairpin held whole, which moves in the same way. An end handle follows only the
// pointer's x.
int dragTrill(Step& step, int x, int y)
{
    const int dx = x - step.state.m_nLastX;
    const int dy = y - step.state.m_nLastY;
    if (step.state.m_nState == kShapeWhole) {
        if ((dx == 0 && dy == 0) || !moveUnderLimits(step, dx, dy))
            return 0;
        step.done(x, y);
        return 1;
    }
    if (dx == 0)
        return 0;
    const LRect old = BoxOf(step.object);
    LRect box = old;
    (step.state.m_nHandle == 0 ? box.left : box.right) += dx;
    // An end dragged past the other takes over its role: with the right edge at 60 and the left
    // one dragged to 75, the box becomes 60 to 75 and handle 0 becomes 1.
    if (box.right < box.left) {
        step.state.m_nHandle = 1 - step.state.m_nHandle;
        box = normalised(box);
    }
    const int glyph = CGlyphPainter(&step.metrics).GlyphSize(TrillGlyph(step.bytes[18])).cx;
    // The held end gives way and the other stays put: with a glyph 12 wide and the right edge at
    // 100, a left edge dragged to 95 is set to 88.
    if (box.right - box.left < glyph) {
        if (step.state.m_nHandle == 0)
            box.left = box.right - glyph;
        else
            box.right = box.left + glyph;
    }
    StoreBox(step.object, box);
    step.join(old);
    step.join(box);
    step.done(x, y);
    return 1;
}

int dragHairpin(Step& step, int x, int y)
{
    if (step.state.m_nState == kShapeWhole)
        return dragTrill(step, x, y);
    const int dx = x - step.state.m_nLastX;
    const int dy = y - step.state.m_nLastY;
    if (dx == 0 && dy == 0)
        return 0;
    const LRect old = BoxOf(step.object);
    const bool crescendo = step.bytes[18] == kHairpinCrescendo;
    // The point's side and the open end's side of the box.
    int point = crescendo ? old.left : old.right;
    // Worked on as two named sides rather than left and right, so that either may cross the other;
    // the box is put in order again at the end.
    int open = crescendo ? old.right : old.left;
    int top = old.top;
    int bottom = old.bottom;
    int handle = step.state.m_nHandle;
    if (handle == 1) {
        // The point moves sideways only; its height is the middle of the box.
        point += dx;
    } else {
        // For a decrescendo the corner handles are the other way round, 0 at the bottom and 2 at
        // the top, because grabHairpin exchanges the box corners before numbering them.
        open += dx;
        // Handle 0 is the corner at the top, 2 the one at the bottom, as the
        // hairpin is drawn.
        const bool topCorner = (handle == 0) == crescendo;
        (topCorner ? top : bottom) += dy;
        if (bottom < top) {
            // A corner dragged past the opposite one becomes that one: 0 turns into 2 and 2 into
            // 0.
            std::swap(top, bottom);
            handle = 2 - handle;
        }
    }
    // The kind follows from the order of the sides: with the point at 40 and the open end dragged
    // from 90 to 30, a crescendo becomes a decrescendo. When both have the same x the present kind
    // stays.
    const bool nowCrescendo = point < open || (point == open && crescendo);
    step.bytes[18] = static_cast<std::uint8_t>(nowCrescendo ? kHairpinCrescendo : kHairpinDecrescendo);
    step.state.m_nHandle = handle;
    const LRect box = normalised({point, top, open, bottom});
    StoreBox(step.object, box);
    step.join(old);
    step.join(box);
    step.done(x, y);
    return 1;
}

int dragBarline(Step& step, int x, int y)
{
    const int dx = x - step.state.m_nLastX;
    if (dx == 0)
        return 0;
    const LRect old = BoxOf(step.object);
    // Only the held barline is put on trial; the distance found for it then applies to the whole
    // system.
    StoreBox(step.object, moved(old, dx, 0));
    SPoint correction{};
    int move = dx;
    if (CheckDragLimits(step.score, correction) == 0) {
        if (correction.x == 0) {
            StoreBox(step.object, old);
            return 0;
        }
        move += correction.x;
    }
    // The loop below meets this barline as well and moves it with the others, so the trial move is
    // taken back first.
    StoreBox(step.object, old);
    // Barlines that carry the same number at byte 18 belong together across the staves.
    const int bar = ReadInt16(step.bytes, 18);
    ScoreContext* context = step.score.GetContext();
    const CCursorKeep keep(step.score, kSelectionWork);
    const int staves = GetStaveCount(context, kShapeRow);
    for (int n = 0; n < staves; ++n) {
        // The cursor is set back to the held object's system before each stave is selected; a
        // stave that cannot be selected is passed over.
        if (step.score.CopyCursorPosition(kSelectionWork, kShapeRow, SL_SYSTEM) != SL_SYSTEM ||
            SelectStave(context, kSelectionWork, n) == 0)
            continue;
        const StaveHeader* header = GetStaveHeader(context, kSelectionWork);
        ForEachStaveRecord(step.score, kSelectionWork, [&](int, std::uint8_t* record) {
            if (!IsTag(record, "barl") || ReadInt16(record, 18) != bar)
                return true;
            auto& barline = *reinterpret_cast<VovObject*>(record);
            LRect box = BoxOf(barline);
            // Each stave has an origin of its own, so the page box is built from this stave's
            // header and not from step.origin.
            box.Offset(header->m_rcStaff.left, header->m_rcStaff.top);
            JoinRect(step.redraw, box);
            StoreBox(barline, moved(BoxOf(barline), move, 0));
            box.Offset(move, 0);
            JoinRect(step.redraw, box);
            return false;
        });
    }
    // Remembers where the barline went: pointer x 200, dx 15 and a correction of -6 give a move of
    // 9 and a last x of 194.
    step.done(x + move - dx, y);
    return 1;
}

// Writes the line's direction and its two end heights into the record. Since y grows downwards, a
// smaller top value means the left end is the higher one.
void storeSlope(std::uint8_t* record, const LRect& line)
{
    record[19] = static_cast<std::uint8_t>(record[19] & ~kSlopeBits);
    if (line.top < line.bottom)
        record[19] |= kLeftHigher;
    else if (line.top > line.bottom)
        record[19] |= kLeftLower;
    // A height of 0 is written as -1, because dragOther reads 0 in these fields as no stored
    // height.
    WriteInt16(record, 20, line.top == 0 ? -1 : line.top);
    WriteInt16(record, 22, line.bottom == 0 ? -1 : line.bottom);
}

// A beam's or tuplet bracket's end moved up or down by the pointer.
int dragLineEnd(Step& step, int y)
{
    const int dy = y - step.state.m_nLastY;
    if (dy == 0)
        return 0;
    const bool beam = IsTag(step.bytes, "beam");
    LRect line{};
    const int held = step.state.m_nHeldObject;
    const int direction = beam ? GetBeamLine(step.score, kShapeRow, held, &line, &step.metrics, false, false)
                               : GetTupletBracketLine(step.score, kShapeRow, held, &line, &step.metrics);
    // A negative result means there is no line to move. For a beam the value is also used below as
    // flags.
    if (direction < 0)
        return 0;
    (step.state.m_nHandle == 0 ? line.top : line.bottom) += dy;
    // The ends are kept in the record as heights, so the line's x positions are not stored.
    storeSlope(step.bytes, line);
    const LRect old = BoxOf(step.object);
    const int space = step.metrics.m_nSpace;
    // `line` runs from its left to its right end and may have top below bottom when it slopes, so
    // it is put in order before it serves as a box.
    const LRect extent = normalised({line.left, line.top, line.right, line.bottom});
    LRect box = extent;
    if (beam) {
        // The stems have to reach the line's new position.
        if (direction >= 0)
            FitStemsToBeam(step.score, held, line);
        // Twice 13 percent of m_nHeight, rounded: a height of 40 gives (520 + 50) / 100 = 5, hence
        // 10. Bit 0x08 of the direction puts it below the line, otherwise it goes above.
        const int allowance = 2 * ((step.metrics.m_nHeight * 13 + 50) / 100);
        (direction & 0x08 ? box.bottom : box.top) += direction & 0x08 ? allowance : -allowance;
        JoinRect(box, old);
        box = {box.left, box.top - space, box.right, box.bottom + space};
    } else if ((step.bytes[29] & kBracketBelow) != 0) {
        // The larger margin lies on the bracket's outer side, below here and above in the other
        // case.
        box = {box.left, box.top - space, box.right, box.bottom + step.metrics.m_nHeight};
    } else {
        box = {box.left, box.top - step.metrics.m_nHeight, box.right, box.bottom + space};
    }
    StoreBox(step.object, box);
    step.join(old);
    step.join(box);
    // Only y was used, so the last x stays as it was.
    step.done(step.state.m_nLastX, y);
    return 1;
}

int dragOther(Step& step, int x, int y)
{
    int dx = x - step.state.m_nLastX;
    int dy = y - step.state.m_nLastY;
    const int kind = step.state.m_nKind;
    // Dropping dy before the zero test makes a purely vertical drag of these signs count as no
    // movement.
    if (kind == SHK_CLEF || kind == SHK_TIME || kind == SHK_KEY)
        dy = 0;
    if (kind == SHK_TUPLET)
        dx = 0;
    if (dx == 0 && dy == 0)
        return 0;
    if (!moveUnderLimits(step, dx, dy))
        return 0;
    // A tuplet's stored end heights follow its box; a 0 stays 0, since it stands for no stored
    // height.
    if (kind == SHK_TUPLET)
        for (int at : {20, 22})
            if (const int height = ReadInt16(step.bytes, at); height != 0)
                WriteInt16(step.bytes, at, height + dy);
    step.done(x, y);
    return 1;
}

} // namespace

int ShapeDrag(CEditScore& score, int x, int y, LRect& redraw, const CStaffMetrics& metrics,
              bool& clamped)
{
    ShapeState& state = score.m_ShapeState;
    // A hit test that found nothing leaves -1 here, so moving the pointer afterwards has no
    // effect.
    if (state.m_nHeldObject < 0)
        return 0;
    // Looked up again on each step from the stored offset; no pointer into the stave is kept
    // between calls.
    std::uint8_t* bytes = StaveBytes(score, kShapeRow, state.m_nHeldObject);
    if (bytes == nullptr)
        return 0;
    Step step{score,
              metrics,
              state,
              *reinterpret_cast<VovObject*>(bytes),
              bytes,
              {metrics.m_nOrgX, metrics.m_nOrgY},
              redraw};
    // Curves, trills and hairpins test the state themselves. The other handlers support only one
    // way of being held, so the state is checked here, except for a barline. `clamped` is only
    // ever set to true, so the caller has to clear it before the call.
    switch (state.m_nKind) {
    case SHK_CHORD:
        return state.m_nState == kShapeWhole ? dragChord(step, x, y, clamped) : 0;
    case SHK_TIE:
    case SHK_SLUR:
        return dragCurve(step, x, y);
    case SHK_TRILL:
        return dragTrill(step, x, y);
    case SHK_HAIRPIN:
        return dragHairpin(step, x, y);
    case SHK_BARLINE:
        return dragBarline(step, x, y);
    case SHK_ARPEGGIO:
        return state.m_nState == kShapeWhole ? dragArpeggio(step, x, clamped) : 0;
    case SHK_BEAM:
    case SHK_BRACKET:
        return state.m_nState == kShapeHandle ? dragLineEnd(step, y) : 0;
    default:
        return state.m_nState == kShapeWhole ? dragOther(step, x, y) : 0;
    }
}
