/*
 * Edits and searches the staff tables of a score, reaching them from a cursor through the score
 * part it selects. Table counts are clamped to 0..kMaxStaves before the entries are walked, so a
 * bad count cannot lead past the array. The group repair works on a bare table and needs no
 * cursor, which lets FixStaffGroups be a thin wrapper around it. The search for a part walks the
 * systems with the work cursor and leaves cursor 0 alone.
 */
#include "score_staff_tables.h"

#include "staff_tables.h"
#include "store/part_names.h"
#include "system_walk.h"

#include <algorithm>

namespace
{

// The pointer counts only when the cursor's level says that a score part is selected; otherwise
// the callers get null and return 0.
ScorePart* selectedScorePart(ScoreContext* context, int cursor)
{
    const ScoreCursor* c = GetScoreCursor(context, cursor);
    return c != nullptr && c->m_nLevel >= SL_SCOREPART ? c->m_pScorePart : nullptr;
}

bool has(const StaffEntry& entry, std::uint16_t bits)
{
    return (entry.m_wGroupBits & bits) != 0;
}

} // namespace

int SetMasterStaffTable(ScoreContext* context, const SystemStaffTable& table, int cursor)
{
    ScorePart* scorePart = selectedScorePart(context, cursor);
    if (scorePart == nullptr)
        return 0;
    scorePart->m_Master = table;
    const int count = std::clamp<int>(table.m_nCount, 0, kMaxStaves);
    for (int n = 0; n < count; ++n)
        SetPartTemplate(context, cursor, n, table.m_aEntries[n].m_abVoiceTemplates[0]);
    return 1;
}

void FixMasterStaffGroups(SystemStaffTable& master)
{
    // Each group constant holds member, first and last bits together; masking picks out the one
    // bit for that kind of group.
    constexpr std::uint16_t kMember = kBarlineGroup & kGroupMemberBits;
    constexpr std::uint16_t kFirst = kBarlineGroup & kGroupFirstBits;
    constexpr std::uint16_t kLast = kBarlineGroup & kGroupLastBits;
    constexpr std::uint16_t kBraceMember = kBraceGroup & kGroupMemberBits;
    constexpr std::uint16_t kBraceFirst = kBraceGroup & kGroupFirstBits;
    constexpr std::uint16_t kBraceLast = kBraceGroup & kGroupLastBits;
    const int count = std::clamp<int>(master.m_nCount, 0, kMaxStaves);
    StaffEntry* entries = master.m_aEntries;
    // A group goes on below a staff that is marked as its end only when the
    // staff below is a member that does not start a group of its own; below
    // an ungrouped staff the end mark is right and stays.
    for (int i = 0; i + 1 < count; ++i) {
        if (has(entries[i], kLast) && has(entries[i + 1], kMember) && !has(entries[i + 1], kFirst))
            entries[i].m_wGroupBits &= ~kLast;
    }
    // This pass relies on the end marks repaired above. With staves marked first, last, last, all
    // members, the middle one has already lost its mark, so the upper two are not mistaken for a
    // group of two and get no brace.
    for (int i = 1; i < count; ++i) {
        StaffEntry& above = entries[i - 1];
        StaffEntry& below = entries[i];
        if (has(below, kLast) && has(above, kFirst) && !has(below, kFirst) && !has(above, kLast)) {
            below.m_wGroupBits |= kBraceMember | kBraceLast;
            above.m_wGroupBits |= kBraceMember | kBraceFirst;
        }
    }
}

int FixStaffGroups(ScoreContext* context)
{
    ScorePart* scorePart = selectedScorePart(context, 0);
    if (scorePart == nullptr)
        return 0;
    FixMasterStaffGroups(scorePart->m_Master);
    return 1;
}

int IsPartUsedElsewhere(ScoreContext* context, int part, int skip)
{
    const int scorePart = GetScorePartIndex(context, 0);
    if (scorePart < 0)
        return 0;
    CursorMark mark{};
    SaveCursor(context, kWorkCursor, mark);
    ResetCursor(context, kWorkCursor);
    bool used = false;
    if (SelectScorePart(context, kWorkCursor, scorePart)) {
        ForEachSystemTable(context, kWorkCursor, [&](const SystemStaffTable& table, int number) {
            // A `skip` that matches no system number, such as -1, makes the search cover them all.
            if (number == skip)
                return;
            const int count = std::clamp<int>(table.m_nCount, 0, kMaxStaves);
            // The walk has no early exit here, so `used` stops further table searches once the
            // part has been found.
            used = used || std::any_of(table.m_aEntries, table.m_aEntries + count,
                                       [&](const StaffEntry& e) { return e.m_bPart == part; });
        });
    }
    RestoreCursor(context, kWorkCursor, mark);
    return used ? 1 : 0;
}
