/*
 * Turns staff steps into stave distances and moves a curve by such a distance. The space comes
 * from the stave height, half a space per step gives dy, and MoveCurve applies dy before testing
 * whether the bow must be mirrored.
 */
#include "transposition/transpose_stave.h"

#include "geometry/staff_metrics.h"
#include "store/records/span_records.h"

#include <algorithm>
#include <cstdlib>

int TransposeStaffSpace(const CStaffMetrics& metrics)
{
    return (metrics.m_nHeight + 2) / 4;
}

int StepsToDy(int steps, int space)
{
    // Three steps at a space of 5 give (15 + 1) / 2 = 8; the sign is put on afterwards, so moves
    // up and down are equally long.
    const int size = (std::abs(steps) * space + 1) / 2;
    return steps > 0 ? -size : size;
}

void MoveCurve(CurveRecord& curve, int dy, std::optional<bool> below)
{
    OffsetSRect(curve.m_Header.m_rcBox, 0, dy);
    for (CurvePoint& point : curve.m_aPoints)
        point.y = static_cast<std::int16_t>(point.y + dy);
    if (!below)
        return;
    const CurvePoint& from = curve.m_aPoints[0];
    const CurvePoint& to = curve.m_aPoints[3];
    bool turned = false;
    for (int n = 1; n <= 2; ++n) {
        CurvePoint& point = curve.m_aPoints[n];
        const int line = to.x == from.x ? from.y
                                        : from.y + (to.y - from.y) * (point.x - from.x) / (to.x - from.x);
        // Stave y grows downwards: below the line is the larger y.
        if ((*below && point.y < line) || (!*below && point.y > line)) {
            point.y = static_cast<std::int16_t>(2 * line - point.y);
            turned = true;
        }
    }
    if (!turned)
        return;
    // A turned point may leave the shifted box.
    SRect box = kEmptyUnionSRect;
    for (const CurvePoint& point : curve.m_aPoints) {
        box.left = std::min(box.left, point.x);
        box.right = std::max(box.right, point.x);
        box.top = std::min(box.top, point.y);
        box.bottom = std::max(box.bottom, point.y);
    }
    curve.m_Header.m_rcBox = box;
}
