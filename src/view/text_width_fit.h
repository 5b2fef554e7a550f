#pragma once
// The character width that makes a text as wide as its box: the width moves
// one unit at a time towards the box (wider while the text is not wider than
// the box, narrower while it is) until the difference changes sign or
// vanishes. It also stops when widths stop changing the measure (a face that
// ignores the width), at a width of 1, or after a bounded number of steps,
// so that it always ends; the width whose text came nearest is kept (the
// later one of two as near, unless both measured the same).

#include <functional>

// The most widths tried after the first.
inline constexpr int kMaxWidthSteps = 256;
// Steps in a row that leave the measure as it was before the search gives up.
inline constexpr int kStalledWidthSteps = 8;

// `measure` gives the text's width at a character width; `start` is the
// width to begin with (at least 1).
int FitCharacterWidth(int start, int boxWidth, const std::function<int(int width)>& measure);
