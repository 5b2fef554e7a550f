// The score systems and staves of a recognised page.

#include "recognition/pages/score_records/system_objects.h"

#include "recognition/pages/score_records/staff_sizes.h"
#include "store/page_format.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/tree_insert.h"

#include <algorithm>
#include <climits>

namespace
{

// Page-format words the margins go into.
constexpr int kTopMarginWord = 8;
constexpr int kBottomMarginWord = 9;
constexpr int kLeftMarginWord = 10;
constexpr int kRightMarginWord = 11;

int TopLine(const StaffRecord& staff)
{
    return staff.Breaks[0].y[0];
}
int BottomLine(const StaffRecord& staff)
{
    return staff.Breaks[0].y[kStaffLineCount - 1];
}
int FirstX(const StaffRecord& staff)
{
    return staff.Breaks[0].x;
}
int LastX(const StaffRecord& staff)
{
    return staff.Breaks[std::clamp(staff.BreakCount, 1, kMaxStaffBreaks) - 1].x;
}

std::int16_t Word(int value)
{
    return static_cast<std::int16_t>(value);
}

// Staves [first, end) of one system of the page.
struct PageSystem {
    int first;
    int end;
};

PageSystem SystemAt(const PageStaffTable& table, int first)
{
    int end = first + 1;
    while (end < table.Count && (table.Staves[end - 1].Flags & kStaffJoinBelow) != 0)
        ++end;
    return {first, end};
}

// Drops every staff whose lines fail their check; the staves that remain.
int CheckAllStaves(const CRecognitionPage& page, PageStaffTable& table, PageBarlines* barlines,
                   PageBarlines* spaceBarlines)
{
    for (int s = 0; s < table.Count;) {
        StaffRecord& staff = table.Staves[s];
        staff.LineSpacing = (StaffHeight(staff) + 2) / 4;
        if (CheckStaffLines(page, staff))
            ++s;
        else
            DropPageStaff(table, barlines, spaceBarlines, s);
    }
    return table.Count;
}

// The page's margins from the staves' extremes: the top line of the highest
// staff, the leftmost start and the rightmost end; no bottom margin.
void SetPageMargins(PageFormat& format, const PageStaffTable& table)
{
    int top = INT_MAX;
    int left = INT_MAX;
    int right = INT_MIN;
    for (int s = 0; s < table.Count; ++s) {
        top = std::min(top, TopLine(table.Staves[s]));
        left = std::min(left, FirstX(table.Staves[s]));
        right = std::max(right, LastX(table.Staves[s]));
    }
    format.m_awWords[kTopMarginWord] = static_cast<std::uint16_t>(top);
    format.m_awWords[kBottomMarginWord] = 0;
    format.m_awWords[kLeftMarginWord] = static_cast<std::uint16_t>(left);
    format.m_awWords[kRightMarginWord] = static_cast<std::uint16_t>(format.Width() - right);
}

// The distance from the staff's bottom line to the next staff's top line
// (in the next system for a system's last staff); 0 after the page's last.
int SpacingBelow(const PageStaffTable& table, int s)
{
    return s + 1 < table.Count ? TopLine(table.Staves[s + 1]) - BottomLine(table.Staves[s]) : 0;
}

// Makes one system with its staves; false when the store refuses one.
bool InsertPageSystem(ScoreHeader* header, ScoreContext* context, const PageStaffTable& table,
                      PageSystem system, int leftMargin, int& largestSpacing)
{
    const StaffTypeTable& sizes = *GetScoreContextHeader(context);
    SRect rect{Word(INT16_MAX), Word(TopLine(table.Staves[system.first])), Word(INT16_MIN),
               Word(BottomLine(table.Staves[system.end - 1]))};
    for (int s = system.first; s < system.end; ++s) {
        rect.left = std::min<std::int16_t>(rect.left, Word(FirstX(table.Staves[s])));
        rect.right = std::max<std::int16_t>(rect.right, Word(LastX(table.Staves[s])));
    }
    // After the system made before, else as the page's first.
    const int where = GetCursorLevel(context, 0) >= SL_SYSTEM ? kSelectNext : 0;
    if (InsertSystem(header, context, where, rect) == 0)
        return false;
    SystemStaffTable& entries = *GetLevelStaffTable(context, 0);
    entries.m_nDefined = 1;
    entries.m_nCount = Word(system.end - system.first);
    entries.m_nLeftIndent = Word(rect.left - leftMargin);
    // The staves span the system's own width, so no right indent remains.
    entries.m_nRightIndent = 0;
    int height = 0;
    for (int s = system.first; s < system.end; ++s) {
        const StaffRecord& staff = table.Staves[s];
        const int index = s - system.first;
        StaffEntry& entry = entries.m_aEntries[index];
        entry.m_bPart = static_cast<std::uint8_t>(index);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(index);
        entry.m_bStaffType = static_cast<std::uint8_t>(FindNearestStaffSize(StaffHeight(staff), sizes));
        entry.m_nGapBelow = Word(SpacingBelow(table, s));
        entry.m_wGroupBits = static_cast<std::uint16_t>(GroupBits(staff.Links, kConnectorShift) |
                                                        GroupBits(staff.BracketWord, kBracketShift) |
                                                        GroupBits(staff.BraceWord, kBraceShift));
        const int size = sizes.m_aTypes[entry.m_bStaffType].m_nSize;
        height += size + (s + 1 < system.end ? entry.m_nGapBelow : 0);
        largestSpacing = std::max({largestSpacing, static_cast<int>(entry.m_nGapBelow), 2 * size});
        const SRect staveRect{rect.left, Word(TopLine(staff)), rect.right, Word(TopLine(staff) + size)};
        if (InsertStave(context, index == 0 ? 0 : kSelectNext, staveRect) == 0)
            return false;
        GetStaveHeader(context, 0)->m_nLeftIndent = 0;
    }
    UnselectStave(context, 0);
    GetSystemRect(context, 0)->bottom = Word(rect.top + height);
    return true;
}

} // namespace

int GroupBits(std::int32_t joins, int shift)
{
    const bool next = (joins & kStaffJoinBelow) != 0;
    const bool previous = (joins & kStaffJoinAbove) != 0;
    int bits = 0;
    if (next || previous)
        bits |= kGroupIn;
    if (next && !previous)
        bits |= kGroupStart;
    if (previous && !next)
        bits |= kGroupEnd;
    return bits << shift;
}

int BuildSystemObjects(const CRecognitionPage& page, ScoreHeader* header, ScoreContext* context,
                       PageStaffTable& table, PageBarlines* barlines, PageBarlines* spaceBarlines)
{
    if (table.Count <= 0 || GetCursorLevel(context, 0) < SL_PAGE)
        return 0;
    if (GetCursorLevel(context, 0) >= SL_SYSTEM)
        UnselectSystem(context, 0);
    PageFormat* format = GetEffectivePageFormat(context, 0);
    if (format == nullptr || CheckAllStaves(page, table, barlines, spaceBarlines) == 0)
        return 0;
    RegisterStaffSizes(context, table);
    SetPageMargins(*format, table);
    const int leftMargin = format->LeftMargin();
    int largestSpacing = 0;
    bool made = true;
    for (int first = 0; made && first < table.Count;) {
        const PageSystem system = SystemAt(table, first);
        made = InsertPageSystem(header, context, table, system, leftMargin, largestSpacing);
        first = system.end;
    }
    if (made) {
        // The page's last stave keeps the largest spacing of the page, room
        // enough for whatever follows it.
        SystemStaffTable& last = *GetLevelStaffTable(context, 0);
        last.m_aEntries[last.m_nCount - 1].m_nGapBelow = Word(largestSpacing);
    }
    if (GetCursorLevel(context, 0) >= SL_SYSTEM)
        UnselectSystem(context, 0);
    return made ? 1 : 0;
}
