#pragma once
// The marks of a stem that sound only while articulations are played: a
// MIDI file made for notation programs (the plain-notes mode) leaves out
// staccato and tenuto with an amount in use, the ornaments (mordent,
// inverted mordent, turn), tremolo strokes and trill lines; fermatas,
// accents and slurs sound either way. Saving a score as MIDI asks whether to
// leave them out only when the score has some.

#include "store/records/chord_records.h"

#include <cstdint>

struct ScoreContext;

namespace stem_marks
{
// Stem byte 21: the articulations.
inline constexpr std::uint8_t kStaccatoBits = 0xC0;
inline constexpr std::uint8_t kTenutoBits = 0x30;
inline constexpr std::uint8_t kAccentBits = 0x0F;
// Ornament bytes 22..24: the mark is there.
inline constexpr std::uint8_t kOrnamentPresent = 0xC0;
// Stem byte 26: the tremolo's strokes.
inline constexpr std::uint8_t kTremoloStrokes = 0x07;
} // namespace stem_marks

// The performance bytes 32..35 of a stem, in their order.
enum class StemPerformance { Staccato, Tenuto, Fermata, Accent };

// The amount (percent) of a stem's performance byte; -1 when it is not in
// use.
int PerformanceAmount(const StemRecord& stem, StemPerformance which);

// Whether the stem carries a mark that the plain-notes mode does not play.
bool StemHasPlayedArticulations(const StemRecord& stem);

// Whether any stave of the score holds such a stem or a trill line.
bool ScoreHasPlayedArticulations(ScoreContext& context);
