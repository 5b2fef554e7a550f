/*
 * Turns the difference between two staff tables into stave insertions and deletions, planned in
 * full before the first stave is touched. The walk then carries out each step on both the current
 * table and the staves of cursor 0's system, so that an entry and its stave keep the same index. A
 * failed step ends the walk at once, before the target is copied. That copy comes after the last
 * step and also brings across changes in entries whose parts matched.
 */
#include "staff_sync.h"

#include "score_cursor.h"
#include "score_header.h"
#include "tree_delete.h"
#include "tree_insert.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int kSyncCursor = 0;

struct SyncStep {
    bool insert;     // else delete
    int index;       // stave and entry index at the time of the step
    int targetEntry; // for an insertion: the entry to copy
};

// The steps of the walk over both tables, in the order they are made.
std::vector<SyncStep> planSync(const SystemStaffTable& current, const SystemStaffTable& target)
{
    // A working copy of the parts takes the place of the current table, so each planned index
    // already counts the steps before it. Parts 1, 3, 4 against 1, 2, 4 give an insertion at 1,
    // then a deletion at 2, where part 3 has moved to.
    std::vector<std::uint8_t> parts;
    for (int i = 0; i < current.m_nCount; ++i)
        parts.push_back(current.m_aEntries[i].m_bPart);
    std::vector<SyncStep> steps;
    int j = 0;
    while (j < static_cast<int>(parts.size()) && j < target.m_nCount) {
        const std::uint8_t wanted = target.m_aEntries[j].m_bPart;
        if (parts[j] == wanted) {
            ++j;
        } else if (wanted < parts[j]) {
            steps.push_back({true, j, j});
            parts.insert(parts.begin() + j, wanted);
            ++j;
        } else {
            steps.push_back({false, j, -1});
            parts.erase(parts.begin() + j);
        }
    }
    // What is left matches no target entry. Each deletion closes the list up, so the index stays
    // j.
    while (static_cast<int>(parts.size()) > j) {
        steps.push_back({false, j, -1});
        parts.pop_back();
    }
    for (int k = j; k < target.m_nCount; ++k)
        steps.push_back({true, k, k});
    return steps;
}

void openEntry(SystemStaffTable& table, int index, const StaffEntry& entry)
{
    // Copied from the back, as the ranges overlap; the array needs room for one entry more than
    // the count.
    std::copy_backward(table.m_aEntries + index, table.m_aEntries + table.m_nCount,
                       table.m_aEntries + table.m_nCount + 1);
    table.m_aEntries[index] = entry;
    ++table.m_nCount;
}

void closeEntry(SystemStaffTable& table, int index)
{
    std::copy(table.m_aEntries + index + 1, table.m_aEntries + table.m_nCount,
              table.m_aEntries + index);
    --table.m_nCount;
    table.m_aEntries[table.m_nCount] = StaffEntry{};
}

// Inserts a stave at `index` of cursor 0's system: before the stave there, or
// after the last one.
bool insertStaveAt(ScoreContext* context, int index)
{
    constexpr SRect kNoRect{0, 0, 0, 0};
    const int count = GetStaveCount(context, kSyncCursor);
    UnselectStave(context, kSyncCursor);
    if (index < count) {
        SelectStave(context, kSyncCursor, index);
        return InsertStave(context, -1, kNoRect) != 0;
    }
    if (count > 0)
        SelectStave(context, kSyncCursor, count - 1);
    return InsertStave(context, kSelectNext, kNoRect) != 0;
}

} // namespace

int ApplySystemStaffTable(ScoreHeader* header, ScoreContext* context, int cursor,
                          SystemStaffTable* table)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (table == nullptr || c == nullptr || c->m_nLevel != SL_SYSTEM)
        return 0;
    SystemStaffTable& own = c->m_pSystem->m_StaffTable;
    if (own.m_nDefined == 0)
        own = *table;
    return SyncSystemStaves(header, context, &own, table);
}

int SyncSystemStaves(ScoreHeader* header, ScoreContext* context, SystemStaffTable* current,
                     SystemStaffTable* target)
{
    if (current == nullptr || target == nullptr || GetCursorLevel(context, kSyncCursor) < SL_SYSTEM)
        return 0;
    const std::vector<SyncStep> steps = planSync(*current, *target);

    const bool hadGap = current->m_nCount > 0;
    // Read before the walk, which may delete the last entry or put another after it.
    const std::int16_t gap = hadGap ? current->m_aEntries[current->m_nCount - 1].m_nGapBelow : 0;
    for (const SyncStep& step : steps) {
        if (step.insert) {
            // The entry comes first, so that the new stave finds its own staff
            // type and staff id when it is set up.
            openEntry(*current, step.index, target->m_aEntries[step.targetEntry]);
            if (!insertStaveAt(context, step.index)) {
                closeEntry(*current, step.index);
                return 0;
            }
        } else {
            UnselectStave(context, kSyncCursor);
            // An entry whose stave cannot be selected is dropped as well; a stave that fails to be
            // deleted keeps its entry.
            if (SelectStave(context, kSyncCursor, step.index) != 0 &&
                DeleteStave(header, context) == 0)
                return 0;
            closeEntry(*current, step.index);
        }
    }
    if (hadGap && target->m_nCount > 0) {
        target->m_aEntries[target->m_nCount - 1].m_nGapBelow = gap;
        current->m_aEntries[current->m_nCount - 1].m_nGapBelow = gap;
    }
    if (current != target)
        *current = *target;
    SelectStave(context, kSyncCursor, kSelectNext);
    return 1;
}
