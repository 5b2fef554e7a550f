#pragma once
// Edit > Special's Vertical Alignment and Split Voices over the selection of
// cursor 0's score part: neighbouring selected chords joined into one chord,
// a chord split at its selected stems, a two-head stem split into two
// stems. A stave counts when it or its system is selected; in a selected
// system every stem counts, elsewhere the marked ones. No chord is made to
// hold more than kMostChordStems stems: such a join or split is skipped.
// Cursor 0 comes back to its stave.

#include "platform/rect.h"

#include <cstdint>

class CScore;

inline constexpr int kMostChordStems = 4;

// Gives a chord record ("vrte" or "grcn") the union of its box and `rect`
// (stave units). 1, or 0 for any other record.
int SetChordBoxToUnion(std::uint8_t* chord, const LRect& rect);

// Marks every stem of each chord that holds a marked stem and counts those
// chords; INT32_MAX at once when a whole system is selected.
int CountSelectedChords(CScore& score);

// Joins each selected chord with the selected chord before it, of the same
// kind, when they stand close: with `tolerance` 0 or less when their stems
// overlap, widened on each side by 2.25 times the narrower stem, with a
// positive `tolerance` when the gap between them is at most that. The
// records between the two move in front of the first, the second's chord
// record goes, and the first takes the second's stems. The number of joins,
// -1 when the store failed.
int JoinSelectedChords(CScore& score, int tolerance);

// CountSelectedChords' marking and JoinSelectedChords in one walk over the
// selection, for a join that needs no count first: fewer than two selected
// chords join nothing. Each chord's stems are all marked when one is, up to
// the first selected system as CountSelectedChords does. The number of
// joins, -1 when the store failed.
int JoinHeldChords(CScore& score, int tolerance);

// Splits every chord at each of its marked stems but the first: a new chord
// record of the same kind goes in front of the stem and takes it and the
// stems after it, set right of the chord before. The number of new chords,
// -1 when a system is selected or the store failed.
int SplitSelectedChord(CScore& score);

// Vertical Alignment: two or more selected chords are joined, one is split,
// none does nothing. The count of joins or new chords, or -1.
int AlignSelectedChords(CScore& score);

// Gives each head of every selected two-head stem a stem of its own in the
// same chord: the upper head an up stem, the lower a down stem of the same
// voice, a beamed stem's beam record copied. The number of stems split, -1
// when the store failed.
int SplitSelectedVoices(CScore& score);
