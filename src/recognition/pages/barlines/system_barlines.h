#pragma once
// The system-spanning barlines: the inter-staff candidates of a system are
// merged into one list in the x of the system's first staff, and every
// merged candidate is followed down through all staves of the system,
// writing one aligned barline row per staff or dropping the candidate.
//
// All work on the page they are given (its staff table, BarlineBuffer and
// SpaceBarlineBuffer) and do nothing without them. A system is a maximal
// run of staves chained by kStaffJoinAbove in Flags.

#include <cstdint>
#include <span>

class CRecognitionPage;

// Alignment modes of a system's first staff (AlignMode).
inline constexpr int kAlignBySlope = 1;       // project along the inverse slope
inline constexpr int kAlignByOffsets = 2;     // interpolate the ends' offsets
// The inverse slope of a level staff after the system's first.
inline constexpr int kLevelInverseSlope = 32767;

// For every system: Drift becomes the staff's inverse slope, StartOffset
// and EndOffset its ends against the first staff's, AlignMode of the first
// staff the alignment mode; the candidates of the system's spaces are
// merged from left to right, candidates projecting within a tolerance of
// one another counting once, into the first staff's SpaceBarLines block
// (kind 4, widened by the projection's offset). At most the block's 149
// rows are written; further candidates are dropped.
void MergeSpaceBarlines(CRecognitionPage& page);

// For every system, empties its staves' barline blocks; a system with a
// staff marked kBarFlagTwoAbove is verified with scan 0, one without has
// its link and bar marks cleared, and is verified with scan 1 when it ends
// the staff table.
void FindSystemBarlines(CRecognitionPage& page, std::span<std::int16_t> counts);

// Verifies every merged candidate of the system first..end-1, then applies
// the connection check of kLinkCheckDue and classifies the rows thin or
// thick. With scan 0 the staves are marked kBarFlagSpanningWritten, so the
// per-staff scan leaves them alone.
void VerifySystemBarlines(CRecognitionPage& page, int first, int end, int scan,
                          std::span<std::int16_t> counts);

// Follows merged candidate `candidate` (a row of the first staff's
// SpaceBarLines block) down through the staves first..end-1: measures the
// line at each staff where the system's alignment expects it, tests that
// the rows line up and that the line continues as a barline, and commits
// one row per staff (each block's count grows by one) or none. A candidate
// is dropped when any staff's block is full.
void VerifySystemBarline(CRecognitionPage& page, int candidate, int first, int end, int referenceY,
                         int scan, std::span<std::int16_t> counts);
