#pragma once
// The collection of one measure of one staff into a measure buffer: its
// chords in order, each with its stems, the marks that belong to them and
// the staff context at the chord; the measure's barlines, measure events,
// repeat instructions and staff state; beam sides of rests and stemless
// notes; every stem's duration.

#include "midi/conversion/measure_buffer.h"
#include "midi/conversion/midi_voice_events.h"

#include <cstdint>

struct ScoreContext;
struct ScorePart;

// The lanes a score part allows its measures: with bit 3 of its first flag
// byte set and its last flag byte's low seven bits 1..4, that many; else 4.
inline constexpr std::uint8_t kPartVoiceLimit = 0x08;
inline constexpr std::uint8_t kPartVoiceCountBits = 0x7F;
int AllowedVoices(const ScorePart* part);

// Fills `buffer` with the measure of the stave stream `stream` (the stave
// selected in `cursor` of `context`) that contains `offset`; with the offset
// of a "barl", "sbeg" or "send", the measure that record opens; with a
// negative offset -x, the measure that ends at the barline at x. On return
// the offset is that of the opening barline. Every record's changed flag
// (header flag bit 3) is read and cleared. Returns 0 when the measure holds
// a 65th chord or a chord a 9th stem, or when no closing "barl" or "send"
// follows the opening barline; else 1. The measure's allowed voices are its
// score part's (AllowedVoices). An unbound score collects the same
// measure without reading or storing anything in its MIDI mirror.
int CollectMeasure(ScoreContext* context, int cursor, std::uint8_t* stream, MeasureBuffer& buffer,
                   std::int32_t& offset);

// The repeat-instruction flags of a "repe" of kind `kind`; kind 10 (Repeat
// last measure) gives 8, which always goes to the measure's start.
std::uint32_t RepeatInstructionFlags(int kind);

// The staff state as the measure events keep it, and back: the clef in the
// kind code (0 leaves the stored one), the time signature and key, the open
// slurs in the signature bytes, the hairpin voices, the cresc./dim. word and
// the octave lines in the first group bytes.
MeasureAttributes StaffStateAttributes(const StaffState& state);
StaffState StaffStateOf(const MeasureAttributes& attributes);
