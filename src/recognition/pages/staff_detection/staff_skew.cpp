#include "recognition/pages/staff_detection/long_runs.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_detection/staff_detection_steps.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Only staves longer than 16 RecSixth measure their drift.
constexpr int kDriftLengthSixths = 16;
// Drifts of the top line: level within 15 pixels. (Strong drifts, beyond
// 40, count with the others of their way in every decision.)
constexpr int kLevelDrift = 15;
// A page slants when no staff is level or slants the other way and some
// do this way, or at most 1 with more than 3 or at most 2 with more than 6
// this way.
constexpr int kFewOthers = 1;
constexpr int kSomeSlanting = 3;
constexpr int kMoreOthers = 2;
constexpr int kManySlanting = 6;

// Whether staves drifting one way outnumber the others enough: `others`
// the level staves and those drifting the other way.
bool Slants(int others, int slanting)
{
    return (others == 0 && slanting > 0) || (others <= kFewOthers && slanting > kSomeSlanting) ||
           (others <= kMoreOthers && slanting > kManySlanting);
}

} // namespace

void RemoveBackwardBreakpoints(PageStaffTable& table)
{
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    for (int i = 0; i < count; ++i) {
        StaffRecord& staff = table.Staves[i];
        int breaks = std::clamp(staff.BreakCount, 1, kMaxStaffBreaks);
        for (int b = 1; b < breaks;) {
            if (staff.Breaks[b].x > staff.Breaks[b - 1].x) {
                ++b;
                continue;
            }
            std::copy(staff.Breaks + b + 1, staff.Breaks + breaks, staff.Breaks + b);
            --breaks;
            staff.Breaks[breaks] = StaffBreakpoint{};
        }
        staff.BreakCount = breaks;
        staff.XEnd = staff.Breaks[breaks - 1].x;
    }
}

void MeasureSkew(const CRecognitionPage& page, PageStaffTable& table)
{
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    int negative = 0; // strongly negative and negative
    int level = 0;
    int positive = 0;
    for (int i = 0; i < count; ++i) {
        StaffRecord& staff = table.Staves[i];
        const StaffBreakpoint& first = staff.Breaks[0];
        const StaffBreakpoint& last = staff.Breaks[std::clamp(staff.BreakCount, 1, kMaxStaffBreaks) - 1];
        if (staff.XEnd - staff.XStart > kDriftLengthSixths * page.RecSixth())
            staff.Drift = last.y[0] - first.y[0];
        if (staff.Drift < -kLevelDrift)
            ++negative;
        else if (staff.Drift > kLevelDrift)
            ++positive;
        else
            ++level;
    }
    table.SkewRatio = 0;
    const bool down = Slants(level + negative, positive);
    const bool up = (count > 0 && negative == count) || Slants(level + positive, negative);
    if (!down && !up)
        return;
    // The mean horizontal length per pixel of drift of the staves drifting
    // that way, each ratio rounded, the mean rounded.
    int sum = 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const StaffRecord& staff = table.Staves[i];
        const int drift = staff.Drift;
        if (down ? drift <= kLevelDrift : drift >= -kLevelDrift)
            continue;
        const int length = staff.Breaks[std::clamp(staff.BreakCount, 1, kMaxStaffBreaks) - 1].x - staff.Breaks[0].x;
        sum += (length + std::abs(drift) / 2) / drift;
        ++n;
    }
    table.SkewRatio = n > 0 ? RoundedMean(sum, n) : 0;
}
