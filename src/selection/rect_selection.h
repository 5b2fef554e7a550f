#pragma once
// The rubber band: a rectangle dragged over a page selects whole systems or
// the records inside, and the area to redraw is what changed.
//
// Rectangles are page coordinates of the page in cursor `row`; boxes are
// stave-relative. Marks are never journaled.

#include "platform/rect.h"

class CEditScore;

// Voice value that selects every voice.
inline constexpr int kAllVoices = 4;

// Whether the rectangle selects whole systems: it meets two systems of the
// row's page, or it meets one and reaches past its left edge, above its top
// and below its bottom.
bool RectTouchesSystems(CEditScore& score, int row, const LRect& rect);

// Marks every system of the row's page that the rectangle meets (and the
// page as holding marks); the selection count is their number and `rect`
// becomes their union. 1.
int SelectSystemsInRect(CEditScore& score, int row, LRect& rect);

// Marks the records whose boxes meet the rectangle (edges included), in the
// first system of the row's page where any is met. A line symbol or pedal
// marks its whole group unless `wholeLineSymbols` is set; a chord is marked
// through a stem of the voice asked (0..3, kAllVoices); beams and chords are
// not counted themselves; a stem of another voice stays unmarked but counts
// and widens the area. `rect` becomes the union of the counted boxes. 1 plus
// the number counted, which is also the selection count.
int SelectObjectsInRect(CEditScore& score, int row, LRect& rect, bool wholeLineSymbols, int voice);

// The rubber band released: with `clearFirst` the previous marks are
// cleared first; then whole systems or records of the voice are selected.
// `rect` becomes the area to redraw: empty when the same area and number
// were selected as before, else both areas grown by 100 on every side.
// Whether anything was selected.
bool SelectInRect(CEditScore& score, int row, LRect& rect, bool clearFirst, int voice);

// After a rubber band: in every marked stave of the row's page a tuplet
// stays marked only when its stem is, and a marked tuplet's parts are
// marked with it. The selection count follows.
void FixTupletSelection(CEditScore& score, int row);
