#pragma once
// Keeping a stave's clefs and signatures consistent after a change: which
// clefs are clef changes, how many naturals each key change prints, which
// key signatures are redundant, and where key and time signatures stand
// after the clef, key signature or barline before them.

#include "store/score_tree.h"

#include <cstdint>

// Bits of the score part's option byte (its first flag byte).
inline constexpr std::uint8_t kOptionNoAlignAfterInsert = 0x10;
inline constexpr std::uint8_t kOptionNoCancellations = 0x20;
inline constexpr std::uint8_t kOptionNoAlign = 0x40;
inline constexpr std::uint8_t kOptionNoAlignEither = 0x80;

// Bit 7 of a clef's code byte: the clef is a clef change.
inline constexpr std::uint8_t kClefChange = 0x80;

// The option byte of the cursor's score part; 0 when none is selected.
std::uint8_t ScorePartOptions(ScoreContext* context, int cursor);

// Refreshes the stave of cursor n through the work cursor 3 (cursor 3 is
// left at level 16 unless n is 3): marks clef changes, computes naturals and
// removes redundant key signatures (unless the option byte has 0x20), and
// asks the score's host to place each key and time signature. 1 when cursor
// n's current object is a key signature afterwards, else -1 (also when the
// stave cannot be selected).
int RefreshStaveSignatures(ScoreContext* context, int n);
