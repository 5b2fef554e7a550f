#pragma once
// The tie state of a note head or of all the heads of a stem, as the note
// and delete operations compare them.

#include "store/score_tree.h"

#include <cstdint>

// Tie states (16-bit signed results).
inline constexpr int kNoTie = 512;
inline constexpr int kTieStartOnly = 256;
inline constexpr int kTieEndOnly = -256;
inline constexpr int kTieBoth = 32;

// The state of a "not~" record: a tie starts when its byte 11 has bits 7 and
// 5 or bits 7 and 4, and ends when it has bits 3 and 1 or bits 3 and 0.
// kNoTie for any other record or null.
int GetNoteTieState(const std::uint8_t* record);

// The combined state of the heads after a "stem" record (beam, tuplet and
// tie records passed over, anything else ending the walk): each head's state
// other than kNoTie replaces the running one, except that a start after an
// end, or an end after a start, gives kTieBoth. kNoTie for other records.
int GetStemTieState(const std::uint8_t* record);

// Returned by GetMarkedTieState when no marked head was found.
inline constexpr int kNoMarkedHead = 128;

// The combined tie state of the marked heads (those of marked stems) of
// every stave of the cursor's system: kNoMarkedHead when none is found (or
// the first stave cannot be selected), otherwise a start and an end together
// give kTieBoth and a head without a tie changes nothing. 0 for a missing
// context, a cursor outside 0..3 or one without a system. The cursor is
// left where it stood.
int GetMarkedTieState(ScoreContext* context, int cursor);
