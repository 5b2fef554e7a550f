#pragma once
// Scorers that rate a box of the page as a sharp, a natural or a flat.
//
// Each projects parts of the box (its top and bottom thirds, the parts
// above and below its middle row, a strip across its bars, the vertical
// runs through its middle row), fails at once when a gate fails, adds
// points for the other tests, and maps a score above its threshold to
// 0..1000; the box goes to `out` on acceptance. The sharp and natural
// scorers split the box into two halves of `n` columns (the left and the
// right stroke).

#include "store/srect.h"

class CRecognitionPage;

// Sharp: `d` is a fifth of the caller's size measure `e` (the staff height
// for key signatures). 0 when rejected.
int ScoreSharpShape(const CRecognitionPage& page, const SRect& box, SRect& out, int y, int n, int d,
                    int e);
// Natural: `c` a fifth of the size measure `d`.
int ScoreNaturalShape(const CRecognitionPage& page, const SRect& box, SRect& out, int y, int n,
                      int c, int d);
// Flat: `z` the caller's size measure of the symbol.
int ScoreFlatShape(const CRecognitionPage& page, const SRect& box, SRect& out, int y, int z);
