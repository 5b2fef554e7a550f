/*
 * Edits the group codes in a staff table's entries in place. SetGroupType takes the staves to
 * change from listed, either the selection or the whole table, and writes each one's code by its
 * place in that list, not in the table. BracketingOf reads the result back from the first entry.
 */
#include "dialogs/bracket_dlg.h"

#include <algorithm>

namespace
{

constexpr std::uint16_t kAllGroupFields = 0x0777;

bool isGroupKind(int type)
{
    return type == kGroupBarline || type == kGroupBrace || type == kGroupGrandStaff;
}

// The field's shift for a kind: 0, 4 or 8.
int shiftOf(int type)
{
    return type == kGroupBarline ? 0 : type == kGroupBrace ? 4 : 8;
}

// Clears the field's three bits, then puts the code there: brace code 3 in 0x0001 gives 0x0031.
void setField(std::uint16_t& word, int shift, std::uint16_t code)
{
    word = static_cast<std::uint16_t>((word & ~(kGroupFieldMask << shift)) | (code << shift));
}

} // namespace

void CBracketDlg::SetSelection(std::vector<int> entries)
{
    // Entries beyond kMaxStaves are dropped from the end.
    if (entries.size() > static_cast<std::size_t>(kMaxStaves))
        entries.resize(kMaxStaves);
    m_aSelection = std::move(entries);
}

std::vector<int> CBracketDlg::listed(bool selectedOnly) const
{
    const int count = std::clamp<int>(m_Table.m_nCount, 0, kMaxStaves);
    if (selectedOnly) {
        // Entries outside the table are dropped, since they index its array; the order and any
        // duplicates stay.
        std::vector<int> inTable;
        std::copy_if(m_aSelection.begin(), m_aSelection.end(), std::back_inserter(inTable),
                     [count](int entry) { return entry >= 0 && entry < count; });
        return inTable;
    }
    std::vector<int> all(static_cast<std::size_t>(count));
    for (int entry = 0; entry < count; ++entry)
        all[static_cast<std::size_t>(entry)] = entry;
    return all;
}

int CBracketDlg::SetGroupType(int type, bool selectedOnly, bool set)
{
    if (type != kGroupClear && !isGroupKind(type))
        return 0;
    const std::vector<int> staves = listed(selectedOnly);
    if (staves.empty())
        return 0;
    if (type == kGroupClear) {
        for (const int entry : staves)
            m_Table.m_aEntries[entry].m_wGroupBits &= static_cast<std::uint16_t>(~kAllGroupFields);
        return static_cast<int>(staves.size());
    }
    const int shift = shiftOf(type);
    for (std::size_t n = 0; n < staves.size(); ++n) {
        std::uint16_t code = 0;
        // Three braced staves get 3, 1 and 5, so their fields read 0x030, 0x010 and 0x050.
        if (set)
            code = staves.size() == 1        ? kGroupCodeSingle
                   : n == 0                  ? kGroupCodeFirst
                   : n + 1 == staves.size()  ? kGroupCodeLast
                                             : kGroupCodeMiddle;
        setField(m_Table.m_aEntries[staves[n]].m_wGroupBits, shift, code);
    }
    return static_cast<int>(staves.size());
}

int CBracketDlg::BracketingOf(const SystemStaffTable& table)
{
    if (table.m_nCount <= 0)
        return ID_BRACKETING_NONE;
    // Grand staff is tested first and wins over a brace; a barline group alone counts as no
    // bracketing.
    const std::uint16_t word = table.m_aEntries[0].m_wGroupBits;
    if ((word & (kGroupFieldMask << shiftOf(kGroupGrandStaff))) != 0)
        return ID_BRACKETING_GRAND_STAFF;
    if ((word & (kGroupFieldMask << shiftOf(kGroupBrace))) != 0)
        return ID_BRACKETING_BRACE;
    return ID_BRACKETING_NONE;
}
