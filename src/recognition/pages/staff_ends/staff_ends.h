#pragma once
// Where the lines of a staff begin and end.
//
// While a staff is assembled, its line set's starts and ends are clustered
// (header words 4..10 and 12..18, line_sets.h), its lines are extended
// along the page's black runs, and the outer ends are confirmed or moved
// by the projections of small windows. Once all staves are stored,
// RefineStaffEnds corrects the y of the lines at every breakpoint (each
// breakpoint after the first held against where the breakpoints left of it
// put its lines, so that one line followed astray moves no other), moves
// each staff's left end behind a connector stroke and its right end to a
// closing stroke, and records the right-end marks (EndMarks) that system
// detection reads.
//
// The stages read the page they are given; ReachStaveEnds and ImproveEnds
// take its work block of staff detection as their projection buffer.
//
// Three points are the implementer's, and chosen so:
// - ExtendLines inserts a new left end before a line's first point when
//   |s1| > |s1 - s2|, s1 being the slope of the line's first segment and
//   s2 the slope from the new end to the line's first point (so a new end
//   on the segment's own course, or bent the same way less than twice as
//   steeply, is inserted; one bent back replaces the first point).
// - When ReachStaveEnds in mode 0 finds more than five lines, the run of
//   found lines starting at the first one found among the set's first
//   seven lines is cut from its ends: of its two end lines the one whose
//   value is smaller by at least RecUnit goes; the cutting stops at five
//   lines, or when the two end values lie within RecUnit of each other.
//   The lines cut keep their end points.
// - When ReachStaveEnds in mode 1 moves the first points 16 spacings
//   inwards, a line whose own first segment is not longer than that drops
//   its first point instead (when it has more than two), so no first point
//   passes its second.
// Every stage keeps a line's points in increasing x.
//
// Two readings of ReachStaveEnds are the program's own: in mode 0 the
// page-edge tests (the left bound more than RecUnit from the left edge,
// the right bound within RecUnit of the right edge) look at the window
// around the end before it is shifted two spacings inwards, since the
// shifted window could never reach the right edge; and when ImproveEnds
// moves nothing it hands back the window's inner bound on either side, as
// a right bound at the right side would put the candidate end four
// spacings beyond the lines.

#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/staff_detection/staff_work.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Sides of a line set.
inline constexpr int kLeftSide = 0;
inline constexpr int kRightSide = 1;

// Sorts the first points (side 0) or the last points (side 1) of the
// set's lines into the outer cluster and the next one: header words 4..6
// and 8..10, or 12..14 and 16..18. Ends closer than (RecUnit + 1) / 2 + 1
// share a cluster.
void ClusterLineEnds(const CRecognitionPage& page, LineSet& set, int side);

// Extends every line at its left (side 0) or right (side 1) end along the
// page's black runs, up to nine times a line. At the left a line that
// starts within RecDpi / 64 + RecDpi / 128 of the page's edge stays.
void ExtendLines(CRecognitionPage& page, LineSet& set, int side);

// Confirms or moves the outer end of the set's lines on `side` in mode 0
// (a window shifted two spacings inwards) or mode 1 (after ImproveEnds).
// Returns 0 when the ends were written back, the window's estimate moved
// the end, or the first points were cut back; non-zero when the lines were
// not confirmed and the estimate agreed with the end. Without the work
// block: "Memory" under the stage's caption, and 0.
int ReachStaveEnds(CRecognitionPage& page, LineSet& set, int side, int mode);

// Mode 1's first look at the end on `side`: the window's rows are set to
// the set's lines (a quarter spacing beyond them) and its columns
// projected; when some column crosses fewer than RecUnit black pixels the
// lines are interrupted, and the first nearly white column from a spacing
// inside the outer cluster outwards becomes the outer cluster's x and its
// line's end, handed back in `end`; the window then follows the new end.
// Returns 1 then; else 0, nothing moved, and the window's inner bound (its
// right at the left side, its left at the right side) in `end`. The
// window's rows grow by half a spacing either way.
int ImproveEnds(CRecognitionPage& page, LineSet& set, int& end, BarWindow& window, int side);

// Refines the ends of every stored staff of `table`: the lines' y at each
// breakpoint, the left end behind a connector, the right end at a closing
// stroke, then the right-end marks. Without its projection buffer: "Can't
// allocate memory for longRuns" and nothing changes.
void RefineStaffEnds(const CRecognitionPage& page, PageStaffTable& table);

// The right-end search of one staff with an extra width `extra` (0 or 2
// RecSixth): zeroes EndScratch and EndMarks, and records the marks (and
// may move XEnd and the last breakpoint) when it finds a closing mark.
// True when it found one.
bool FindStaffEndMarks(const CRecognitionPage& page, StaffRecord& staff, int extra,
                       std::span<std::int16_t> counts);
