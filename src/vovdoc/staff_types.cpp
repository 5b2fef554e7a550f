/*
 * Looks up, appends and merges the rows of a staff-type table and points staff entries at them by
 * row index. No row is moved or removed and new ones go behind the last, so indices already stored
 * in staff entries stay valid. Merging and resizing both look for a matching row before they add
 * one. The score-wide resize hands each score part's master table and its system tables to the
 * same per-table routine.
 */
#include "staff_types.h"

#include "system_walk.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Clamping keeps a stored count that is negative or above the maximum from carrying a loop or an
// append outside the row array.
int countOf(const StaffTypeTable& table)
{
    return std::clamp<int>(table.m_nCount, 0, kMaxStaffTypes);
}

bool matches(int value, int wanted)
{
    return wanted < 0 || value == wanted;
}

// Does not look for an equal row, so a caller that wants no duplicates searches first.
int appendRow(StaffTypeTable& table, int lines, int size, int third)
{
    const int count = countOf(table);
    if (count >= kMaxStaffTypes)
        return -1;
    table.m_aTypes[count] = {static_cast<std::int16_t>(lines), static_cast<std::int16_t>(size),
                             static_cast<std::int16_t>(third)};
    table.m_nCount = static_cast<std::int16_t>(count + 1);
    return count;
}

// The row of `own` with `lines` lines nearest in size to `size` and nearer
// than `tolerance`; -1 when none.
int nearestWithin(const StaffTypeTable& own, int lines, int size, int tolerance)
{
    int best = -1;
    // Starting at the tolerance makes the limit exclusive: with tolerance 25 and wanted size 100,
    // a row of size 80 qualifies but one of 75 does not. A tolerance of 0 accepts nothing.
    int bestDistance = tolerance;
    for (int i = 0; i < countOf(own); ++i) {
        const StaffType& row = own.m_aTypes[i];
        const int distance = std::abs(row.m_nSize - size);
        if (row.m_nLineCount == lines && distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

namespace StaffTypes
{

int Append(StaffTypeTable& table)
{
    return appendRow(table, 5, 100, 25);
}

int Find(const StaffTypeTable& table, int lines, int size, int third)
{
    for (int i = 0; i < countOf(table); ++i) {
        const StaffType& row = table.m_aTypes[i];
        if (matches(row.m_nLineCount, lines) && matches(row.m_nSize, size) &&
            matches(row.m_nExtra, third))
            return i;
    }
    return -1;
}

int FindOrAdd(StaffTypeTable& table, int lines, int size, int third)
{
    if (lines <= 0 || size <= 0)
        return -1;
    const int found = Find(table, lines, size, third);
    return found >= 0 ? found : appendRow(table, lines, size, third);
}

int Differs(const StaffTypeTable& table, const StaffTypeTable& other)
{
    // Once the counts are known to be equal, the loop bound taken from one table holds for both.
    if (table.m_nCount != other.m_nCount)
        return 1;
    for (int i = 0; i < countOf(table); ++i) {
        const StaffType& a = table.m_aTypes[i];
        const StaffType& b = other.m_aTypes[i];
        if (a.m_nLineCount != b.m_nLineCount || a.m_nSize != b.m_nSize)
            return 1;
    }
    return 0;
}

int FindClosest(const StaffTypeTable& table, int size, int lines)
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < countOf(table); ++i) {
        const StaffType& row = table.m_aTypes[i];
        if (row.m_nLineCount != lines)
            continue;
        const int distance = std::abs(row.m_nSize - size);
        // The first row with the right line count is taken at any distance; a later one must be
        // strictly nearer.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace StaffTypes

int MergeStaffTypes(StaffTypeTable& own, const StaffTypeTable& other, int (&map)[kMaxStaffTypes],
                    StaffTypeTable* unplaced)
{
    // Elements beyond the rows of `other` stay -1.
    std::fill(std::begin(map), std::end(map), -1);
    int waiting[kMaxStaffTypes];
    int waitingCount = 0;
    for (int i = 0; i < countOf(other); ++i) {
        const StaffType& row = other.m_aTypes[i];
        // The third word is ignored here, so rows differing only in it share one index, and a
        // repeated row of `other` finds the one just appended.
        const int same = StaffTypes::Find(own, row.m_nLineCount, row.m_nSize, -1);
        if (same >= 0)
            map[i] = same;
        else if (countOf(own) < kMaxStaffTypes)
            map[i] = appendRow(own, row.m_nLineCount, row.m_nSize, row.m_nExtra);
        else
            waiting[waitingCount++] = i;
    }
    if (waitingCount == 0)
        return 0;

    int largest = 0;
    for (int i = 0; i < countOf(own); ++i)
        largest = std::max<int>(largest, own.m_aTypes[i].m_nSize);
    // Integer division: a largest size of 90 gives 22, so a difference of 21 passes and 22 does
    // not.
    const int tolerance = largest / 4;
    int left = 0;
    for (int w = 0; w < waitingCount; ++w) {
        const int i = waiting[w];
        const StaffType& row = other.m_aTypes[i];
        map[i] = nearestWithin(own, row.m_nLineCount, row.m_nSize, tolerance);
        if (map[i] >= 0)
            continue;
        ++left;
        // The row is counted even when `unplaced` has no room to list it.
        if (unplaced != nullptr)
            appendRow(*unplaced, row.m_nLineCount, row.m_nSize, 0);
    }
    return left;
}

void AssignStaffTypes(StaffTypeTable& types, SystemStaffTable& table, int plainType, int size,
                      int gap, int lastGap)
{
    const int count = std::clamp<int>(table.m_nCount, 0, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        StaffEntry& entry = table.m_aEntries[i];
        // An entry whose type index lies beyond the table keeps it but still gets its new gap.
        if (entry.m_bStaffType < countOf(types)) {
            const StaffType& type = types.m_aTypes[entry.m_bStaffType];
            // A {5, 100, 25} row is not plain because of its third word; at size 90 it leads to
            // {5, 90, 25}, which later entries of that type find again.
            const int chosen =
                type.m_nLineCount == 5 && type.m_nExtra == 0
                    ? plainType
                    : StaffTypes::FindOrAdd(types, type.m_nLineCount, size, type.m_nExtra);
            if (chosen >= 0)
                entry.m_bStaffType = static_cast<std::uint8_t>(chosen);
        }
        entry.m_nGapBelow = static_cast<std::int16_t>(i == count - 1 ? lastGap : gap);
    }
}

int SetAllStaffSizes(ScoreContext* context)
{
    StaffTypeTable* types = GetScoreContextHeader(context);
    if (types == nullptr)
        return 0;
    // Settled before any entry or the cursor is touched, so a full table can end the call early.
    int small = StaffTypes::Find(*types, 5, 90, 0);
    if (small < 0)
        small = appendRow(*types, 5, 90, 0);
    if (small < 0)
        return 0;

    constexpr int kSize = 90, kGap = 200, kLastGap = 300;
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    ResetCursor(context, 0);
    for (int s = 0; s < GetScorePartCount(context); ++s) {
        if (!SelectScorePart(context, 0, s))
            continue;
        AssignStaffTypes(*types, *GetLevelStaffTable(context, 0), small, kSize, kGap, kLastGap);
        ForEachSystemTable(context, 0, [&](SystemStaffTable& table, int) {
            AssignStaffTypes(*types, table, small, kSize, kGap, kLastGap);
        });
    }
    RestoreCursor(context, 0, mark);
    return 1;
}
