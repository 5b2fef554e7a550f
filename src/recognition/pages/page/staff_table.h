#pragma once
// The staves found on the page in recognition, and the y of their lines at
// any x.
//
// StaffRecord, 304 bytes, every field a signed 32-bit value (x and y are page
// pixels, y growing downwards):
//
//   offset field         meaning
//   0      Flags         joining at the left end: kStaffLeftStroke, kStaffJoinBelow,
//                        kStaffJoinAbove (system detection; barline detection adds
//                        kStaffLeftStroke)
//   4      Links         joining by barlines at the right end: kLinkConnector,
//                        kStaffJoinBelow, kStaffJoinAbove, kLinkCheckDue
//   8      BarFlags      barline-detection marks (kBarFlag...)
//   12     BracketWord   kBracketToNext, kBracketToPrevious
//   16     BracketAux    cleared with the bracket word
//   20     BraceWord     the same two bits for a brace
//   24     BraceAux      cleared with the brace word
//   28     strokeBase    black count of a column crossing only the staff lines
//   32     LineSpacing   distance between adjacent staff lines
//   36     Drift         top line's y at the last breakpoint minus at the first
//                        (staves longer than 16 RecSixth), later the inverse
//                        slope of barline detection
//   40     XStart        x of the left end
//   44     XEnd          x of the right end
//   48     StartOffset   offsets of the ends against the system's first staff
//   52     EndOffset
//   56     AlignMode     alignment mode of the ends
//   60     EndScratch[2] zeroed with EndMarks by the right-end search
//   68     EndMarks[2]   two x near a closing stroke at the right end
//   76     BreakCount    breakpoints in use: 3, 5, 7 or 9 when built, fewer after
//                        backward ones are removed
//   80     BreakSpare[2] not used by the page analysis
//   88     Breaks[9]     x, then the y of the five lines from top to bottom; the
//                        first breakpoint's x is the left end, the last one's
//                        the right end
//
// PageStaffTable: Count (0..36), Current (the staff the stages work on),
// SkewRatio (0 when the staves run level, else the mean horizontal length per
// pixel of vertical drift, positive when they drift downwards to the right),
// CurrentRecord (the record of Current) and the 36 staves from top to bottom.

#include <cstdint>

class CRecognitionPage;

inline constexpr int kMaxPageStaves = 36;
inline constexpr int kMaxStaffBreaks = 9;
inline constexpr int kStaffLineCount = 5;

// Bits of Flags (left end) and Links (right end).
inline constexpr std::int32_t kStaffLeftStroke = 0x2; // Flags: tall stroke at the left end
inline constexpr std::int32_t kLinkConnector = 0x2;   // Links: connector test passed
inline constexpr std::int32_t kStaffJoinBelow = 0x4;
inline constexpr std::int32_t kStaffJoinAbove = 0x8;
inline constexpr std::int32_t kLinkCheckDue = 0x10; // Links: connection check due
// Bits of BarFlags.
inline constexpr std::int32_t kBarFlagSpanningWritten = 0x2; // barlines written by the spanning step
inline constexpr std::int32_t kBarFlagTwoBelow = 0x4;        // two or more inter-staff candidates below
inline constexpr std::int32_t kBarFlagTwoAbove = 0x8;        // two or more above
// Bits of BracketWord and BraceWord.
inline constexpr std::int32_t kBracketToNext = 0x4;
inline constexpr std::int32_t kBracketToPrevious = 0x8;

// One breakpoint, and the answer of GetStaffLinesAt: an x and the y of the
// five lines there, top first.
struct StaffBreakpoint {
    std::int32_t x;
    std::int32_t y[kStaffLineCount];
};
static_assert(sizeof(StaffBreakpoint) == 24);

struct StaffRecord {
    std::int32_t Flags;
    std::int32_t Links;
    std::int32_t BarFlags;
    std::int32_t BracketWord;
    std::int32_t BracketAux;
    std::int32_t BraceWord;
    std::int32_t BraceAux;
    std::int32_t strokeBase;
    std::int32_t LineSpacing;
    std::int32_t Drift;
    std::int32_t XStart;
    std::int32_t XEnd;
    std::int32_t StartOffset;
    std::int32_t EndOffset;
    std::int32_t AlignMode;
    std::int32_t EndScratch[2];
    std::int32_t EndMarks[2];
    std::int32_t BreakCount;
    std::int32_t BreakSpare[2];
    StaffBreakpoint Breaks[kMaxStaffBreaks];
};
static_assert(sizeof(StaffRecord) == 304);

struct PageStaffTable {
    std::int32_t Count;
    std::int32_t Current;
    std::int32_t SkewRatio;
    StaffRecord* CurrentRecord;
    StaffRecord Staves[kMaxPageStaves];
};

// `lines.x` holds an x. Between the staff's ends (XStart < x < XEnd) writes
// the five lines' y there, interpolated between the two breakpoints around x
// (products first, quotients truncated toward zero), and returns 1.
// Otherwise copies the whole first breakpoint (x <= XStart) or the last one
// (x >= XEnd), x included, into `lines` and returns 0.
int GetStaffLinesAt(StaffBreakpoint& lines, const StaffRecord& staff);

// GetStaffLinesAt for the staff Current of the staff table of `page`; 0 and
// `lines` untouched when the page has no staff table or Current names no
// staff.
int GetCurStaffLinesAt(const CRecognitionPage& page, StaffBreakpoint& lines);

// Makes `index` the current staff of `table` (Current and CurrentRecord).
void SetCurrentStaff(PageStaffTable& table, int index);
