/*
 * Turns a staff's stored slope or end offsets into an x shift, in integer arithmetic.
 */
#include "recognition/pages/barlines/system_alignment.h"

#include "recognition/pages/barlines/system_barlines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

int AlignmentOffset(const StaffRecord& staff, int alignMode, int x, int top, int referenceY)
{
    if (alignMode == kAlignBySlope) {
        const int slope = staff.Drift;
        // Adding half the slope rounds the quotient: slope 50 and drop 130 give -(130 + 25) / 50 =
        // -3.
        return slope == 0 ? 0 : -((top - referenceY) + std::abs(slope / 2)) / slope;
    }
    const int length = staff.XEnd - staff.XStart;
    if (length == 0)
        return 0;
    // Between the ends the weights sum to `length`; past one end, the other's weight is clamped to
    // 0.
    const std::int64_t weighted =
        static_cast<std::int64_t>(staff.StartOffset) * std::max(0, staff.XEnd - x) +
        static_cast<std::int64_t>(staff.EndOffset) * std::max(0, x - staff.XStart);
    return static_cast<int>(weighted / length);
}
