/*
 * Scans a system's group words once, remembers the latest start of each group kind and makes a
 * grouping chunk when the matching last bit is met. Groups therefore stand in the order of their
 * last staves, a brace before a grand staff that ends on the same staff.
 */
#include "niff/niff_staff_groups.h"

#include "niff/niff_form.h"

#include <algorithm>

namespace
{

constexpr std::uint16_t kBraceFirst = 0x020;
constexpr std::uint16_t kBraceLast = 0x040;
constexpr std::uint16_t kGrandStaffFirst = 0x200;
constexpr std::uint16_t kGrandStaffLast = 0x400;
constexpr int kGroupingGrandStaff = 2;
constexpr int kGroupingBrace = 3;

bool grouping(CNiffForm& form, CNiffListChunk* groups, int type, int first, int last)
{
    CNiffStaffGrouping* chunk = form.NewStaffGrouping(groups);
    if (!chunk)
        return false;
    chunk->SetGroupingType(type);
    chunk->SetFirstStaff(first);
    chunk->SetLastStaff(last);
    return true;
}

} // namespace

bool WriteStaffGroups(CNiffForm& form, CNiffListChunk* system,
                      std::span<const std::uint16_t> groupWords)
{
    // An empty span returns here too, since none_of is true for it.
    if (std::none_of(groupWords.begin(), groupWords.end(),
                     [](std::uint16_t word) { return (word & kNiffGroupCodes) != 0; }))
        return true;
    CNiffListChunk* groups = form.NewGroupList(system);
    if (!groups)
        return false;
    // A last bit with no first bit before it takes staff 0 as its start.
    int braceStart = 0;
    int grandStaffStart = 0;
    for (int j = 0; j < int(groupWords.size()); ++j) {
        const std::uint16_t word = groupWords[std::size_t(j)];
        // First bits are read before last bits, so 0x060 on staff 2 gives a brace from 2 to 2.
        if (word & kBraceFirst)
            braceStart = j;
        if ((word & kBraceLast) && !grouping(form, groups, kGroupingBrace, braceStart, j))
            return false;
        if (word & kGrandStaffFirst)
            grandStaffStart = j;
        if ((word & kGrandStaffLast) &&
            !grouping(form, groups, kGroupingGrandStaff, grandStaffStart, j))
            return false;
    }
    return true;
}
