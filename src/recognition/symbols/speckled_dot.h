#pragma once
// FindSpeckledDot: a mark's dot whose ink white specks break. A noisy
// scan's salt leaves single white pixels inside a dot, and the dot finder,
// which reads one row run and one column run through the dot's middle,
// then sees a ragged outline or white at its middle and takes no dot. Here
// the runs are read across white gaps of a speck's width, and the box they
// give must be round, filled and clear of other ink.

#include "store/srect.h"

class CRecognitionPage;

// White gaps of at most this many pixels, with ink on both sides, are
// read as part of the run they break (a speck of salt is one pixel).
inline constexpr int kSpeckledDotGap = 1;
// The dot is a quarter to two thirds of a head wide either way: the test
// pages' fermata dots are about half a head; a filled head, a full w wide,
// is no dot, nor is a cluster of pepper a few pixels across.
inline constexpr int kSpeckledDotSmallestDivisor = 4;
inline constexpr int kSpeckledDotLargestNumerator = 2;
inline constexpr int kSpeckledDotLargestDenominator = 3;
// Its box is at least 0.6 black (a disc fills pi/4, about 0.79, of its
// box; a few specks of salt take a little of that).
inline constexpr double kSpeckledDotFill = 0.6;
// The ring this many pixels wide round the box is white but for specks
// (`DotStandsAlone`).
inline constexpr int kSpeckledDotRing = 1;

// Looks down column `x` of `window` for a black run, read across specks,
// that is the column of such a dot, `w` being the head width: true with the
// dot's box {left, top, right, bottom} (right and bottom exclusive) in
// `dot`; false, with `dot` untouched, when there is none.
bool FindSpeckledDot(const CRecognitionPage& page, const SRect& window, int x, int w, SRect& dot);
