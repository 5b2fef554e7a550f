#pragma once
// Pitch spelling of a converted measure: a MIDI key becomes a staff
// position (diatonic steps down from the top staff line, in units of the
// context's stepHeight) and the accidental that must be written, against
// the key signature and the accidentals already written in the measure.
// Keys between two naturals are spelled as the sharp of the letter below,
// or as the flat of the letter above under a flat key signature.

#include <array>
#include <cstdint>

// Accidental codes written into a note, and the states of the table.
inline constexpr int kAccidentalNone = 0;
inline constexpr int kAccidentalNatural = 8;
inline constexpr int kAccidentalFlat = 32;
inline constexpr int kAccidentalSharp = 128;

// The accidentals in force in one measure of one staff: per octave and
// pitch class, 0 nothing written, 128 sharp, 32 flat, 8 natural written.
class CAccidentalTable
{
public:
    static constexpr int kOctaves = 12;
    static constexpr int kPitchClasses = 12;

    // Cleared, then the key signature `key` (sharps > 0, flats < 0, kept to
    // -7..7) put in force in every octave.
    void Reset(int key);
    int At(int octave, int pitchClass) const;
    void Set(int octave, int pitchClass, int state);

private:
    std::array<std::array<std::int32_t, kPitchClasses>, kOctaves> m_aStates{};
};

struct PitchPlace {
    // Staff position: units down from the top staff line.
    int y = 0;
    int accidental = kAccidentalNone;
};

// Staff position and accidental of MIDI key `key` (0..127) on a clef (1
// treble, 2 bass; anything else reads as treble) with step height `step`,
// spelled against `spellingKey`; the table records what is written.
PitchPlace PitchPosition(int key, int clef, int step, int spellingKey, CAccidentalTable& table);
