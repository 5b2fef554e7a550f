/*
 * Computes a slur's four curve points and writes them into its start and end records. LayoutSlur
 * takes the ends from the caller or from the first and last chord found by ChordsBetween, gets the
 * inner points from the caller or from SlurControlPoints, and stores the points from left to
 * right. The end record is then made as a copy of the start record. The anchor offsets come last,
 * because they differ between the two and depend on the new box.
 */
#include "layout/slur_layout.h"

#include "geometry/bezier_curve.h"
#include "store/cursor_stream.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/staff_row.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

std::uint8_t* SlurStaveRecord(IScoreHost& score, int offset)
{
    return CursorStreamOf(score.GetContext(), 0).At(offset);
}

bool IsChord(const std::uint8_t* record)
{
    return HasTag(record, "vrte") || HasTag(record, "grcn");
}

// The first and the last chord between the slur's two records, the chords
// its span covers; -1 when there is none.
struct CoveredChords {
    int nFirst = -1;
    int nLast = -1;
};

CoveredChords ChordsBetween(IScoreHost& score, int slur, int end)
{
    CoveredChords chords;
    const std::uint8_t* start = SlurStaveRecord(score, slur);
    // The walk begins past the slur's own record. A missing record or a size of 0 ends it, since a
    // size of 0 would never advance.
    for (int at = slur + RecordSizeOf(start); at < end;) {
        const std::uint8_t* record = SlurStaveRecord(score, at);
        if (record == nullptr || RecordSizeOf(record) == 0)
            break;
        if (IsChord(record)) {
            chords.nFirst = chords.nFirst < 0 ? at : chords.nFirst;
            chords.nLast = at;
        }
        at += RecordSizeOf(record);
    }
    return chords;
}

// There is no null check, so the offset must be one that ChordsBetween found.
const SRect& BoxAt(IScoreHost& score, int offset)
{
    return reinterpret_cast<const VovObject*>(SlurStaveRecord(score, offset))->m_rcBox;
}

} // namespace

void SlurControlPoints(int x0, int y0, int x1, int y1, bool below, SPoint& c1, SPoint& c2)
{
    // The construction bends a curve to the left of its way: upward from
    // left to right. A slur bends away from its notes, so a curve that
    // would bend toward them is built from its other end.
    const bool leftToRight = x1 >= x0;
    BezierCurve curve;
    // True for a slur below running right and for one above running left. The inner points are
    // handed back crosswise, so c1 still belongs to (x0, y0).
    if (leftToRight == below) {
        curve.p0 = {x1, y1};
        curve.p3 = {x0, y0};
        CurveControlPoints(curve, false);
        c1 = curve.p2;
        c2 = curve.p1;
        return;
    }
    curve.p0 = {x0, y0};
    curve.p3 = {x1, y1};
    CurveControlPoints(curve, false);
    c1 = curve.p1;
    c2 = curve.p2;
}

int LayoutSlur(IScoreHost& score, int slur, int end, int direction, const SRect* ends,
               const SRect* controls)
{
    std::uint8_t* start = SlurStaveRecord(score, slur);
    std::uint8_t* tail = SlurStaveRecord(score, end);
    if (slur < 0 || !HasTag(start, "slur") || !HasTag(tail, "slu-"))
        return -1;
    const auto& slurObject = *reinterpret_cast<const VovObject*>(start);
    const CoveredChords covered = ChordsBetween(score, slur, end);
    int x0, y0, x1, y1;
    bool below;
    if (ends != nullptr) {
        x0 = ends->left;
        y0 = ends->top;
        x1 = ends->right;
        y1 = ends->bottom;
        below = direction > 0;
    } else {
        const int first = covered.nFirst;
        const int last = covered.nLast;
        // Ends taken from chords need two different ones; ends given by the caller are not held to
        // this.
        if (first < 0 || first == last)
            return -1;
        const SRect& a = BoxAt(score, first);
        const SRect& b = BoxAt(score, last);
        const int space = StaffMetricsOf(score.GetContext(), 0, nullptr).m_nSpace;
        // With direction 0 the side is read from the old box, before SetBounds replaces it: a top
        // of 12 keeps the slur below, a top of -12 above.
        below = direction != 0 ? direction > 0 : slurObject.m_rcBox.top > 0;
        x0 = a.left;
        x1 = b.right;
        y0 = below ? a.bottom + space : a.top - space;
        y1 = below ? b.bottom + space : b.top - space;
    }
    SPoint from{x0, y0};
    SPoint to{x1, y1};
    // A slur above is worked out from right to left. One from 100 to 200 becomes 200 to 100 here,
    // and the swap after the construction turns it round again. Given inner points are swapped
    // along, so each stays with its end.
    if (!below)
        std::swap(from, to);
    SPoint c1{};
    SPoint c2{};
    if (controls != nullptr) {
        c1 = {controls->left, controls->top};
        c2 = {controls->right, controls->bottom};
        if (!below)
            std::swap(c1, c2);
    } else {
        SlurControlPoints(from.x, from.y, to.x, to.y, below, c1, c2);
    }
    if (to.x < from.x) {
        std::swap(from, to);
        std::swap(c1, c2);
    }
    const SPoint points[4] = {from, c1, c2, to};
    // A Bezier curve stays within the hull of its four points, so a box around them holds the
    // whole curve, though it may be larger.
    LRect box{from.x, from.y, from.x, from.y};
    for (int n = 0; n < 4; ++n) {
        CurveView(start).m_aPoints[n] = {static_cast<std::int16_t>(points[n].x),
                                         static_cast<std::int16_t>(points[n].y)};
        box.left = std::min(box.left, points[n].x);
        box.top = std::min(box.top, points[n].y);
        box.right = std::max(box.right, points[n].x);
        box.bottom = std::max(box.bottom, points[n].y);
    }
    auto& object = *reinterpret_cast<VovObject*>(start);
    object.SetBounds(box);

    // Anchors: the slur's reaches back to the first chord it covers, the
    // end's forward to the last.
    const int firstChord = covered.nFirst;
    const int lastChord = covered.nLast;
    // The copy must follow the writing of points and bounds, so that both records agree; it also
    // overwrites the tag, whose last letter is then set again.
    std::memcpy(tail, start, sizeof(CurveRecord));
    RecordHeaderOf(tail).m_szTag[3] = '-';
    auto& endObject = *reinterpret_cast<VovObject*>(tail);
    const int endWidth = endObject.m_rcBox.right - endObject.m_rcBox.left;
    if (firstChord >= 0) {
        // RowKeyX adds this offset to the box left. With the first chord at 90 and the box at 100
        // the offset is -10 and the key 90; a chord starting further right gives 0.
        const int reach = BoxAt(score, firstChord).left - object.m_rcBox.left;
        object.m_nAnchorDx = static_cast<std::int16_t>(std::min(reach, 0));
        // With the last chord ending at 220, the box left at 100 and a width of 110, the larger of
        // 120 and 110 gives the key 220.
        endObject.m_nAnchorDx = static_cast<std::int16_t>(
            std::max(BoxAt(score, lastChord).right - endObject.m_rcBox.left, endWidth));
    } else {
        // Reached only with given ends, since the other path has already returned without two
        // chords.
        object.m_nAnchorDx = 0;
        endObject.m_nAnchorDx =
            static_cast<std::int16_t>(endObject.m_rcBox.right - object.m_rcBox.left);
    }
    return slur;
}
