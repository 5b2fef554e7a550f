/*
 * Edits the tables that list the staves of a system or the parts of a score part. The StaffTable
 * functions mostly change a single entry array, while the PartTable functions work on a master
 * table together with its part and MIDI arrays, whose rows share one index and must move together.
 * Insertions check for room, open a gap, raise the count and then fill the row; removals close the
 * gap and lower the count. Group marks are mended by the functions that create a new staff, while
 * plain copies and removals leave them as they are. Failures are mostly answered with -1 before
 * anything has changed.
 */
#include "staff_tables.h"

#include "store/part_midi.h"
#include "store/part_names.h"
#include "store/score_cursor.h"

#include <algorithm>
#include <cstring>

namespace
{

// Loops and insertions take the count from here, so a negative or oversized stored count cannot
// lead outside the entry array.
int countOf(const SystemStaffTable& table)
{
    return std::clamp<int>(table.m_nCount, 0, kMaxStaves);
}

void setCount(SystemStaffTable& table, int count)
{
    table.m_nCount = static_cast<std::int16_t>(count);
}

// All other fields are zero, so the entry belongs to part 0, uses voice template 0 and is in no
// group until a caller says otherwise.
StaffEntry freshEntry(int slot)
{
    StaffEntry entry{};
    entry.m_bStaveSlot = static_cast<std::uint8_t>(slot);
    entry.m_nGapBelow = kNewStaffGap;
    return entry;
}

// Moves elements [from, count) of `items` one place down.
template <typename T> void openGap(T* items, int from, int count)
{
    // The ranges overlap, hence memmove. The array needs room for count + 1 elements, which
    // callers ensure by refusing a full table. Element `from` keeps its old value, and
    // InsertNewEntry and PartTable::InsertEntry use that as their copy.
    std::memmove(&items[from + 1], &items[from],
                 sizeof(T) * static_cast<std::size_t>(count - from));
}

// Moves elements (n, count) of `items` one place up over element n.
template <typename T> void closeGap(T* items, int n, int count)
{
    // Element count - 1 is left as a duplicate of the one now before it; lowering the count puts
    // it out of use.
    std::memmove(&items[n], &items[n + 1], sizeof(T) * static_cast<std::size_t>(count - n - 1));
}

// The copied entry `fresh` has just been put at `where` between `above` and
// `below` (either may be missing). For each kind of group: a group that runs
// through the place takes the new staff in; a group that only ends above or
// only starts below the place takes it in when the copied entry is a member,
// and keeps its end marks otherwise; a member with no grouped neighbour
// becomes a group of its own. So a table whose groups were whole stays whole.
void joinGroups(StaffEntry* above, StaffEntry& fresh, StaffEntry* below)
{
    constexpr std::uint16_t kKinds[] = {kBarlineGroup, kBracketGroup, kBraceGroup};
    // Bits outside the three kinds of group are kept. The group bits are rebuilt from nothing, so
    // first and last marks copied along with the entry do not survive by accident.
    std::uint16_t result = fresh.m_wGroupBits & ~kGroupBits;
    for (const std::uint16_t kind : kKinds) {
        const std::uint16_t member = kind & kGroupMemberBits;
        const std::uint16_t first = kind & kGroupFirstBits;
        const std::uint16_t last = kind & kGroupLastBits;
        const bool aboveIn = above != nullptr && (above->m_wGroupBits & member) != 0;
        const bool belowIn = below != nullptr && (below->m_wGroupBits & member) != 0;
        if ((fresh.m_wGroupBits & member) == 0) {
            // Not a member: a group running through the place is split by it.
            if (aboveIn && belowIn && (above->m_wGroupBits & last) == 0 &&
                (below->m_wGroupBits & first) == 0) {
                // The upper half now ends above the new staff and the lower half starts below it.
                // In a group of three split after its first staff, that staff becomes a group of
                // one and the other two a group of their own.
                above->m_wGroupBits |= last;
                below->m_wGroupBits |= first;
            }
            continue;
        }
        // On each side the new staff either opens the neighbour's end or marks its own. Between
        // the last staff of one group and the first of another both marks go, so the two groups
        // become one.
        std::uint16_t code = member;
        if (aboveIn)
            above->m_wGroupBits &= ~last;
        else
            code |= first;
        if (belowIn)
            below->m_wGroupBits &= ~first;
        else
            code |= last;
        result |= code;
    }
    fresh.m_wGroupBits = result;
}

// Expects the count to include the new entry already; otherwise a staff below the place could be
// taken for missing.
void joinGroupsAt(SystemStaffTable& table, int where)
{
    const int count = countOf(table);
    StaffEntry* above = where > 0 ? &table.m_aEntries[where - 1] : nullptr;
    StaffEntry* below = where + 1 < count ? &table.m_aEntries[where + 1] : nullptr;
    joinGroups(above, table.m_aEntries[where], below);
}

// A template byte that differs from the copied entry's makes the voices
// name the first template of that kind.
void applyTemplateByte(StaffEntry& entry, int templateByte,
                       const InstrumentTemplateTable* templates)
{
    // The comparison needs the entry's old byte, so the byte is stored last. An unchanged byte
    // keeps the voices' templates, which may differ from one another.
    if (templateByte != entry.m_bTemplate && templates != nullptr) {
        const auto voice = static_cast<std::uint8_t>(FindTemplateByByte(*templates, templateByte));
        std::fill(std::begin(entry.m_abVoiceTemplates), std::end(entry.m_abVoiceTemplates), voice);
    }
    entry.m_bTemplate = static_cast<std::uint8_t>(templateByte);
}

} // namespace

// The four overloads hand out pointers into the block or score part and copy nothing, so edits
// through the result change the original, which must outlive it.
PartTableRef PartTableOf(ScorePart& scorePart)
{
    return {&scorePart.m_Master, scorePart.m_aParts, scorePart.m_aMidi};
}

PartTableRef PartTableOf(PartTableBlock& block)
{
    return {&block.m_Master, block.m_aParts, block.m_aMidi};
}

ConstPartTableRef PartTableOf(const ScorePart& scorePart)
{
    return {&scorePart.m_Master, scorePart.m_aParts, scorePart.m_aMidi};
}

ConstPartTableRef PartTableOf(const PartTableBlock& block)
{
    return {&block.m_Master, block.m_aParts, block.m_aMidi};
}

// The first match wins. An unknown byte gives the count, one past the last template, and not -1.
int FindTemplateByByte(const InstrumentTemplateTable& templates, int templateByte)
{
    const int count = std::min<int>(templates.m_awHeader[0], kMaxInstrumentTemplates);
    for (int i = 0; i < count; ++i) {
        if (templates.m_aEntries[i].m_bTemplate == templateByte)
            return i;
    }
    return count;
}

namespace StaffTable
{

int AppendEntry(SystemStaffTable& table, int slot, bool keepGap)
{
    const int count = countOf(table);
    if (count >= kMaxStaves)
        return -1;
    if (count == 0) {
        table.m_aEntries[0] = freshEntry(slot);
        setCount(table, 1);
        return 0;
    }
    StaffEntry& last = table.m_aEntries[count - 1];
    StaffEntry& added = table.m_aEntries[count];
    added = last;
    added.m_bStaveSlot = static_cast<std::uint8_t>(slot);
    // The copy keeps the end marks and the old last staff keeps the start marks, so a group at the
    // foot of the table grows by one. A group of one, marked first and last, becomes a first staff
    // with a last staff below it.
    last.m_wGroupBits &= ~kGroupLastBits;
    added.m_wGroupBits &= ~kGroupFirstBits;
    // The old last gap was the space under the system; now it lies between two staves, so it takes
    // the gap of the pair above. Gaps of 60 and 90 become 60, 60, 90, and without `keepGap` 60,
    // 90, 90.
    if (keepGap && count >= 2)
        last.m_nGapBelow = table.m_aEntries[count - 2].m_nGapBelow;
    setCount(table, count + 1);
    return count;
}

int InsertNewEntry(SystemStaffTable& table, int where, int slot)
{
    const int count = countOf(table);
    if (where < 0)
        return -1;
    if (where >= count)
        return AppendEntry(table, slot, true);
    if (count >= kMaxStaves)
        return -1;
    openGap(table.m_aEntries, where, count);
    setCount(table, count + 1);
    // After openGap this row still holds the staff that was pushed down, so the new one starts as
    // its copy. Part and gap are then taken from the staff above, except at the top, where the
    // copied values stay.
    StaffEntry& added = table.m_aEntries[where];
    added.m_bStaveSlot = static_cast<std::uint8_t>(slot);
    if (where > 0) {
        const StaffEntry& above = table.m_aEntries[where - 1];
        added.m_bPart = above.m_bPart;
        added.m_nGapBelow = above.m_nGapBelow;
    }
    joinGroupsAt(table, where);
    return where;
}

int InsertEntry(SystemStaffTable& table, int where, const SystemStaffTable& other, int index)
{
    const int count = countOf(table);
    if (count >= kMaxStaves || where < 0 || index < 0 || index >= countOf(other))
        return -1;
    // Copied before the gap is opened, because `other` may be `table` itself and its rows would
    // shift. The slot number and group bits are inserted as they stand, and a `where` past the end
    // means append.
    const StaffEntry copy = other.m_aEntries[index];
    where = std::min(where, count);
    openGap(table.m_aEntries, where, count);
    table.m_aEntries[where] = copy;
    setCount(table, count + 1);
    return where;
}

int RemoveEntry(SystemStaffTable& table, int n)
{
    const int count = countOf(table);
    if (n < 0 || n >= count)
        return -1;
    closeGap(table.m_aEntries, n, count);
    setCount(table, count - 1);
    // Slots are numbered afresh from 0 to match the entry order, whatever numbers they held
    // before.
    for (int i = 0; i < count - 1; ++i)
        table.m_aEntries[i].m_bStaveSlot = static_cast<std::uint8_t>(i);
    return n;
}

// Inserting part 2 turns parts 1, 2, 3 into 1, 3, 4 and frees number 2; removing part 2 turns 1, 3
// into 1, 2. On removal, entries of the removed part itself keep their number.
void RenumberParts(SystemStaffTable& table, int part, bool inserted)
{
    for (int i = 0; i < countOf(table); ++i) {
        std::uint8_t& number = table.m_aEntries[i].m_bPart;
        if (inserted && number >= part)
            ++number;
        else if (!inserted && number > part)
            --number;
    }
}

// The part itself keeps its number and the one after it becomes free: with part 2, the parts 2, 3
// become 2, 4.
void ShiftPartsAbove(SystemStaffTable& table, int part)
{
    for (int i = 0; i < countOf(table); ++i) {
        if (table.m_aEntries[i].m_bPart > part)
            ++table.m_aEntries[i].m_bPart;
    }
}

// Adds each staff's size and the gap below it. Two staves of size 40 with gaps 60 and 90 give 230,
// or 140 without the last gap. Type numbers beyond the type table are read as its last type.
int GetHeight(const SystemStaffTable& table, const StaffTypeTable* types, bool withoutLastGap)
{
    if (types == nullptr)
        return 0;
    const int count = countOf(table);
    int height = 0;
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = table.m_aEntries[i];
        const int type = std::min<int>(entry.m_bStaffType, kMaxStaffTypes - 1);
        height += entry.m_nGapBelow + types->m_aTypes[type].m_nSize;
    }
    if (withoutLastGap && count > 0)
        height -= table.m_aEntries[count - 1].m_nGapBelow;
    return height;
}

int RemoveMasterEntry(PartTableRef table, int n)
{
    const int count = countOf(*table.m_pMaster);
    if (n < 0 || n >= count)
        return -1;
    // All three arrays close up together, or the parts below would take over a neighbour's name or
    // sound. Unlike RemoveEntry, this leaves the slot numbers alone.
    closeGap(table.m_pMaster->m_aEntries, n, count);
    closeGap(table.m_pParts, n, count);
    closeGap(table.m_pMidi, n, count);
    // The freed row must not keep a copy of the new last part's port and
    // channel: a part appended there later would sound on its pair.
    std::fill(std::begin(table.m_pMidi[count - 1]), std::end(table.m_pMidi[count - 1]),
              DefaultVoiceMidi());
    setCount(*table.m_pMaster, count - 1);
    return n;
}

} // namespace StaffTable

namespace PartTable
{

int ResetEntry(PartTableRef table, ScoreContext* context, int scorePart, int n, int slot)
{
    if (n < 0 || n >= kMaxStaves)
        return -1;
    StaffEntry& entry = table.m_pMaster->m_aEntries[n];
    // The part number outlives the reset, since the entry is overwritten as a whole by the fresh
    // one.
    const std::uint8_t part = entry.m_bPart;
    entry = freshEntry(slot);
    entry.m_bPart = part;
    // With no context or with score part -1 just the table row is reset. Otherwise the template is
    // set through the work cursor, which is saved first and put back even if the score part cannot
    // be selected.
    if (context != nullptr && scorePart != -1) {
        CursorMark mark{};
        SaveCursor(context, kWorkCursor, mark);
        ResetCursor(context, kWorkCursor);
        if (SelectScorePart(context, kWorkCursor, scorePart))
            SetPartTemplate(context, kWorkCursor, n, entry.m_abVoiceTemplates[0]);
        RestoreCursor(context, kWorkCursor, mark);
    }
    return n;
}

int AppendEntry(PartTableRef table, ScoreContext* context, int scorePart, int templateByte,
                const InstrumentTemplateTable* templates, int slot)
{
    SystemStaffTable& master = *table.m_pMaster;
    const int count = countOf(master);
    if (count >= kMaxStaves)
        return -1;
    // An empty table has no staff to copy, so the first row is reset instead, and `templateByte`
    // and `templates` play no part.
    if (count == 0) {
        ResetEntry(table, context, scorePart, 0, slot);
        setCount(master, 1);
        return 0;
    }
    StaffEntry& last = master.m_aEntries[count - 1];
    StaffEntry& added = master.m_aEntries[count];
    added = last;
    // The part entry is copied but the MIDI row is not: the new part takes what row `count`
    // already holds, which is why RemoveMasterEntry puts defaults into the row it frees.
    table.m_pParts[count] = table.m_pParts[count - 1];
    added.m_bStaveSlot = static_cast<std::uint8_t>(slot);
    applyTemplateByte(added, templateByte, templates);
    last.m_wGroupBits &= ~kGroupLastBits;
    added.m_wGroupBits &= ~kGroupFirstBits;
    if (count >= 2)
        last.m_nGapBelow = master.m_aEntries[count - 2].m_nGapBelow;
    setCount(master, count + 1);
    return count;
}

int InsertEntry(PartTableRef table, ScoreContext* context, int scorePart, int where, int slot,
                const InstrumentTemplateTable* templates, int sourceOffset, int templateByte)
{
    SystemStaffTable& master = *table.m_pMaster;
    const int count = countOf(master);
    if (where < 0)
        return -1;
    if (where >= count)
        return AppendEntry(table, context, scorePart, templateByte, templates, slot);
    // The source is counted as the rows stand after the gap is opened. Offset -1 copies the staff
    // above, and 0 or 1 the staff pushed down, which is then found at both places. That also makes
    // `count` a valid source, while -1 at the top is refused.
    const int source = where + sourceOffset;
    if (count >= kMaxStaves || source < 0 || source > count)
        return -1;
    openGap(master.m_aEntries, where, count);
    openGap(table.m_pParts, where, count);
    openGap(table.m_pMidi, where, count);
    setCount(master, count + 1);
    // For offset 0 there is nothing to copy, as openGap left the old row in place in all three
    // arrays.
    if (source != where) {
        master.m_aEntries[where] = master.m_aEntries[source];
        table.m_pParts[where] = table.m_pParts[source];
        std::copy(std::begin(table.m_pMidi[source]), std::end(table.m_pMidi[source]),
                  table.m_pMidi[where]);
    }
    StaffEntry& added = master.m_aEntries[where];
    added.m_bStaveSlot = static_cast<std::uint8_t>(slot);
    applyTemplateByte(added, templateByte, templates);
    // Comes after the count is raised and the row filled, since the neighbours' marks are judged
    // against the finished entry.
    joinGroupsAt(master, where);
    return where;
}

int InsertCopy(PartTableRef table, int where, ConstPartTableRef other, int index)
{
    SystemStaffTable& master = *table.m_pMaster;
    const int count = countOf(master);
    if (count >= kMaxStaves || where < 0 || index < 0 || index >= countOf(*other.m_pMaster))
        return -1;
    // Taken before anything moves: `other` may be this very table.
    StaffEntry entry = other.m_pMaster->m_aEntries[index];
    const PartEntry part = other.m_pParts[index];
    VoiceMidi row[kVoicesPerPart];
    std::copy(std::begin(other.m_pMidi[index]), std::end(other.m_pMidi[index]), row);

    where = std::min(where, count);
    openGap(master.m_aEntries, where, count);
    openGap(table.m_pParts, where, count);
    openGap(table.m_pMidi, where, count);
    // The copy is given its new row as slot, not the source's number. The slots of the staves
    // below and the group bits stay as they were.
    entry.m_bStaveSlot = static_cast<std::uint8_t>(where);
    master.m_aEntries[where] = entry;
    table.m_pParts[where] = part;
    std::copy(std::begin(row), std::end(row), table.m_pMidi[where]);
    setCount(master, count + 1);
    return where;
}

int SetEntryTemplate(PartTableRef table, int part, int templateIndex,
                     const InstrumentTemplateTable* templates)
{
    if (templates == nullptr)
        return 0;
    return SetTableEntryTemplate(table.m_pParts, part, templateIndex, templates);
}

} // namespace PartTable
