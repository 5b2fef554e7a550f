/*
 * Finds how far a tie or slur reaches in x at either end, chords included. SpanStartX and SpanEndX
 * read the curve's points, let CurveOverhang estimate a margin beyond the end point, and then
 * compare that stretch with the row's chord boxes. A chord that holds the end point decides the
 * result before one that only touches the margin.
 */
#include "layout/span_limits.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/records/record_view.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The size is tested so that the four points can be read without leaving the record.
bool isCurve(const std::uint8_t* record)
{
    return record != nullptr && RecordSizeOf(record) >= sizeof(CurveRecord) &&
           (IsTag(record, "tieb") || IsTag(record, "tie-") || IsTag(record, "slur") ||
            IsTag(record, "slu-"));
}

// Calls visit(box) for the box of every chord of the row in stream order,
// while visit returns true.
template <typename Visit> void forEachChordBox(IScoreHost& score, int row, Visit&& visit)
{
    ForEachStaveRecord(score, row, [&](int, std::uint8_t* record) {
        if (!IsChordTag(record))
            return true;
        return visit(reinterpret_cast<const VovObject*>(record)->m_rcBox);
    });
}

} // namespace

CurvePoints ReadCurvePoints(const std::uint8_t* record)
{
    CurvePoints points;
    for (int n = 0; n < 4; ++n)
        points.p[n] = {CurveView(record).m_aPoints[n].x, CurveView(record).m_aPoints[n].y};
    return points;
}

void WriteCurvePoints(std::uint8_t* record, const CurvePoints& points)
{
    for (int n = 0; n < 4; ++n) {
        // Coordinates are stored in 16 bits; larger values do not survive the cast.
        CurveView(record).m_aPoints[n] = {static_cast<std::int16_t>(points.p[n].x),
                                          static_cast<std::int16_t>(points.p[n].y)};
    }
}

// A fifth of the length, reduced as the end gets steeper, and at most four spaces. Run 10, rise 0
// and length 100 give 20; with rise 10 it is 10000 / 1000 = 10. The products are 64-bit because
// run squared times length can exceed an int, and a run of 0 or less returns early, which also
// keeps the divisor above 0.
int CurveOverhang(int run, int rise, int length, int space)
{
    if (run <= 0)
        return 0;
    const std::int64_t square = static_cast<std::int64_t>(run) * run;
    const std::int64_t e =
        square * length / ((square + static_cast<std::int64_t>(rise) * rise) * 5);
    return static_cast<int>(std::clamp<std::int64_t>(e, 0, 4LL * space));
}

int SpanStartX(IScoreHost& score, int row, int offset)
{
    const std::uint8_t* record = StaveBytes(score, row, offset);
    if (!isCurve(record))
        return -1;
    const CurvePoints c = ReadCurvePoints(record);
    const int x0 = c.p[0].x;
    const int e = CurveOverhang(c.p[1].x - x0, c.p[1].y - c.p[0].y, c.p[3].x - x0,
                                StaveMetrics(score, row).m_nSpace);
    int holder = -1;
    forEachChordBox(score, row, [&](const SRect& box) {
        // The right edge is exclusive. A chord holding the start point puts the limit one unit
        // left of its box.
        if (box.left <= x0 && x0 < box.right) {
            holder = box.left - 1;
            return false;
        }
        return true;
    });
    if (holder != -1 || e == 0)
        return holder != -1 ? holder : x0;
    // No chord holds the point, so the margin counts. With x0 100 and e 10 the result is 90, but a
    // chord from 80 to 95 makes it 79. The walk does not stop, so the last such chord in stream
    // order wins.
    int result = x0 - e;
    forEachChordBox(score, row, [&](const SRect& box) {
        if (box.left <= x0 && box.right > x0 - e)
            result = box.left - 1;
        return true;
    });
    return result;
}

int SpanEndX(IScoreHost& score, int row, int offset)
{
    const std::uint8_t* record = StaveBytes(score, row, offset);
    if (!isCurve(record))
        return -1;
    const CurvePoints c = ReadCurvePoints(record);
    const int x3 = c.p[3].x;
    const int e = CurveOverhang(x3 - c.p[2].x, c.p[2].y - c.p[3].y, x3 - c.p[0].x,
                                StaveMetrics(score, row).m_nSpace);
    bool held = false;
    int reaching = -1;
    bool found = false;
    forEachChordBox(score, row, [&](const SRect& box) {
        if (box.left <= x3 && x3 < box.right) {
            held = true;
            return false;
        }
        // The first chord touching the margin is remembered, but the walk goes on, because a later
        // one may still hold the end point.
        if (!found && box.left <= x3 + e && box.right > x3) {
            found = true;
            reaching = box.left;
        }
        return true;
    });
    if (held)
        return x3;
    // With x3 200 and e 10, a chord starting at 205 gives 205; with none the result is 210.
    return found ? reaching : x3 + e;
}
