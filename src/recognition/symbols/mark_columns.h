#pragma once
// TestMarkColumns: the mark a rest may carry in its own columns, a fermata
// over or under it. A fermata is a dot with an arc on its far side from the
// staff: the arc's crest is a row run wider than the dot within an arc's
// height of it.

#include "store/srect.h"

class CRecognitionPage;

// Results: a fermata above the rest or the staff, one below.
inline constexpr int kMarkFermataAbove = 0x4;
inline constexpr int kMarkFermataBelow = 0x8;

// The columns searched reach this many halves of the rest's width beyond it
// on each side (a fermata is wider than most rests).
inline constexpr int kMarkColumnHalfWidths = 1;
// A fermata lies within 4 line spacings of the staff or the rest.
inline constexpr double kMarkReachSpacings = 4.0;
// Its dot is 0.2 to 0.7 line spacings across.
inline constexpr double kMarkDotMinSpacings = 0.2;
inline constexpr double kMarkDotMaxSpacings = 0.7;
// The arc's crest lies within 1.5 line spacings of the dot and its run is
// at least 1.5 times the dot's width.
inline constexpr double kMarkCrestReachSpacings = 1.5;
inline constexpr double kMarkCrestWidthOfDot = 1.5;
// The dot's middle lies within a quarter of the crest's width of the
// crest's middle: a fermata's arc stands centred over its dot (0 to 1 pixel
// off on the test pages), while a speck under the end of a ledger line or
// a beam found a crest reaching far to one side of it.
inline constexpr double kMarkDotOffCrestMost = 0.25;

// Looks above the higher of the rest's top and the top line, then below the
// lower of its bottom and the bottom line, in the rest's columns. Returns
// kMarkFermataAbove or kMarkFermataBelow with the fermata's box (dot and
// crest) in `found`, or 0 with `found` untouched. The dot is a small
// isolated blob: the arc's legs reach down beside it, so a dot search by
// bands of rows would take arc and dot for one figure.
int TestMarkColumns(const CRecognitionPage& page, const SRect& rest, int spacing, int width, int topLine,
                    int bottomLine, SRect& found);
