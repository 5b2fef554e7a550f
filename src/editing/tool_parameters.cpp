/*
 * Checks the values of the tools that have a parameter dialog against 1 up to a per-tool maximum.
 */
#include "editing/tool_parameters.h"

#include "editing/tool_table.h"

namespace
{

bool within(int value, int last)
{
    return value >= 1 && value <= last;
}

int firstBad(int first, int second, int last)
{
    // The first value is judged first: against 64, the pair 0 and 65 gives 0, while 4 and 65 gives
    // 1.
    if (!within(first, last))
        return 0;
    return within(second, last) ? -1 : 1;
}

} // namespace

int FirstBadToolParameter(int tool, const ToolParameters& values)
{
    switch (tool) {
    case tool_id::kMultiMeasureRest:
        return within(values.nMeasureCount, kMaxMeasureCount) ? -1 : 0;
    case tool_id::kFreeTimeSignature:
        return firstBad(values.nTimeNumerator, values.nTimeDenominator, kMaxSignaturePart);
    case tool_id::kCustomRhythmicGroup:
        return firstBad(values.nGroupDivisions, values.nGroupValue, kMaxSignaturePart);
    default:
        return -1;
    }
}
