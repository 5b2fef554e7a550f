// Pitch spelling of a converted measure: staff positions on both clefs,
// accidentals against the key signature and those already written.

#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/pitch_spelling.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The height of one staff step, from a line to the next space. The expected positions are written
// as multiples of it.
constexpr int kStep = 8;

// A key and what it must become. The y position is 0 on the top line and grows downwards, so notes
// above the staff are negative.
struct Spelled {
    int key;
    int y;
    int accidental;
};

struct SpellingCase {
    const char* name;
    int clef;
    // Sharps count up from 0 and flats down: 1 is G major, -1 is F major.
    int signature; // the key signature and spelling key
    std::vector<Spelled> measure;
};

// Steps are counted from the top line, F5 in the treble clef. Key 66 as F sharp lies seven steps
// below it, but six as G flat. Key 127 is four octaves and a step above, 4 * 7 + 1 = 29, hence
// -29.
TEST(PitchSpelling, SpellsAMeasureAgainstItsKey)
{
    const SpellingCase cases[] = {
        {"F sharp, again, then F natural",
         kClefTreble,
         0,
         {{66, 7 * kStep, kAccidentalSharp},
          {66, 7 * kStep, kAccidentalNone},
          {65, 7 * kStep, kAccidentalNatural}}},
        {"G flat in F major", kClefTreble, -1, {{66, 6 * kStep, kAccidentalFlat}}},
        {"B flat in F major has no sign, B natural has",
         kClefTreble,
         -1,
         {{70, 4 * kStep, kAccidentalNone},
          {71, 4 * kStep, kAccidentalNatural},
          {70, 4 * kStep, kAccidentalFlat}}},
        {"F natural in G major",
         kClefTreble,
         1,
         {{65, 7 * kStep, kAccidentalNatural}, {66, 7 * kStep, kAccidentalSharp}}},
        {"the other octave keeps its own sign",
         kClefTreble,
         0,
         {{66, 7 * kStep, kAccidentalSharp}, {78, 0, kAccidentalSharp}}},
        {"top line of the treble staff", kClefTreble, 0, {{77, 0, kAccidentalNone}}},
        {"no clef reads as treble", kClefNone, 0, {{77, 0, kAccidentalNone}}},
        {"bass clef: A3 on the top line, C3 in the second space",
         kClefBass,
         0,
         {{57, 0, kAccidentalNone}, {48, 5 * kStep, kAccidentalNone}}},
        {"key above seven sharps reads seven", kClefTreble, 9, {{61, 10 * kStep, kAccidentalNone}}},
        {"key below seven flats reads seven",
         kClefTreble,
         -9,
         {{71, 4 * kStep, kAccidentalNatural}, {65, 7 * kStep, kAccidentalNatural}}},
        {"the extremes of the keyboard",
         kClefTreble,
         0,
         {{0, 45 * kStep, kAccidentalNone}, {127, -29 * kStep, kAccidentalNone}}},
    };
    for (const SpellingCase& c : cases) {
        CAccidentalTable table;
        // The table is reset once for each measure and then shared by its notes, as every call
        // both reads and updates it. That is why a second F sharp has no sign and the F after it
        // needs a natural.
        table.Reset(c.signature);
        for (const Spelled& note : c.measure) {
            const PitchPlace place = PitchPosition(note.key, c.clef, kStep, c.signature, table);
            EXPECT_EQ(place.y, note.y) << c.name << ", key " << note.key;
            EXPECT_EQ(place.accidental, note.accidental) << c.name << ", key " << note.key;
        }
    }
}

TEST(PitchSpelling, ResetClearsWhatTheMeasureWrote)
{
    CAccidentalTable table;
    table.Reset(0);
    EXPECT_EQ(PitchPosition(66, kClefTreble, kStep, 0, table).accidental, kAccidentalSharp);
    table.Reset(0);
    // Without the second reset this call would give no accidental, as the sharp would still stand
    // in the table.
    EXPECT_EQ(PitchPosition(66, kClefTreble, kStep, 0, table).accidental, kAccidentalSharp);
    // Two flats: B and E in every octave, A not.
    table.Reset(-2);
    // The first index is the octave and the second the semitone of the natural note within it: 11
    // is B, 4 is E and 9 is A. A flat is stored under its natural, so B flat is at 11, not 10.
    EXPECT_EQ(table.At(3, 11), kAccidentalFlat);
    EXPECT_EQ(table.At(9, 4), kAccidentalFlat);
    EXPECT_EQ(table.At(4, 9), 0);
}

} // namespace
