#pragma once
// The systems and staves of a recognised page made in the score: one score
// system per system of the page's staff table, one stave per staff, with
// their rectangles, staff sizes, spacing and group words, and the page's
// margins.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/staff_table.h"

class CRecognitionPage;
struct ScoreContext;
struct ScoreHeader;

// Bits of a system staff-table entry's group word: per kind of group (a
// connector, a bracket, a brace) whether the stave is in one, begins one or
// ends one.
inline constexpr int kGroupIn = 0x1;
inline constexpr int kGroupStart = 0x2;
inline constexpr int kGroupEnd = 0x4;
inline constexpr int kConnectorShift = 0;
inline constexpr int kBracketShift = 4;
inline constexpr int kBraceShift = 8;

// The group bits of one joining word of a staff record (0x4 joined to the
// next, 0x8 to the previous), shifted into place.
int GroupBits(std::int32_t joins, int shift);

// Makes the systems of the page's staff table in the page selected at
// cursor 0 of `context`: first every staff's lines are checked (a staff
// whose lines fail leaves the table with its blocks of the two barline
// buffers, which may be null), the staff sizes registered, the page's
// margins set from the staves' extremes; then per system one score system
// (its layout rectangle the staves' extent, its height their sizes and
// spacing) and per staff a stave (spanning the system's width, as high as its
// size class) with its staff-table entry. Cursor 0 ends at page level.
// Returns 1; 0 when no staff remains, no page is selected, the page has no
// format, or the store refuses a system or a stave (what was made stays).
int BuildSystemObjects(const CRecognitionPage& page, ScoreHeader* header, ScoreContext* context,
                       PageStaffTable& table, PageBarlines* barlines, PageBarlines* spaceBarlines);
