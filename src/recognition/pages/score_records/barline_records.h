#pragma once
// The barline records of a recognised page: every barline row of every
// stave written into the stave as a "barl" record, its type read from the
// thin and thick kinds and the repeat dots of its rows, announced to the
// MIDI link; the rows then rewritten to hold exactly the written barlines.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/staff_table.h"

class CRecognitionPage;
struct ScoreContext;

// Barline types of the score's "barl" records.
inline constexpr int kBarTypePlain = 128;      // neither thin nor thick
inline constexpr int kBarTypeSingle = 129;     // one line; a stave's start and end
inline constexpr int kBarTypeDouble = 131;
inline constexpr int kBarTypeFinal = 132;      // thin then thick
inline constexpr int kBarTypeRepeatStart = 136; // thick, thin, dots
inline constexpr int kBarTypeRepeatEnd = 137;   // dots, thin, thick
inline constexpr int kBarTypeThinRepeats = 139; // dots, thin, thin, dots
inline constexpr int kBarTypeRepeatBoth = 140;  // thin, thick, thin
inline constexpr int kBarTypeThickStart = 143;  // thick, thick, dots
inline constexpr int kBarTypeThickEnd = 144;    // dots, thick, thick
inline constexpr int kBarTypeThickBoth = 145;   // dots, thick, thick, dots

// The type of a record for one row, for a pair of rows `distance` pixels
// apart (left to left) and for three rows, from their kinds. A pair of thin
// rows is double but with dots at both (when closer than 4u + u/2); three
// rows are the repeat on both sides when the middle one is thick, else a
// double barline (for three rows only the middle kind decides).
int SingleBarlineType(int kind);
int PairBarlineType(const CRecognitionPage& page, int left, int right, int distance);
int TripleBarlineType(int middle);

// Whether a type ends a repeat, and whether it starts one.
bool EndsRepeat(int type);
bool StartsRepeat(int type);

// Writes the barline records of every system of the page selected at cursor
// 0 (its systems and staves made from `table` in order) from the rows of
// `buffer`, aligned once more by the score's systems: a start barline where
// the first row lies at the staff start, the rows grouped into single,
// double, final and repeat barlines, the last row a final single barline at
// the staff end; every record announced to the MIDI link with its repeat
// answers and the measures around it refreshed; the bar map rebuilt once.
// Each block then holds the written barlines from the row of header field 3
// on. With `endings`, rows marked as repeat endings number them in the
// system's first stave. Returns 1.
int WriteSystemBarlines(const CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                        PageBarlines& buffer, bool endings);

// Aligns the current records of the staves of the system selected at
// `cursor` when every one is a barline: their boxes moved to a common left,
// their anchors to the mean anchor; `mode` 1 moves them one pixel further
// left. 0 when a stave's current record is not a barline (nothing moves),
// else 1.
int AlignLeadingBarlines(ScoreContext* context, int cursor, int mode);

// Over the staves of the page selected at cursor 0 and their blocks: a row
// at the staff's start is inserted when the first row lies more than
// RecSixth right of the stave's left edge (never past a full block), and the
// first row is deleted when the second lies within 4u of that edge. Returns
// the result of the last system selection.
int TidyStaffStartBarlines(const CRecognitionPage& page, ScoreContext* context,
                           const PageStaffTable& table, PageBarlines& buffer);
