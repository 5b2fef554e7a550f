#pragma once
// The recognition's voice-repair pass: the stems whose beam counts a
// measure's emission changed in voice-repair mode get their stem direction
// back to automatic, so a recognised beam group points as its notes want.
// UI thread only.

struct ScoreContext;

// For each stem of the cursor's stave that emission marked, in stream
// order: the mark is cleared and its beam group laid out with the automatic
// direction through the context's score host, until `repairCount` (the
// conversion's count of marked stems, counted down) is used up. The
// cursor's position (and cursor 0's, which the score host works on) is put
// back. The number of stems repaired.
int RepairStems(ScoreContext* context, int cursor, int& repairCount);
