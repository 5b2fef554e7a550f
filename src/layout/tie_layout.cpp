/*
 * Turns the span between two tied notes into a four-point curve in stave coordinates and stores
 * it, with its bounding box, in the tie's records. An offset of 0 stands for a half that is
 * absent, so a tie over a system break is laid out one half at a time.
 */
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/records/record_view.h"

#include <algorithm>
#include <cstring>

int LayoutTie(IScoreHost& score, int start, int end, int x1, int y, int x2, bool below)
{
    const int written = start > 0 ? start : end;
    std::uint8_t* record = StaveBytes(score, 0, written);
    if (record == nullptr || RecordSizeOf(record) < 38)
        return -1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    const int s = metrics.m_nSpace;
    const int side = below ? 1 : -1;
    const int f = std::min(s - 1, (x2 - x1) / 4);
    x1 -= metrics.m_nOrgX;
    x2 -= metrics.m_nOrgX;
    int endY = y - metrics.m_nOrgY + side * (s - 5 * f / 8);
    int controlY = endY + side * (f / 2);
    // Division truncates toward zero, so -3 / 8 and 3 / 8 both give 0; the sign test tells those
    // two spaces apart.
    const bool sameSign = (endY < 0) == (controlY < 0);
    // With s 8, a span of 16 and y on the origin, f is 4, endY 6 and controlY 8: different spaces,
    // so they move to 8 and 12.
    if (s > 0 && (controlY / s != endY / s || !sameSign)) {
        controlY += side * (s / 2);
        endY += side * (s / 3);
    }
    const int left = x1 + 3 * f / 4;
    const int right = x2 - 3 * f / 4;
    const SPoint points[4] = {
        {left, endY}, {left + f, controlY}, {right - f, controlY}, {right, endY}};
    for (int n = 0; n < 4; ++n)
        CurveView(record).m_aPoints[n] = {static_cast<std::int16_t>(points[n].x),
                                          static_cast<std::int16_t>(points[n].y)};
    StoreBox(*reinterpret_cast<VovObject*>(record),
             {std::min(left, right - f), std::min(endY, controlY), std::max(right, left + f),
              std::max(endY, controlY)});
    if (start > 0 && end > 0) {
        if (std::uint8_t* tail = StaveBytes(score, 0, end);
            tail != nullptr && RecordSizeOf(tail) >= 42) {
            // The copy also carries the id and voice already marked in the start record; only the
            // tag has to differ.
            std::memcpy(tail, record, 42);
            std::memcpy(tail, "tie-", 4);
        }
    }
    return written;
}
