#pragma once
// The clef search of a staff: the clef at its start (RecognizeStartClef)
// and the clef changes inside it (RecognizeClefChange), through three
// finders, one per clef shape, that cut a window's column profile into
// candidate column ranges and rate each with its shape score.
//
// In best mode a finder reports only its best candidate; in collecting
// mode it hands every candidate scoring above 0.86 to the localizer's clef
// list (first inserted, sorted, into the staff's block of list 8), keeping
// the better of two that overlap horizontally.

#include "recognition/pages/key_signatures/sign_records.h"
#include "store/srect.h"

#include <cstdint>
#include <span>

class CLocalizer;
class CRecognitionPage;

// Clef kinds and the codes of clefs found inside a staff.
inline constexpr int kClefTreble = 1;
inline constexpr int kClefBass = 2;
inline constexpr int kClefMezzoSoprano = 3;
inline constexpr int kClefAlto = 4;
inline constexpr int kClefTenor = 5;
inline constexpr int kClefInsideStaff = 0x80;

// What a finder works on.
struct ClefFinderInput {
    const CRecognitionPage& page;
    int staff;   // page-wide staff index
    SRect start; // the staff at the window's start x
    SRect end;   // the staff at its end x
    SRect window;
    // The window's column projection (list 5), read only: each finder
    // works on copies, so one projection serves the three.
    std::span<const std::int16_t> profile;
    std::span<std::int16_t> scratch; // the shape scores' scratch (list 4)
    CLocalizer* localizer = nullptr; // collecting mode: the clef list's owner
    RectList* staffClefs = nullptr;  // collecting mode: the staff's block of list 8
};

// Best mode's answer: the score (below 0 when none), rectangle and kind.
struct ClefBest {
    double score = -1;
    SRect rect{};
    int kind = 0;
};

// The largest profile value of the region around `start` (-1 when
// profile[start] <= threshold); `start` becomes the region's first index,
// `end` its last, `peak` the index of its largest value.
int FindPeakRegion(std::span<const std::int16_t> profile, int n, int threshold, int& start,
                   int& end, int& peak);

// The staff at the gap's two ends (x, top line, x, bottom line, clipped to
// the page) from the current staff; returns (unit + H(x0) + H(x1) + 1) >> 1.
int GetGapStaffRects(const CRecognitionPage& page, const SRect& gap, SRect& atStart, SRect& atEnd);

// The kind of a C clef from its narrowed rectangle and the staff's top and
// bottom line there: alto when its top and bottom margins differ by less
// than a quarter of the staff height, else tenor when it sits high, else
// mezzo-soprano.
int CClefKind(const SRect& rect, int staffTop, int staffBottom);

// `best` is null in collecting mode.
void FindBassClefs(const ClefFinderInput& in, int h, ClefBest* best);
void FindTrebleClefs(const ClefFinderInput& in, int lineInk, ClefBest* best);
void FindCClefs(const ClefFinderInput& in, int lineInk, ClefBest* best);

// The start-clef decision from the best treble, bass and C clef scores:
// 0, kClefTreble, kClefBass, or kClefAlto standing for the C clef (whose
// own kind the caller puts in its place). Treble wins ties, bass wins a
// tie with the C clef.
int DecideStartClef(double treble, double bass, double cClef);

// The clef at the start of `staff` (index `index`, the page's current
// staff): 0 (none), kClefTreble, kClefBass or a C clef's kind; `rect`
// receives its rectangle (its left no further left than the staff's start).
int RecognizeStartClef(const CRecognitionPage& page, SRect& rect, const SignWorkBuffers& lists,
                       const StaffRecord& staff, int index);

// Moves the right edge of a start clef's rectangle (spanning staff height
// `h`) over the columns right of it that still hold more ink than the staff
// lines do: the thin right arc of a treble clef's lower bowl, which the
// shape finders' peak regions leave out at small staff heights, is the
// clef's, and what is masked as the clef must hold it. `profile` is scratch.
void ExtendClefOverItsTail(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> profile,
                           int h);

// Searches the stretch of the current staff from gap.left (where the
// previous signs end) to gap.right (the barline) for clef changes and
// hands each found to the localizer (code | kClefInsideStaff), after
// inserting its rectangle into lists.m_StaffBlock. Returns 0.
int RecognizeClefChange(const CRecognitionPage& page, CLocalizer& localizer, const SRect& gap,
                        const SignWorkBuffers& lists, int index);
