#pragma once
// Accidentals left of a chord's note heads: three recognisers that look
// left of one head (a double sharp; a sharp or a natural; a flat), the
// choice among their finds for one head, and the search over all heads of
// a chord in rounds that settle an accidental two heads both found.
//
// Page pixels, y downwards; right and bottom exclusive. H is the staff
// height at the staff's first breakpoint. A recogniser returns its score
// (above 0) with the accidental's box in `out`, or 0 for none.

#include "store/srect.h"

#include <array>
#include <cstdint>
#include <span>

class CRecognitionPage;
struct StaffRecord;

// The accidental codes of a head.
inline constexpr int kAccNatural = 8;
inline constexpr int kAccFlat = 32;
inline constexpr int kAccDoubleFlat = 48;
inline constexpr int kAccSharp = 128;
inline constexpr int kAccDoubleSharp = 192;

// The most heads one search takes.
inline constexpr int kMostAccidentalHeads = 15;

// Where the recognisers look: the head's left edge (the search start),
// its top and bottom, and its staff position code.
struct AccidentalHead {
    int left = 0;
    int top = 0;
    int bottom = 0;
    int pos = 0;
};

// One find of a recogniser: its box, code, the row searched and its score.
struct AccidentalFind {
    SRect rect{};
    std::int16_t code = 0;
    std::int16_t y = 0;
    std::int16_t score = 0;
};

// The finds of one head. `chosen` holds the head's accidental (the sharp or
// natural recogniser writes into it directly); a head has an accidental
// while chosen.score > 0.
struct AccidentalWork {
    AccidentalFind chosen;
    AccidentalFind flat;        // a flat or a double flat
    AccidentalFind doubleSharp;
    AccidentalFind second;      // the search left of a flat
};

// The staff height at the first breakpoint.
int StaffHeightAtStart(const StaffRecord& staff);

// The rows in which the sharp and flat recognisers look for a barline or
// stem to start their window right of: from the top to the bottom staff
// line (`lineTop`, `lineBottom`) for a head whose row `y` lies between
// them; for a head on ledger lines beyond them, as many rows centred on
// the head's row, where its accidental stands (a stem or barline crossing
// the staff under a high chord never reaches the sign beside it). Bottom
// exclusive.
struct BarlineRows {
    int top = 0;
    int bottom = 0;
};
BarlineRows BarlineTestRows(int y, int lineTop, int lineBottom);

// The recognisers. `y` is the head's middle row, `h` the staff height.
int RecognizeDoubleSharp(const CRecognitionPage& page, const AccidentalHead& head, int y, int h,
                         SRect& out);
// Also gives the code: kAccNatural or kAccSharp.
int RecognizeSharpOrNatural(const CRecognitionPage& page, const AccidentalHead& head, int y, int h,
                            SRect& out, int& code, const StaffRecord& staff);
// With `besideFlat` the head's left edge is a flat's stem, and a double
// flat's left bowl may reach the window's end there.
int RecognizeFlat(const CRecognitionPage& page, const AccidentalHead& head, int y, int h, SRect& out,
                  const StaffRecord& staff, bool besideFlat = false);

// Chooses the head's accidental among its finds into work.chosen: a double
// sharp first, then a sharp or natural scoring at least the flat, else the
// flat. A flat that is only the lower part of the sharp or natural found
// beside it is dropped first.
void PickAccidental(const CRecognitionPage& page, AccidentalWork& work);

// The accidentals of up to 15 heads of one chord: for each head its
// accidental's box into rects[i] and its code into codes[i] (0 where none,
// the box then left as it was). 1 when any head has one.
int FindAccidentalsForHeads(const CRecognitionPage& page, std::span<SRect> rects,
                            std::span<const int> positions, std::span<int> codes,
                            const StaffRecord& staff);
