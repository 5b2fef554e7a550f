#pragma once
// CBracketDlg: the bracketing of a staff table — the barline, brace and
// grand-staff groups kept as three 3-bit codes in each entry's group word.
// Edit > Bracketing and new scores use it without a window: no list, so
// every entry of the table is listed.
//
// Group word (bits 3, 7 and 11..15 are never touched):
//   bits 0..2  barline group      member 0x001  first 0x002  last 0x004
//   bits 4..6  brace group        member 0x010  first 0x020  last 0x040
//   bits 8..10 grand-staff group  member 0x100  first 0x200  last 0x400
// Codes of a field: 0 none, 1 middle, 3 first, 5 last, 7 a group of one.

#include "store/score_tree.h"

#include <cstdint>
#include <vector>

// One field of the group word, and its codes.
inline constexpr std::uint16_t kGroupFieldMask = 0x7;
inline constexpr std::uint16_t kGroupCodeMiddle = 1;
inline constexpr std::uint16_t kGroupCodeFirst = 3;
inline constexpr std::uint16_t kGroupCodeLast = 5;
inline constexpr std::uint16_t kGroupCodeSingle = 7;

// The kinds SetGroupType takes: 0 clears all three fields.
inline constexpr int kGroupClear = 0;
inline constexpr int kGroupBarline = 1;
inline constexpr int kGroupBrace = 16;
inline constexpr int kGroupGrandStaff = 256;

// The Edit > Bracketing commands, as the document remembers its choice.
inline constexpr int ID_BRACKETING_NONE = 32951;
inline constexpr int ID_BRACKETING_BRACE = 32952;
inline constexpr int ID_BRACKETING_GRAND_STAFF = 32953;
// Edit > Bracketing > Options (Ctrl+B): the bracketing dialog.
inline constexpr int ID_BRACKETING_OPTIONS = 32945;

class CBracketDlg
{
public:
    // Works on `table` in place; the caller keeps it alive.
    explicit CBracketDlg(SystemStaffTable& table) : m_Table(table) {}

    // The entries a list would have selected (at most 36); without a list
    // nothing is selected.
    void SetSelection(std::vector<int> entries);

    // Groups the listed staves: the selection with `selectedOnly`, else every
    // entry. Type 0 clears the three fields; type 1, 16 or 256 with `set`
    // makes one group of that kind over the list in its order (first, middle
    // ones, last; a single staff gets the code of a group of one), without
    // `set` clears that field. Returns the number of listed staves (nothing
    // happens for 0). A type outside these changes nothing.
    int SetGroupType(int type, bool selectedOnly, bool set);

    // The bracketing a table shows, by its first entry's group word: grand
    // staff, else brace, else none (one of the ID_BRACKETING_ commands).
    static int BracketingOf(const SystemStaffTable& table);

private:
    std::vector<int> listed(bool selectedOnly) const;

    SystemStaffTable& m_Table;
    std::vector<int> m_aSelection;
};
