#pragma once
// Staff detection: the staves of the page, each with its five
// lines, stored in its PageStaffTable.
//
// It collects long horizontal black runs near the middle of the page
// (long_runs.h), assembles sets of five lines with a regular spacing
// (line_sets.h), follows each line to its ends (staff_ends.h) and stores
// every accepted staff with 3, 5, 7 or 9 breakpoints that give the y of
// its lines. System detection (system_detection.h) then marks the systems,
// backward breakpoints are removed and the page's slant is measured
// (SkewRatio, and Drift of every staff longer than 16 RecSixth).
//
// Everything after it (barlines, the new score page, every recogniser)
// reads the staff table it leaves.

#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/staff_detection/staff_work.h"

class CRecognitionPage;

// Runs staff and system detection on `page`, whose run sets are built,
// into its staff table (allocated when missing). Returns 1 when detection
// ran, even when no staff was found; 0 when a work store cannot be
// allocated ("Memory", or "Can't allocate memory for
// longRuns") or the long-run scan finds nothing or more than 198 entries.
// The work stores are freed on every way out.
int FindStaves(CRecognitionPage& page);

// The staff assembly and the steps after it, on the long runs of `runs`,
// into `table` (zeroed first) and the slots of `store`; the work block of
// `page` is the projection buffer. The 37th staff of a page
// shows "This version recognize up to 36 staves on page." once and is not
// stored. Returns the number of staves when system detection succeeded,
// else 0.
int BuildStaffTable(CRecognitionPage& page, PageStaffTable& table, LongRunTable& runs,
                    StaffWorkStore& store);
