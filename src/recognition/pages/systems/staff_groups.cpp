#include "recognition/pages/systems/system_detection.h"
#include "recognition/pages/systems/system_detection_steps.h"

#include <algorithm>

namespace
{

// Staves of a piano system; a group of more than this many staves all
// joined at the right is checked by barline detection as a whole.
constexpr int kPairStaves = 2;

bool HasBits(std::int32_t word, std::int32_t bits)
{
    return (word & bits) == bits;
}

// The upper staff of a two-staff system: joined below and not above; the
// lower one the other way round. `word` is Flags or Links.
bool UpperOfPair(std::int32_t word)
{
    return HasBits(word, kStaffJoinBelow) && !HasBits(word, kStaffJoinAbove);
}
bool LowerOfPair(std::int32_t word)
{
    return HasBits(word, kStaffJoinAbove) && !HasBits(word, kStaffJoinBelow);
}

} // namespace

void MarkStaffGroups(PageStaffTable& table)
{
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    int t = 0;
    while (t < count) {
        const std::int32_t flags = table.Staves[t].Flags;
        if (HasBits(flags, kStaffJoinAbove) || !HasBits(flags, kStaffJoinBelow)) {
            ++t;
            continue;
        }
        int o = t + 1;
        while (o < count - 1 && HasBits(table.Staves[o].Flags, kStaffJoinBelow))
            ++o;
        bool missingConnector = false;
        bool allJoined = true;
        for (int m = t; m < o; ++m) {
            missingConnector = missingConnector || !HasBits(table.Staves[m].Links, kLinkConnector);
            allJoined = allJoined && HasBits(table.Staves[m].Links, kStaffJoinBelow);
        }
        if (missingConnector)
            for (int m = t; m < o; ++m) {
                table.Staves[m].Links |= kLinkCheckDue | kStaffJoinBelow;
                table.Staves[m + 1].Links |= kLinkCheckDue | kStaffJoinAbove;
            }
        if (o - t + 1 > kPairStaves && allJoined)
            for (int m = t; m <= o; ++m)
                table.Staves[m].Links |= kLinkCheckDue;
        t = o + 1;
    }
}

void PairStaves(PageStaffTable& table)
{
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    if (count % kPairStaves != 0)
        return;
    int matching = 0;
    for (int k = 0; k + 1 < count; k += kPairStaves) {
        const StaffRecord& upper = table.Staves[k];
        const StaffRecord& lower = table.Staves[k + 1];
        if (!UpperOfPair(upper.Flags) || !LowerOfPair(lower.Flags))
            return;
        matching += (UpperOfPair(upper.Links) ? 1 : 0) + (LowerOfPair(lower.Links) ? 1 : 0);
    }
    if (2 * matching <= count)
        return;
    for (int k = 0; k + 1 < count; k += kPairStaves) {
        table.Staves[k].Links |= kStaffJoinBelow;
        table.Staves[k + 1].Links |= kStaffJoinAbove;
    }
}
