#pragma once
// The key-signature search of the sign recognition: walking along the staff
// positions of a key's accidentals after the clef, and finding the naturals
// that cancel a key at a key change.
//
// Staff position codes: 128 + the step counted upward from the bottom line
// (128 bottom line, 129 first space, ..., 136 top line, 137 the space above).
// A key-signature record is eight SRects, one per accidental from the left;
// on entry the first holds the x where the search starts in left and right
// and the kind searched in top (kSharpKind or kFlatKind). A key code holds
// the count in its low byte and kKeySharps or kKeyFlats; 0 is no key.

#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/pages/page/staff_table.h"
#include "store/srect.h"

#include <array>
#include <cstdint>
#include <span>

class CRecognitionPage;

inline constexpr int kSharpKind = 16;
inline constexpr int kFlatKind = 1;
inline constexpr int kKeySharps = 0x100;
inline constexpr int kKeyFlats = 0x200;
inline constexpr int kKeyAccidentals = 7;

using KeyPositions = std::array<std::uint8_t, kKeyAccidentals>;
using KeySignatureBoxes = std::array<SRect, kKeyAccidentals + 1>;

// The positions of the sharps and of the flats of clef type `clefType` in
// their order of appearance; null for a type without a row (6 and others).
const KeyPositions* SharpPositions(int clefType);
const KeyPositions* FlatPositions(int clefType);

// The row where position `code` lies on the staff whose five lines `lines`
// holds at some x.
int ExpectedPositionRow(const StaffBreakpoint& lines, int code);

// Whether a sharp (a flat) stands at position `code` in the window of
// `entry` (left and right); on success `entry` holds its box.
int FindSharpAtPosition(const CRecognitionPage& page, SRect& entry, int code,
                        const StaffRecord& staff);
int FindFlatAtPosition(const CRecognitionPage& page, SRect& entry, int code,
                       const StaffRecord& staff);

// The sign recognition's check that a found box holds a key-signature
// accidental: nonzero when `box` of `page` (whose top and bottom the check
// sets one row inside the staff's top and bottom lines) holds something
// else. The sign recognition, above these helpers, passes its own.
using KeyAccidentalCheck = int (*)(const CRecognitionPage& page, SRect& box,
                                   std::span<std::int16_t> profile, const StaffRecord& staff);

// The number of accidentals of the record's kind found in order at
// `positions` (0..7); in a `strict` walk `check` (null: none) refuses one.
int WalkKeySignature(const CRecognitionPage& page, KeySignatureBoxes& record,
                     const KeyPositions& positions, std::span<std::int16_t> profile,
                     const StaffRecord& staff, bool strict, KeyAccidentalCheck check);

// The key signature after a clef whose right edge is `clefRight` and bottom
// row `clefBottom`: the sharps' count | kKeySharps or the flats' count |
// kKeyFlats, whichever found more (its record copied into `record`), 0 on a
// tie or for a clef type without positions. `mode` 1 after each staff's
// clef (a strict walk, where `check` may refuse a box, starting points
// moved for some clefs), 0 in the key change scan (`check` unused).
int FindKeySignature(const CRecognitionPage& page, int mode, int clefType, int clefRight,
                     int clefBottom, KeySignatureBoxes& record, const StaffRowSet& staff,
                     const SignWorkBuffers& buffers, KeyAccidentalCheck check);

// At a key change where a new key may begin after `entry`'s right edge: the
// number of accidentals of the key in effect (`keyCode`) that the naturals
// found there cancel, or 0. `entry` ends up spanning the naturals found.
int FindCancellingNaturals(const CRecognitionPage& page, int clefType, int keyCode, SRect& entry,
                           const StaffRowSet& staff, const SignWorkBuffers& buffers);
