/*
 * Sets the gap under the last staff of the systems in score part 0, which is the space between one
 * system and the next. Dialog defaults come from the live score; the changes go to a working score
 * between BeginScoreTransaction and EndScoreTransaction. One path writes a single value
 * everywhere, the other measures systems and shares leftover page height within groups of n. The
 * helpers act on whatever page and system cursor 0 stands on, so the order of selections matters.
 */
#include "vovdoc/commands/arrange_systems.h"

#include "platform/message_box.h"
#include "store/score_access.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstdint>

namespace
{

constexpr int kIdsTooManySystems = 61494;
constexpr int kIdsArrangeError = 61493;
constexpr int kArrangeCursor = 0;
// Words of a page format: the top and bottom margins.
constexpr int kTopMarginWord = 8;
constexpr int kBottomMarginWord = 9;

// Clamps the stored count to 0..kMaxStaves so that the last-staff index stays inside m_aEntries.
// Callers must rule out 0 before subtracting 1.
int arrangedStaves(const SystemStaffTable& table)
{
    return table.m_nCount < 0 ? 0 : (table.m_nCount > kMaxStaves ? kMaxStaves : table.m_nCount);
}

void setSpacing(SystemStaffTable* table, int spacing)
{
    if (table != nullptr && arrangedStaves(*table) > 0)
        table->m_aEntries[arrangedStaves(*table) - 1].m_nGapBelow = static_cast<std::int16_t>(spacing);
}

int spacingOf(const SystemStaffTable* table)
{
    return table != nullptr && arrangedStaves(*table) > 0 ? table->m_aEntries[arrangedStaves(*table) - 1].m_nGapBelow
                                                   : 0;
}

// The page's height less its margins.
int usableHeight(CScoreCore& working)
{
    const PageFormat* format = GetEffectivePageFormat(working.GetContext(), kArrangeCursor);
    if (format == nullptr)
        return 0;
    // The margin words are read as signed 16-bit values: 0xFFFF counts as -1, not 65535.
    return format->Height() - static_cast<std::int16_t>(format->m_awWords[kBottomMarginWord]) -
           static_cast<std::int16_t>(format->m_awWords[kTopMarginWord]);
}

// The system's staves with their gaps and staff heights, less the space
// below it, plus 2.
int systemHeight(CScoreCore& working)
{
    const SystemStaffTable* table = working.GetStaffTable(kArrangeCursor);
    const StaffTypeTable* types = working.GetStaffTypes();
    if (table == nullptr)
        return 0;
    // Starts from one unit per stave. Two staves of size 32 with gaps 40 and 60 give 2 + 72 + 92 =
    // 166; less the last gap and plus 2, that is 108.
    int height = working.GetStaveCount(kArrangeCursor);
    for (int n = 0; n < arrangedStaves(*table); ++n) {
        const StaffEntry& entry = table->m_aEntries[n];
        height += entry.m_nGapBelow;
        if (types != nullptr && entry.m_bStaffType < kMaxStaffTypes)
            height += types->m_aTypes[entry.m_bStaffType].m_nSize;
    }
    // The last gap is left out because it is the value being worked out; otherwise the result
    // would depend on the previous spacing.
    return height - spacingOf(table) + 2;
}

// Gives the systems from (page, system) up to the current one (through it
// with `inclusive`) the spacing; the cursor comes back to where it was.
void spaceGroup(CScoreCore& working, int fromPage, int fromSystem, bool inclusive, int spacing)
{
    const int page = working.GetPageIndex(kArrangeCursor);
    const int system = working.GetSystemIndex(kArrangeCursor);
    for (int p = fromPage; p <= page; ++p) {
        working.SelectPage(kArrangeCursor, p);
        // When the next group starts at system 0, an exclusive run gets last = -1 and leaves that
        // page untouched.
        const int last = p == page ? (inclusive ? system : system - 1) : working.GetSystemCount(kArrangeCursor) - 1;
        for (int s = p == fromPage ? fromSystem : 0; s <= last; ++s) {
            working.SelectSystem(kArrangeCursor, s);
            setSpacing(working.GetStaffTable(kArrangeCursor), spacing);
        }
    }
    working.SelectPage(kArrangeCursor, page);
    working.SelectSystem(kArrangeCursor, system);
}

// With 1000 usable, 216 used and 2 systems the share is 392 and the result 391. A share of 0 stays
// 0 instead of becoming -1.
int groupSpacing(int usable, int used, int systems)
{
    const int c = (usable - used) / systems;
    return c != 0 ? c - 1 : c;
}

void fixedSpacing(CScoreCore& working, int spacing)
{
    setSpacing(working.GetMasterStaffTable(kArrangeCursor), spacing);
    for (int page = 0; working.SelectPage(kArrangeCursor, page) != 0; ++page)
        for (int system = 0; working.SelectSystem(kArrangeCursor, system) != 0; ++system)
            setSpacing(working.GetStaffTable(kArrangeCursor), spacing);
}

// False when a page's systems did not fit (after the message).
bool systemsPerPage(CScoreCore& working, int n)
{
    // s is the height gathered in the open group and g its number of systems modulo n. A full
    // group stays open, with g back at 0, until the next system is reached or the pages run out.
    int s = 0;
    int g = 0;
    int groupPage = 0;
    int groupSystem = 0;
    int d = 0;
    int c = 0;
    bool any = false;
    for (int page = 0; working.SelectPage(kArrangeCursor, page) != 0; ++page) {
        d = usableHeight(working);
        for (int system = 0; working.SelectSystem(kArrangeCursor, system) != 0; ++system) {
            any = true;
            if (n >= 2 && g == 0 && s > 0) {
                // The cursor already stands on the next group's first system, so the run excludes
                // it. Clearing s makes the block below record this system as the new start.
                c = groupSpacing(d, s, n);
                spaceGroup(working, groupPage, groupSystem, false, c);
                s = 0;
            }
            if (s == 0) {
                groupPage = page;
                groupSystem = system;
            }
            g = (g + 1) % n;
            s += systemHeight(working);
            // On this exit the open group keeps its old spacing, groups already closed keep their
            // new one, and the master table is not written.
            if (s > d) {
                platform::ShowMessage(kIdsTooManySystems, kIdsArrangeError, platform::MsgButtons::Ok,
                                      platform::MsgIcon::Error);
                return false;
            }
            if (n == 1) {
                // A lone system takes the whole remainder: height 108 on 1000 usable gives 892. c
                // stays 0 on this path, so the master table keeps its spacing.
                setSpacing(working.GetStaffTable(kArrangeCursor), d - s);
                s = 0;
            }
        }
    }
    if (any && n >= 2 && s > 0) {
        c = groupSpacing(d, s, n - g);
        spaceGroup(working, groupPage, groupSystem, true, c);
    }
    if (c != 0)
        setSpacing(working.GetMasterStaffTable(kArrangeCursor), c);
    return true;
}

} // namespace

int OnArrangeSystems(CEMFDoc& doc, IArrangeSystemsDialog& dialog)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    ArrangeSystemsChoice choice;
    {
        CScoreCore& live = *score;
        const int page = live.GetPageIndex(kArrangeCursor);
        // The page index is read before the part is selected, so that the same page can be
        // selected again for its system count.
        live.SelectScorePart(kArrangeCursor, 0);
        choice.m_nSpacing = spacingOf(live.GetMasterStaffTable(kArrangeCursor));
        if (page >= 0 && live.SelectPage(kArrangeCursor, page) != 0)
            choice.m_nSystemsPerPage = live.GetSystemCount(kArrangeCursor);
    }
    const int answer = dialog.ArrangeSystems(choice);
    // A fixed spacing of 0 is accepted. Cancel and unknown answers leave here, before a
    // transaction is begun.
    if (answer == kArrangeFixedSpacing ? choice.m_nSpacing < 0
                                       : answer != kArrangeSystemsPerPage || choice.m_nSystemsPerPage < 1)
        return 0;
    CScoreCore working(doc.GetHeader(), nullptr);
    if (doc.BeginScoreTransaction(working) == 0)
        return 0;
    working.UnselectToLevel(kArrangeCursor, 16);
    working.SelectScorePart(kArrangeCursor, 0);
    if (answer == kArrangeFixedSpacing)
        fixedSpacing(working, choice.m_nSpacing);
    else
        systemsPerPage(working, choice.m_nSystemsPerPage);
    return doc.EndScoreTransaction(working, true, nullptr) != 0 ? 1 : 0;
}
