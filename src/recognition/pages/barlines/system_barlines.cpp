// The systems whose barlines the system-spanning step writes, and the
// connection check of their staves.

#include "recognition/pages/barlines/system_barlines.h"

#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_stage.h"

#include <algorithm>

namespace
{

// The link and bar marks the spanning step owns, cleared when a system
// turns out not to be joined by barlines.
constexpr std::int32_t kSpanningLinks = kLinkCheckDue | kStaffJoinAbove | kStaffJoinBelow;
constexpr std::int32_t kSpanningBarFlags = kBarFlagSpanningWritten | kBarFlagTwoAbove | kBarFlagTwoBelow;

void ClearSpanningMarks(PageStaffTable& table, int first, int end)
{
    for (int t = first; t < end; ++t) {
        table.Staves[t].Links &= ~kSpanningLinks;
        table.Staves[t].BarFlags &= ~kSpanningBarFlags;
    }
}

// Header fields 2 and 3 of a barline block: the accepted system barlines
// of the staff found not to continue above it, and below it.
std::int16_t& NotAboveCount(BarlineBlock& block)
{
    return block.rows[0].top;
}
std::int16_t& NotBelowCount(BarlineBlock& block)
{
    return block.rows[0].right;
}

// The connection check of a group whose staves are joined at the left end:
// a staff whose barlines mostly do not continue above (below) it is not
// joined by them to the staff above (below). Returns false when a staff has
// no barline left to judge by; the group's spanning marks are then cleared.
bool CheckConnections(PageStaffTable& table, PageBarlines& barlines, int first, int end)
{
    for (int t = first; t < end; ++t) {
        StaffRecord& staff = table.Staves[t];
        BarlineBlock& block = barlines.blocks[t];
        int c = block.Count();
        const int notAbove = NotAboveCount(block);
        const int notBelow = NotBelowCount(block);
        if (staff.Flags != 0) {
            staff.Flags |= kStaffLeftStroke;
            --c;
        }
        if (staff.Links != 0) {
            staff.Links |= kLinkConnector;
            --c;
        }
        if (c < 1) {
            ClearSpanningMarks(table, first, end);
            return false;
        }
        if (notAbove > c / 2) {
            staff.BarFlags &= ~kBarFlagTwoAbove;
            staff.Links &= ~kStaffJoinAbove;
            if (t > first) {
                table.Staves[t - 1].BarFlags &= ~kBarFlagTwoBelow;
                table.Staves[t - 1].Links &= ~kStaffJoinAbove;
            }
        }
        if (notBelow > c / 2) {
            staff.BarFlags &= ~kBarFlagTwoBelow;
            staff.Links &= ~kStaffJoinBelow;
            if (t + 1 < end) {
                table.Staves[t + 1].BarFlags &= ~kBarFlagTwoAbove;
                table.Staves[t + 1].Links &= ~kStaffJoinBelow;
            }
        }
    }
    return true;
}

} // namespace

void VerifySystemBarlines(CRecognitionPage& page, int first, int end, int scan,
                          std::span<std::int16_t> counts)
{
    PageStaffTable* table = PageStaves(page);
    PageBarlines* barlines = PageBarlineBuffer(page);
    PageBarlines* space = PageSpaceBarlineBuffer(page);
    if (table == nullptr || barlines == nullptr || space == nullptr || first < 0 ||
        end > std::min(table->Count, kMaxPageStaves) || first >= end)
        return;
    const BarlineBlock& merged = space->blocks[first];
    // 1. The reference y: the first staff's top line at the first merged row.
    const int referenceY = StaffLinesAt(table->Staves[first], merged.rows[1].left).y[0];
    for (int t = first; t < end; ++t) {
        NotAboveCount(barlines->blocks[t]) = 0;
        NotBelowCount(barlines->blocks[t]) = 0;
    }
    // 2. Every merged candidate.
    const int rows = std::min(merged.Count(), kBarlineRowsPerStaff);
    for (int i = 1; i < rows; ++i)
        if (merged.rows[i].kind != kBarNone)
            VerifySystemBarline(page, i, first, end, referenceY, scan, counts);
    // 3. The connection check.
    if ((table->Staves[first].Links & kLinkCheckDue) != 0 &&
        !CheckConnections(*table, *barlines, first, end))
        return;
    // 4. Thin and thick.
    ClassifyBarlineWidths(page, first, end);
}

void FindSystemBarlines(CRecognitionPage& page, std::span<std::int16_t> counts)
{
    PageStaffTable* table = PageStaves(page);
    PageBarlines* barlines = PageBarlineBuffer(page);
    if (table == nullptr || barlines == nullptr)
        return;
    const int count = std::min(table->Count, kMaxPageStaves);
    for (int first = 0; first < count - 1;) {
        SetBarlineCount(barlines->blocks[first], 1);
        int end = first + 1;
        bool candidatesAbove = false;
        for (; end < count && (table->Staves[end].Flags & kStaffJoinAbove) != 0; ++end) {
            SetBarlineCount(barlines->blocks[end], 1);
            candidatesAbove = candidatesAbove || (table->Staves[end].BarFlags & kBarFlagTwoAbove) != 0;
        }
        if (candidatesAbove) {
            VerifySystemBarlines(page, first, end, 0, counts);
        } else {
            ClearSpanningMarks(*table, first, end);
            // The page's last system is verified all the same, without
            // keeping the per-staff scan away.
            if (end == count)
                VerifySystemBarlines(page, first, end, 1, counts);
        }
        first = end;
    }
}
