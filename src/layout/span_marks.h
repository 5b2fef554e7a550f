#pragma once
// The span marks of a row: the chords and notes that a tie chain or a
// spanning symbol covers, shown marked (bit 0 of a record's flags) while the
// symbol is reshaped. Marks are never journaled.

#include "platform/rect.h"

class IScoreHost;

// Marks what the record at the offset of the row's stave covers. From a
// "tieb" or "tie-": the note each tie record of the chain (same id, from this
// one to the first "tie-") follows, with its chord's box. From any other
// spanning symbol: the chords ("vrte") whose x lies after the span's start
// and not past its end, and the stems from the first of them on; a curve's
// span runs from SpanStartX to SpanEndX, any other symbol's over its box.
// `marked` counts what is marked, from 0; `out` (when given) receives the
// union of the marked chords' boxes in page coordinates. 1 plus the number
// of chords marked.
int MarkObjectSpan(IScoreHost& score, int row, int offset, LRect* out, int& marked);

// Clears every mark of the row; each cleared record other than a chord or a
// '~' or '^' part adds its box (page coordinates) to `out` and counts. The
// count plus one.
int CollectSpanMarks(IScoreHost& score, int row, LRect& out);
