#pragma once
// Page analysis, the first stage of the recognition of one page: the page
// encoded as runs, its staves and systems found, then their barlines.

#include "recognition/pages/barlines/thin_symbol_test.h"

#include <cstdint>

class CRecognitionPage;
struct ScoreContext;

// Analyses `page`, whose rows start at `bits` (its descriptor and
// recognition units set), into its two run sets, staff table and two
// barline buffers, then FindStaves and GetBarlines (`context` is the score
// being built, `thinSymbol` the symbol classifier's test that barline
// detection asks, null for none). Returns 1; 0 when `bits` is null or a
// stage fails, after a message ("Can't allocate memory for Rle" with
// "MESSAGE" for a run set, "Memory" for the staff table and either barline
// buffer; a run-set builder and the stages report by themselves). The
// buffers made so far stay with the page, which frees them.
int AnalysePage(CRecognitionPage& page, const std::uint8_t* bits, ScoreContext* context,
                ThinSymbolTest thinSymbol);
