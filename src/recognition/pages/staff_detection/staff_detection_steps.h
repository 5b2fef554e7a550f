#pragma once
// Private to staff detection: the steps that BuildStaffTable runs
// (staff_detection.cpp), one file each.

#include "recognition/pages/staff_detection/long_runs.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/staff_detection/staff_work.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Assembles a line set from long run `first`: the first two lines (nearly
// level, of like slope, a spacing apart), the following runs a spacing
// apart with missing lines probed, and lines probed above and below.
// Returns the lines taken from long runs (the first two included); below 3
// the set is rejected. Writes the slopes of the runs it looks at.
int AssembleLineSet(CRecognitionPage& page, LongRunTable& runs, int first, LineSet& set);

// Drops lines at the set's ends while more than five remain: the shorter
// of the first and the last, the last on a tie (both with more than seven).
void TrimLineSet(LineSet& set);

// Adds lines a spacing above the first and below the last line while the
// set spans fewer than seven entries and a step adds one, within the page.
void AddLines(const CRecognitionPage& page, LineSet& set);

// The whole refinement of an assembled set: clustering, trimming, adding,
// extending and reaching the ends with their repeat loops.
void RefineLineSet(CRecognitionPage& page, LineSet& set);

// Stores `set` (five lines after trimming) as the next staff of `table`:
// its spacing, ends and breakpoints. False, and nothing stored, when the
// staff is shorter than W / 8, has lines too close at a breakpoint of its
// left half, is 2000 pixels high or more, or too many of its breakpoints
// lie in black squares. `counts` is the projection buffer.
bool StoreStaff(const CRecognitionPage& page, PageStaffTable& table, LineSet& set,
                std::span<std::int16_t> counts);

// Removes the breakpoints whose x does not exceed their predecessor's;
// XEnd becomes the last breakpoint's x.
void RemoveBackwardBreakpoints(PageStaffTable& table);

// Drift of every staff longer than 16 RecSixth, and the page's SkewRatio.
void MeasureSkew(const CRecognitionPage& page, PageStaffTable& table);
