// The line check of every staff before its stave is made, and the removal
// of a staff that fails it.

#include "recognition/pages/score_records/staff_sizes.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// How far, in RecUnit, a line gap may differ from the staff's line spacing
// and still place the lines.
constexpr int kGapToleranceUnits = 4;
// Good gaps a breakpoint needs to be kept, and to be repaired from.
constexpr int kGoodGapsNeeded = 3;
constexpr int kLineGaps = kStaffLineCount - 1;

// Repairs one breakpoint; false when fewer than three of its gaps are good.
bool CheckBreakpoint(StaffBreakpoint& lines, int spacing, int tolerance)
{
    bool good[kLineGaps] = {};
    int goodCount = 0;
    int estimateSum = 0;
    for (int gap = kLineGaps - 1; gap >= 0; --gap) {
        const int lower = gap + 1;
        if (std::abs(lines.y[lower] - lines.y[gap] - spacing) > tolerance)
            continue;
        good[gap] = true;
        ++goodCount;
        estimateSum += lines.y[lower] - lower * spacing;
    }
    if (goodCount < kGoodGapsNeeded)
        return false;
    if (goodCount == kLineGaps)
        return true;
    const int top = (estimateSum + 2) / 3;
    for (int line = 1; line < kStaffLineCount; ++line)
        if (!good[line - 1])
            lines.y[line] = top + line * spacing;
    return true;
}

// Mends the join bits of the staves around a dropped one in one word: to
// the next (0x4) and to the previous (0x8).
void MendJoins(std::int32_t StaffRecord::*word, PageStaffTable& table, int index)
{
    const std::int32_t dropped = table.Staves[index].*word;
    const bool toPrevious = (dropped & kStaffJoinAbove) != 0;
    const bool toNext = (dropped & kStaffJoinBelow) != 0;
    if (toPrevious && !toNext && index > 0)
        table.Staves[index - 1].*word &= ~kStaffJoinBelow;
    if (toNext && !toPrevious && index + 1 < table.Count)
        table.Staves[index + 1].*word &= ~kStaffJoinAbove;
}

void DropBlock(PageBarlines* buffer, int index, int count)
{
    if (buffer == nullptr)
        return;
    std::copy(buffer->blocks + index + 1, buffer->blocks + count, buffer->blocks + index);
    std::memset(&buffer->blocks[count - 1], 0, sizeof(BarlineBlock));
}

} // namespace

static_assert(kBracketToNext == kStaffJoinBelow && kBracketToPrevious == kStaffJoinAbove,
              "the group words join as the staves do");

bool CheckStaffLines(const CRecognitionPage& page, StaffRecord& staff)
{
    const int tolerance = kGapToleranceUnits * page.RecUnit();
    const int breaks = std::clamp(staff.BreakCount, 0, kMaxStaffBreaks);
    bool sound = true;
    for (int b = 0; b < breaks; ++b)
        sound = CheckBreakpoint(staff.Breaks[b], staff.LineSpacing, tolerance) && sound;
    return sound;
}

void DropPageStaff(PageStaffTable& table, PageBarlines* barlines, PageBarlines* spaceBarlines,
                   int index)
{
    const int count = std::min(table.Count, kMaxPageStaves);
    if (index < 0 || index >= count)
        return;
    for (std::int32_t StaffRecord::*word : {&StaffRecord::Flags, &StaffRecord::Links,
                                            &StaffRecord::BracketWord, &StaffRecord::BraceWord})
        MendJoins(word, table, index);
    std::copy(table.Staves + index + 1, table.Staves + count, table.Staves + index);
    std::memset(&table.Staves[count - 1], 0, sizeof(StaffRecord));
    DropBlock(barlines, index, count);
    DropBlock(spaceBarlines, index, count);
    table.Count = count - 1;
    SetCurrentStaff(table, std::min(table.Current, std::max(table.Count - 1, 0)));
}
