/*
 * Keeps the brace, grand-staff and barline groups of a staff table consistent and carries them
 * from the master table into the systems. The three kinds sit in one word per staff, so the
 * helpers take a shift that picks the kind and the same walk serves them all. Repairs and copies
 * run from the top staff down and may go back one entry, because a group's end is often known once
 * the staff below is read. ApplyStaffGroups moves the given cursor through pages and systems and
 * restores it afterwards.
 */
#include "dialogs/staff_groups.h"

#include "dialogs/bracket_dlg.h"

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/score_core.h"
#include "vovdoc/staff_tables.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The three fields of a group word by their shift, and a field's codes.
constexpr int kBarlineShift = 0;
constexpr int kBraceShift = 4;
constexpr int kGrandStaffShift = 8;
// The marks are bits that combine within a field: a one-staff group carries all three. Shifted
// into the brace field, the first mark is 2 << 4 = 0x20 and the last mark 4 << 4 = 0x40.
constexpr std::uint16_t kMemberMark = 1;
constexpr std::uint16_t kFirstMark = 2;
constexpr std::uint16_t kLastMark = 4;

// The stored count is clamped to 0..kMaxStaves, so a negative or oversized count can't send the
// loops below past that bound.
int entryCount(const SystemStaffTable& table)
{
    return std::clamp<int>(table.m_nCount, 0, kMaxStaves);
}

std::uint16_t fieldOf(const StaffEntry& entry, int shift)
{
    return static_cast<std::uint16_t>((entry.m_wGroupBits >> shift) & kGroupFieldMask);
}

// Bits are added and none cleared, so a last mark put on a first staff makes it both, and marking
// twice changes nothing. To replace a code, use setField.
void addMark(StaffEntry& entry, int shift, std::uint16_t mark)
{
    entry.m_wGroupBits = static_cast<std::uint16_t>(entry.m_wGroupBits | (mark << shift));
}

// One step of the repair walk of a field over entry `i`: whether it needed
// a repair. `inside` says whether a group of the kind is open above it.
bool repairField(SystemStaffTable& table, int i, int shift, bool& inside, bool apply)
{
    // `inside` moves on as if the repair were made even without `apply`, so a dry run over the
    // barline field reports the same index as a repairing one.
    StaffEntry& entry = table.m_aEntries[i];
    switch (fieldOf(entry, shift)) {
    case kGroupCodeMiddle:
        if (inside)
            return false;
        if (apply)
            addMark(entry, shift, kFirstMark);
        inside = true;
        return true;
    case kGroupCodeFirst:
        if (!inside) {
            inside = true;
            return false;
        }
        // The mark goes on the entry above, so there has to be one. The group just started stays
        // open, which is why `inside` is left true.
        if (i == 0)
            return false;
        if (apply)
            addMark(table.m_aEntries[i - 1], shift, kLastMark);
        return true;
    case kGroupCodeLast:
        if (inside) {
            inside = false;
            return false;
        }
        if (apply)
            addMark(entry, shift, kFirstMark);
        inside = true;
        return true;
    default:
        // A staff with no code and a one-staff group both end up here, and both end a group still
        // open above. For first, middle, none, the middle entry gets the last mark, yet the index
        // reported is that of the staff with no code.
        if (!inside || i == 0)
            return false;
        if (apply)
            addMark(table.m_aEntries[i - 1], shift, kLastMark);
        inside = false;
        return true;
    }
}

// A brace's first and last staff inside a grand staff start and end it:
// whether the entry needed that.
bool alignGrandStaffToBrace(StaffEntry& entry, bool apply)
{
    const std::uint16_t brace = fieldOf(entry, kBraceShift);
    const std::uint16_t grand = fieldOf(entry, kGrandStaffShift);
    // A staff outside a grand staff is left as it is; a brace alone doesn't create a grand staff.
    if ((grand & kMemberMark) == 0)
        return false;
    bool repaired = false;
    if ((brace & kFirstMark) != 0 && (grand & kFirstMark) == 0) {
        if (apply)
            addMark(entry, kGrandStaffShift, kFirstMark);
        repaired = true;
    }
    if ((brace & kLastMark) != 0 && (grand & kLastMark) == 0) {
        if (apply)
            addMark(entry, kGrandStaffShift, kLastMark);
        repaired = true;
    }
    return repaired;
}

// Clears the field before writing, unlike addMark, so marks from an earlier code don't survive.
// The other two fields stay untouched.
void setField(StaffEntry& entry, int shift, std::uint16_t code)
{
    entry.m_wGroupBits = static_cast<std::uint16_t>((entry.m_wGroupBits & ~(kGroupFieldMask << shift)) |
                                                    (code << shift));
}

// The member bits of the brace and grand-staff fields.
std::uint16_t bracketMembers(const StaffEntry& entry)
{
    // Keeps the bits 0x10 and 0x100 alone, so two staves compare equal when they are in the same
    // kinds of bracket, whatever their first and last marks.
    return static_cast<std::uint16_t>(entry.m_wGroupBits &
                                      ((kMemberMark << kBraceShift) | (kMemberMark << kGrandStaffShift)));
}

// The code of one field of system staff `j`, folded from the master entries
// from `next` up to the staff's part; `next` moves past them.
std::uint16_t foldMasterCodes(const SystemStaffTable& master, SystemStaffTable& system, int j,
                              int shift, int& next)
{
    // Ends the group on the system staff above when the master shows that it stops before staff
    // `j`. It relies on the codes of staff `j - 1` being written already.
    auto closePrevious = [&] {
        if (j > 0 && (fieldOf(system.m_aEntries[j - 1], shift) & kMemberMark) != 0)
            addMark(system.m_aEntries[j - 1], shift, kLastMark);
    };
    std::uint16_t code = 0;
    const int part = system.m_aEntries[j].m_bPart;
    // `next` doesn't go back, so the system's staves have to be in ascending part order; a staff
    // whose part was already passed gets code 0. Example: the master has first, middle, last for
    // parts 0 to 2 and the system shows parts 1 and 2. The first staff folds entries 0 and 1 into
    // a first code, and the second takes the last code.
    for (; next < entryCount(master) && next <= part; ++next) {
        switch (fieldOf(master.m_aEntries[next], shift)) {
        case kGroupCodeMiddle:
            code |= kGroupCodeMiddle;
            break;
        case kGroupCodeFirst:
            closePrevious();
            // Assigned rather than added: what hidden staves left in `code` belongs to a group
            // that is over.
            code = kGroupCodeFirst;
            break;
        case kGroupCodeLast:
            code |= kGroupCodeLast;
            break;
        case kGroupCodeSingle:
            closePrevious();
            code |= kGroupCodeSingle;
            break;
        default:
            closePrevious();
            code = 0;
            break;
        }
    }
    return code;
}

} // namespace

int NormalizeBarlineGroups(SystemStaffTable& table, bool apply)
{
    const int count = entryCount(table);
    int repaired = -1;
    bool inside = false;
    for (int i = 0; i < count; ++i) {
        if (repairField(table, i, kBarlineShift, inside, apply))
            repaired = i;
    }
    // The walk closes a group when it meets the entry below, so a group that runs to the end of
    // the table has to be closed here.
    if (count > 0) {
        StaffEntry& last = table.m_aEntries[count - 1];
        const std::uint16_t code = fieldOf(last, kBarlineShift);
        if ((code & kMemberMark) != 0 && (code & kLastMark) == 0) {
            if (apply)
                addMark(last, kBarlineShift, kLastMark);
            repaired = count - 1;
        }
    }
    return repaired;
}

int ValidateStaffGroups(SystemStaffTable& table, bool apply)
{
    bool insideBrace = false;
    bool insideGrandStaff = false;
    int fault = -1;
    for (int i = 0; i < entryCount(table); ++i) {
        bool faulty = repairField(table, i, kBraceShift, insideBrace, apply);
        // The brace field is repaired first, so that a first mark just added to it passes on to
        // the grand staff, whose own walk then closes the grand staff above. The calls stand left
        // of || because on the right they would be skipped once `faulty` is true.
        faulty = alignGrandStaffToBrace(table.m_aEntries[i], apply) || faulty;
        faulty = repairField(table, i, kGrandStaffShift, insideGrandStaff, apply) || faulty;
        if (!faulty)
            continue;
        if (!apply)
            return i;
        fault = i;
    }
    return fault;
}

// The two steps work on different fields, so neither undoes the other, and their returned indexes
// aren't needed.
void NormalizeStaffGroups(SystemStaffTable& table)
{
    ValidateStaffGroups(table, true);
    NormalizeBarlineGroups(table, true);
}

void DeriveBarlineGroups(SystemStaffTable& table)
{
    const int count = entryCount(table);
    constexpr std::uint16_t kBracketFirsts = (kFirstMark << kBraceShift) | (kFirstMark << kGrandStaffShift);
    for (int i = 0; i < count; ++i) {
        StaffEntry& entry = table.m_aEntries[i];
        // Membership alone can't tell two adjacent braces apart, since their staves have the same
        // member bits; the first marks do. With a brace on staves 0 and 1 and nothing on 2 and 3,
        // groups start at 0 and 2.
        const bool starts = i == 0 || bracketMembers(entry) != bracketMembers(table.m_aEntries[i - 1]) ||
                            (entry.m_wGroupBits & kBracketFirsts) != 0;
        // The code of the staff above was set in the previous round, so this mark isn't
        // overwritten by setField.
        if (starts && i > 0)
            addMark(table.m_aEntries[i - 1], kBarlineShift, kLastMark);
        setField(entry, kBarlineShift, starts ? kGroupCodeFirst : kGroupCodeMiddle);
    }
    if (count > 0)
        addMark(table.m_aEntries[count - 1], kBarlineShift, kLastMark);
}

void CompleteBarlineGroups(SystemStaffTable& table)
{
    const int count = entryCount(table);
    for (int i = 0; i < count; ++i) {
        StaffEntry& entry = table.m_aEntries[i];
        // The staff above has already been completed, so its marks tell whether a group is still
        // open. Codes none, none, first become first, middle with a last mark, and a one-staff
        // group.
        const std::uint16_t above = i > 0 ? fieldOf(table.m_aEntries[i - 1], kBarlineShift) : 0;
        switch (fieldOf(entry, kBarlineShift)) {
        case 0:
        case kGroupCodeMiddle:
        case kGroupCodeLast: {
            addMark(entry, kBarlineShift, kMemberMark);
            if (i == 0 || (above & kMemberMark) == 0 || (above & kLastMark) != 0)
                addMark(entry, kBarlineShift, kFirstMark);
            break;
        }
        case kGroupCodeFirst:
        case kGroupCodeSingle:
            if (i > 0 && (above & kMemberMark) != 0)
                addMark(table.m_aEntries[i - 1], kBarlineShift, kLastMark);
            break;
        default: // marks without the member bit are left alone
            break;
        }
    }
    if (count > 0 && (fieldOf(table.m_aEntries[count - 1], kBarlineShift) & kMemberMark) != 0)
        addMark(table.m_aEntries[count - 1], kBarlineShift, kLastMark);
}

void CopyStaffGroupsToSystem(const SystemStaffTable& master, SystemStaffTable& system)
{
    const int count = entryCount(system);
    // The brace pass writes the whole group word; the others add to it.
    for (const int shift : {kBraceShift, kGrandStaffShift, kBarlineShift}) {
        // Each kind walks the master from its top again, because the groups of the three kinds
        // begin and end independently.
        int next = 0;
        for (int j = 0; j < count; ++j) {
            const std::uint16_t code = foldMasterCodes(master, system, j, shift, next);
            StaffEntry& entry = system.m_aEntries[j];
            // Clears the old codes of all three kinds, so this pass has to come first; later it
            // would wipe what the other passes wrote.
            if (shift == kBraceShift)
                entry.m_wGroupBits = static_cast<std::uint16_t>(entry.m_wGroupBits & ~kGroupBits);
            addMark(entry, shift, code);
        }
        // The group's last staff in the master may be one that this system doesn't show, so the
        // bottom staff ends whatever is still open.
        if (count > 0 && (fieldOf(system.m_aEntries[count - 1], shift) & kMemberMark) != 0)
            addMark(system.m_aEntries[count - 1], shift, kLastMark);
    }
}

int ApplyStaffGroups(CScoreCore& score, int cursor)
{
    ScoreContext* context = score.GetContext();
    const SystemStaffTable* master = score.GetMasterStaffTable(cursor);
    // Tested before the cursor is saved or moved, so a return of 0 leaves it where it was.
    if (context == nullptr || master == nullptr)
        return 0;
    CursorMark mark{};
    SaveCursor(context, cursor, mark);
    UnselectPage(context, cursor);
    for (int page = 0; SelectPage(context, cursor, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, cursor, system) != 0; ++system) {
            // A system without a staff table is passed over and doesn't change the result.
            if (SystemStaffTable* table = GetLevelStaffTable(context, cursor))
                CopyStaffGroupsToSystem(*master, *table);
        }
        UnselectSystem(context, cursor);
    }
    RestoreCursor(context, cursor, mark);
    return 1;
}
