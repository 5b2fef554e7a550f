#pragma once
// Finding records under a point or inside a rectangle of a staff row, and
// the stems a dragged trill covers. Points and rectangles are page
// coordinates; boxes are stave-relative.

#include "platform/rect.h"

class IScoreHost;

// The record of the row whose box holds the point (left and top included,
// right and bottom not; an inverted box never does), `point` made
// stave-relative on the way. Where boxes overlap, a kind outside the
// priority list ("guch", "temk", "acct", "cres", "ritt", "sfzd", "tieb",
// "tie-", "tupl", "tril", "tri-", "pedd", "slur", "slu-", "dyna", "dyn-",
// "beam") beats every listed kind, an earlier listed kind a later one, and
// of equal ranks the later record in the stream wins. '~' and '^' parts are
// never found. -1 when none.
int HitTestObject(IScoreHost& score, int row, SPoint& point);

// The first and the last chord ("vrte", "grcn") of the row whose boxes meet
// the rectangle, edges included: last << 16 | first, each half 0xFFFF when
// none.
int FindChordsInRect(IScoreHost& score, int row, const LRect& rect);

// Marks the stems of the row whose left edge lies strictly inside the
// rectangle's x range when the first trill meeting the rectangle covers
// their voice (a trill of voice -1 covers all); every other stem of the row
// is unmarked. 0.
int MarkStemsUnderTrill(IScoreHost& score, int row, const LRect& rect);
