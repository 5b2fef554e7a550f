#pragma once
// Page analysis, the first stage of the recognition of one page: the page
// encoded as runs, its staves and systems found, then their barlines.

#include <cstdint>

struct ScoreContext;

// Analyses the page whose rows start at `bits` (described by the page
// descriptor, the recognition units set) into the page in analysis: its
// two run sets, staff table and two barline buffers, then FindStaves and
// GetBarlines (`context` is the score being built). Returns 1; 0 when a
// stage fails, after a message ("Can't allocate memory for Rle" with
// "MESSAGE" for a run set, "Memory" for the staff table and either barline
// buffer; a run-set builder and the stages report by themselves), or when
// there is no page in analysis. The buffers made so far stay with the page
// in analysis, which frees them.
int AnalysePage(const std::uint8_t* bits, ScoreContext* context);
