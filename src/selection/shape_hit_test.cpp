/*
 * Decides what a click in Edit Shape mode takes hold of and prepares the drag that follows. Up to
 * three passes over the stave's records are made, and the first hit wins: ties and slurs, then
 * handles, symbols and stems, then whole tuplets by their box. The grab functions compare the
 * click with record geometry shifted to the page and describe a hit in a Grab. ShapeHitTest then
 * opens the edit and copies the Grab into the shape state, from which ShapeDrag works.
 */
#include "selection/shape_hit_test.h"

#include "geometry/bezier_curve.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "layout/beam_lines.h"
#include "layout/rect_union.h"
#include "layout/row_kinds.h"
#include "layout/span_limits.h"
#include "layout/span_marks.h"
#include "layout/stave_records.h"
#include "platform/vov_document_block.h"
#include "selection/glissando_scope.h"
#include "selection/shape_kinds.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "vovdoc/edit_score.h"
#include "vovdoc/kind_tables.h"

#include <cstdlib>

namespace
{

// In screen pixels; converted through the zoom ratio before use, so the reach of a handle looks
// the same at each zoom.
constexpr int kTolerancePixels = 3;
constexpr int kHairpinLinePixels = 2;
constexpr int kFlatBrackets = 2;
// The values handed to ShapeEdit().Open: the stave one by default, the other two for a barline.
constexpr int kStaveSnapshot = 512;
constexpr int kSystemSnapshot = 128;
constexpr int kScoreSnapshot = 32;

// A hit before it is written to the shape state. `offset` is the record's place in the stave
// stream, and `handle` stays -1 when the object is held whole.
struct Grab {
    int offset = -1;
    int state = kShapeArmed;
    int handle = -1;
    int kind = 0;
};

struct HitContext {
    CEditScore& score;
    const CStaffMetrics& metrics;
    SPoint click;  // page
    SPoint origin; // the stave's page origin
    int tolerance;
    LRect& redraw;

    // Tests a square, not a circle: both distances may be up to and including t.
    bool near(SPoint p, int t) const
    {
        return std::abs(p.x - click.x) <= t && std::abs(p.y - click.y) <= t;
    }
    LRect pageBox(const std::uint8_t* record) const
    {
        LRect box = BoxOf(*reinterpret_cast<const VovObject*>(record));
        box.Offset(origin.x, origin.y);
        return box;
    }
    // The right and bottom edges do not belong to the box, so neighbouring boxes never share a
    // point and an empty box holds none.
    bool inside(const std::uint8_t* record) const
    {
        const LRect box = pageBox(record);
        return click.x >= box.left && click.x < box.right && click.y >= box.top &&
               click.y < box.bottom;
    }
    int documentPixels(int pixels) const
    {
        return metrics.m_pRatio != nullptr ? metrics.m_pRatio->Unscale(pixels) : pixels;
    }
    // Takes the point relative to the stave's origin, scales it and adds the zoomed origin. Curve
    // and click both go through here, so their distance is measured at one scale.
    SPoint zoomed(SPoint page) const
    {
        if (metrics.m_pRatio == nullptr)
            return page;
        return {metrics.m_nZoomOrgX + metrics.m_pRatio->Scale(page.x - origin.x),
                metrics.m_nZoomOrgY + metrics.m_pRatio->Scale(page.y - origin.y)};
    }
};

// Pass 1: ties and slurs by a control point or their curve.
bool grabCurve(HitContext& hit, int at, std::uint8_t* record, Grab& grab)
{
    const bool slur = IsTag(record, "slur");
    // A "tie-" record can be grabbed only while it is marked selected; a "tieb" record always can.
    const bool tie = IsTag(record, "tieb") ||
                     (IsTag(record, "tie-") && (RecordHeaderOf(record).m_bFlags & kObjSelected));
    if (!slur && !tie)
        return false;
    // Joined before any test, so the curve's area is repainted even when the click misses it.
    JoinRect(hit.redraw, hit.pageBox(record));
    const CurvePoints points = ReadCurvePoints(record);
    // A slur offers all four control points, a tie only the inner two, 1 and 2.
    for (int n = slur ? 0 : 1; n <= (slur ? 3 : 2); ++n) {
        const SPoint p = {points.p[n].x + hit.origin.x, points.p[n].y + hit.origin.y};
        if (hit.near(p, hit.tolerance)) {
            grab = {at, kShapeHandle, n, slur ? SHK_SLUR : SHK_TIE};
            return true;
        }
    }
    // Control points may be hit outside the box; the curve itself only within it.
    if (!hit.inside(record))
        return false;
    BezierCurve curve;
    SPoint* ends[4] = {&curve.p0, &curve.p1, &curve.p2, &curve.p3};
    for (int n = 0; n < 4; ++n)
        *ends[n] = hit.zoomed({points.p[n].x + hit.origin.x, points.p[n].y + hit.origin.y});
    const int u = hit.metrics.m_nZoomUnit > 0 ? hit.metrics.m_nZoomUnit : hit.metrics.m_nUnit;
    // The permitted distance grows with the unit, and more so for a slur. A unit of 8 gives a slur
    // a line of 10, q 12 and distance 24, and a tie 6, 7 and 14; a small q falls back to 4.
    const int line = slur ? u + u / 4 : u - u / 4;
    const int q = (5 * line) / 4;
    const int distance = q <= 2 ? 4 : 2 * q;
    if (CurveHitTest(hit.zoomed(hit.click), curve, distance) == 0)
        return false;
    grab = {at, kShapeWhole, -1, slur ? SHK_SLUR : SHK_TIE};
    return true;
}

bool grabHairpin(HitContext& hit, int at, const std::uint8_t* record, Grab& grab)
{
    const LRect box = hit.pageBox(record);
    SPoint p = {box.left, box.top};
    SPoint q = {box.right, box.bottom};
    // After this p.x is the side of the point and q.x the open end, whichever way the hairpin
    // faces.
    if (LineView(record).m_bValue != 1)
        std::swap(p, q);
    const int middle = (p.y + q.y) / 2;
    // Handles 0 and 2 are the corners of the open end, 1 is the point. A crescendo box from (10,
    // 20) to (50, 40) gives (50, 20), (10, 30) and (50, 40).
    const SPoint handles[3] = {{q.x, p.y}, {p.x, middle}, {q.x, q.y}};
    for (int n = 0; n < 3; ++n)
        if (hit.near(handles[n], hit.tolerance)) {
            grab = {at, kShapeHandle, n, SHK_HAIRPIN};
            return true;
        }
    if (!hit.inside(record))
        return false;
    const int t = hit.documentPixels(kHairpinLinePixels);
    for (const SPoint& corner : {handles[0], handles[2]}) {
        const int dx = corner.x - p.x;
        // The height of the leg at the click's x: from the point (10, 30) to the corner (50, 20),
        // a click at x 30 gives 30 - 10 * 20 / 40 = 25. A box without width would divide by zero,
        // so it uses the middle.
        const int y = dx == 0 ? middle
                              : middle + static_cast<int>(static_cast<long long>(corner.y - middle) *
                                                          (hit.click.x - p.x) / dx);
        if (std::abs(hit.click.y - y) <= t) {
            grab = {at, kShapeWhole, -1, SHK_HAIRPIN};
            return true;
        }
    }
    return false;
}

bool grabTrill(HitContext& hit, int at, const std::uint8_t* record, Grab& grab)
{
    const LRect box = hit.pageBox(record);
    // The end handles lie half a space above the bottom of the box.
    const int y = box.bottom - hit.metrics.m_nSpace / 2;
    for (int n = 0; n < 2; ++n)
        if (hit.near({n == 0 ? box.left : box.right, y}, hit.tolerance)) {
            grab = {at, kShapeHandle, n, SHK_TRILL};
            return true;
        }
    if (!hit.inside(record))
        return false;
    grab = {at, kShapeWhole, -1, SHK_TRILL};
    return true;
}

// The two ends of a beam's or bracket's line (stave units) within one space
// of the click: handle 0 or 1.
bool grabLineEnd(HitContext& hit, int at, const LRect& line, int kind, Grab& grab)
{
    const SPoint ends[2] = {{line.left + hit.origin.x, line.top + hit.origin.y},
                            {line.right + hit.origin.x, line.bottom + hit.origin.y}};
    // When both ends are within reach, the left one is taken.
    for (int n = 0; n < 2; ++n)
        if (hit.near(ends[n], hit.metrics.m_nSpace)) {
            grab = {at, kShapeHandle, n, kind};
            return true;
        }
    return false;
}

// A click on a stem takes hold of the chord that precedes it in the stream, so the Grab gets the
// chord's offset and not the stem's.
bool grabStem(HitContext& hit, const std::uint8_t* record, int chordBefore, bool graceBefore,
              Grab& grab)
{
    LRect box = hit.pageBox(record);
    const auto* stem = reinterpret_cast<const StemRecord*>(record);
    if ((stem->m_bShape & kStemBeamed) != 0) {
        // Shortens a beamed stem at its beam end, by one space after a "grcn" chord and by two
        // otherwise, so a click that close to the beam does not take the chord.
        const int cut = (graceBefore ? 1 : 2) * hit.metrics.m_nSpace;
        if ((stem->m_bShape & kStemUp) != 0)
            box.top += cut;
        else if ((stem->m_bShape & kStemDown) != 0)
            box.bottom -= cut;
    }
    // A stem with no chord before it cannot be grabbed.
    if (chordBefore < 0 || hit.click.x < box.left || hit.click.x >= box.right ||
        hit.click.y < box.top || hit.click.y >= box.bottom)
        return false;
    grab = {chordBefore, kShapeWhole, -1, SHK_CHORD};
    if (const std::uint8_t* chord = StaveBytes(hit.score, kShapeRow, chordBefore))
        JoinRect(hit.redraw, hit.pageBox(chord));
    return true;
}

// The signs and texts grabbed whole inside their boxes.
int wholeKindOf(const std::uint8_t* record)
{
    // The tags differ from one another, so the order of the rows does not matter; 0 means the
    // record is not grabbed this way.
    static const struct {
        const char* tag;
        int kind;
    } kinds[] = {{"pedd", SHK_PEDAL},     {"repe", SHK_REPEAT},    {"clef", SHK_CLEF},
                 {"arpg", SHK_ARPEGGIO},  {"tmsg", SHK_TIME},      {"kysg", SHK_KEY},
                 {"guch", SHK_GUITAR_CHORD}, {"temk", SHK_METRONOME}, {"temp", SHK_TEMPO},
                 {"dyns", SHK_DYNAMICS},  {"text", SHK_TEXT},      {"barl", SHK_BARLINE}};
    for (const auto& row : kinds)
        if (IsTag(record, row.tag))
            return row.kind;
    return 0;
}

// Tries the remaining kinds in stream order and stops at the first hit. The order of the branches
// matters: a record is tested by the first branch that fits it, and a miss there does not lead on
// to a later one.
bool grabSecondPass(HitContext& hit, Grab& grab)
{
    int chordBefore = -1;
    bool graceBefore = false;
    bool held = false;
    ForEachStaveRecord(hit.score, kShapeRow, [&](int at, std::uint8_t* record) {
        const char* tag = reinterpret_cast<const char*>(record);
        // Chords are only remembered here; they are grabbed through the stem that follows.
        if (IsChordTag(record)) {
            chordBefore = at;
            graceBefore = IsTag(record, "grcn");
            return true;
        }
        int row = LineSymbolTable.FindByTag(tag, -1);
        const KindTable* table = &LineSymbolTable;
        // "dyna" keeps out of the mark table because it has handles of its own and goes to
        // grabHairpin.
        if (row < 0 && !IsTag(record, "dyna")) {
            row = MarkTable.FindByTag(tag, -1);
            table = &MarkTable;
        }
        if (IsTag(record, "dyna"))
            held = grabHairpin(hit, at, record, grab);
        else if (row >= 0 && !IsContinuation(record))
            held = hit.inside(record) &&
                   (grab = {at, kShapeWhole, -1, table->GetRow(row).m_wTool}, true);
        else if (IsTag(record, "tril"))
            held = grabTrill(hit, at, record, grab);
        else if (IsTag(record, "tupl")) {
            // With this bracket style the ends offer no handles; the tuplet can still be taken
            // whole in the last pass.
            if ((g_VovDocBlock.OptionWord1() & kDocOpt1TupletStyleMask) == kFlatBrackets)
                return true;
            JoinRect(hit.redraw, hit.pageBox(record));
            LRect line{};
            // A bracket has to give exactly 0 to be usable, while a beam's result may be any value
            // from 0 up.
            held = GetTupletBracketLine(hit.score, kShapeRow, at, &line, &hit.metrics) == 0 &&
                   grabLineEnd(hit, at, line, SHK_BRACKET, grab);
        } else if (IsTag(record, "beam")) {
            JoinRect(hit.redraw, hit.pageBox(record));
            LRect line{};
            held = GetBeamLine(hit.score, kShapeRow, at, &line, &hit.metrics, false, false) >= 0 &&
                   grabLineEnd(hit, at, line, SHK_BEAM, grab);
        } else if (IsTag(record, "stem"))
            held = grabStem(hit, record, chordBefore, graceBefore, grab);
        else if (const int kind = wholeKindOf(record); kind != 0 && hit.inside(record)) {
            JoinRect(hit.redraw, hit.pageBox(record));
            grab = {at, kShapeWhole, -1, kind};
            held = true;
        }
        return !held;
    });
    return held;
}

} // namespace

int ShapeHitTest(CEditScore& score, int x, int y, LRect& redraw, const CStaffMetrics& metrics)
{
    ShapeState& state = score.Interaction().Shape();
    // With shape editing off the state is left untouched.
    if (state.m_nState == kShapeOff)
        return 0;
    // Stored even when nothing is hit. For a hit it is the point from which the first ShapeDrag
    // step measures.
    state.m_nLastX = x;
    state.m_nLastY = y;
    state.m_nState = kShapeArmed;
    state.m_nHandle = -1;
    HitContext hit{score,
                   metrics,
                   {x, y},
                   {metrics.m_nOrgX, metrics.m_nOrgY},
                   0,
                   redraw};
    hit.tolerance = hit.documentPixels(kTolerancePixels);

    Grab grab;
    bool held = false;
    ForEachStaveRecord(score, kShapeRow, [&](int at, std::uint8_t* record) {
        held = grabCurve(hit, at, record, grab);
        return !held;
    });
    // Only a curve held whole marks its span; a control point leaves the marks as they are.
    if (held && grab.state == kShapeWhole) {
        LRect marks{};
        CollectSpanMarks(score, kShapeRow, marks);
        JoinRect(redraw, marks);
        LRect span{};
        // Passed through a local variable so that the count MarkObjectSpan may change can be
        // written back.
        int marked = score.MarkedCount();
        MarkObjectSpan(score, kShapeRow, grab.offset, &span, marked);
        score.SetMarkedCount(marked);
        JoinRect(redraw, span);
    }
    if (!held)
        held = grabSecondPass(hit, grab);
    // Comes last because a tuplet's box may surround other objects, which would otherwise be out
    // of reach beneath it.
    if (!held)
        ForEachStaveRecord(score, kShapeRow, [&](int at, std::uint8_t* record) {
            if (IsTag(record, "tupl") && hit.inside(record)) {
                grab = {at, kShapeWhole, -1, SHK_TUPLET};
                held = true;
            }
            return !held;
        });

    // Let go before the edit is opened and also when nothing was hit, so no earlier object stays
    // held.
    state.m_nHeldObject = -1;
    if (!held)
        return 0;
    int kind = kStaveSnapshot;
    if (grab.kind == SHK_BARLINE) {
        const int scope = SystemGlissandoScope(score, kShapeRow);
        // A barline moves in every stave of its system, so a stave snapshot would not cover it; a
        // scope from 1 to 255 widens it further to the score.
        kind = scope >= 1 && scope <= 255 ? kScoreSnapshot : kSystemSnapshot;
    }
    // Opened before the object is held: while one is, edits are not
    // bracketed.
    score.Interaction().ShapeEdit().Open(score, kind);
    state.m_nState = grab.state;
    state.m_nHandle = grab.handle;
    state.m_nKind = grab.kind;
    state.m_nHeldObject = grab.offset;
    // Keeps the box as it was when grabbed, before any drag step changes it.
    StoreHeldBox(state, BoxOf(*StaveRecord(score, kShapeRow, grab.offset)));
    return 1;
}
