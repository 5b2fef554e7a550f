#pragma once
// A click on a stem in the rubber band's mode toggles the stem's mark.

#include "platform/rect.h"

class CEditScore;

// Toggles the mark of the stem of cursor 0's row whose box holds the page
// point; `out` (when given) receives the stem's page rectangle. When the
// whole staff is selected (the row's page and system hold marks and its
// stave is marked) the result is 2 when the mark was set and 0 when it was
// cleared; otherwise 1. -1 without a stem under the point (nothing changes).
int ClickStemMark(CEditScore& score, SPoint page, LRect* out);
