#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/staff_detection/staff_detection_steps.h"
#include "recognition/pages/staff_ends/staff_ends.h"

namespace
{

// Each repeat loop of the ends runs at most 5 times.
constexpr int kReachRepeats = 5;

// After a first reach in mode 0 that moved something: up to five times
// extend, reach in mode 0 and cluster, then up to five times reach in mode
// 1 and cluster, each loop stopping after a reach that moved nothing or
// left the outer cluster's x as it was.
void RepeatReach(CRecognitionPage& page, LineSet& set, int side)
{
    const int word = side == kLeftSide ? kSetStartX : kSetEndX;
    const std::int16_t* header = set.entries[0];
    for (int i = 0; i < kReachRepeats; ++i) {
        const int before = header[word];
        ExtendLines(page, set, side);
        const int reach = ReachStaveEnds(page, set, side, 0);
        ClusterLineEnds(page, set, side);
        if (reach != 0 || header[word] == before)
            break;
    }
    for (int i = 0; i < kReachRepeats; ++i) {
        const int before = header[word];
        const int reach = ReachStaveEnds(page, set, side, 1);
        ClusterLineEnds(page, set, side);
        if (reach != 0 || header[word] == before)
            break;
    }
}

} // namespace

void RefineLineSet(CRecognitionPage& page, LineSet& set)
{
    ClusterLineEnds(page, set, kLeftSide);
    ClusterLineEnds(page, set, kRightSide);
    TrimLineSet(set);
    AddLines(page, set);
    ExtendLines(page, set, kLeftSide);
    ClusterLineEnds(page, set, kLeftSide);
    ExtendLines(page, set, kRightSide);
    ClusterLineEnds(page, set, kRightSide);
    TrimLineSet(set);
    const int leftReach = ReachStaveEnds(page, set, kLeftSide, 0);
    ExtendLines(page, set, kLeftSide);
    ClusterLineEnds(page, set, kLeftSide);
    const int rightReach = ReachStaveEnds(page, set, kRightSide, 0);
    ExtendLines(page, set, kRightSide);
    ClusterLineEnds(page, set, kRightSide);
    TrimLineSet(set);
    ClusterLineEnds(page, set, kLeftSide);
    ClusterLineEnds(page, set, kRightSide);
    if (leftReach == 0)
        RepeatReach(page, set, kLeftSide);
    if (rightReach == 0)
        RepeatReach(page, set, kRightSide);
}
