// The pitch arithmetic of the transposition engine: intervals between keys,
// clefs and by half steps, one note spelled in the target key, chord
// symbols and the keys that run past the circle of fifths.

#include "editops/clef_edits.h"
#include "transposition/transpose_pitch.h"

#include <gtest/gtest.h>

namespace
{

// Treble-clef staff positions.
constexpr int kC4 = 126;
constexpr int kE4 = 128;
constexpr int kF4 = 129;
constexpr int kB4 = 132;

struct Spelling {
    int nPosition;
    std::uint8_t bAccidental;
};

// Spells one note from a fresh measure of the source key into the target.
Spelling spell(int type, int direction, int a, int sourceKey, int targetKey, int position,
               int strategy = kKeepLineOrSpace, std::uint8_t accidental = 0, int fromClef = kTrebleClef,
               int toClef = kTrebleClef)
{
    TransposeContext source;
    TransposeContext target;
    source.nClef = fromClef;
    target.nClef = toClef;
    source.nKey = sourceKey;
    target.nKey = NormaliseKey(targetKey);
    target.nSourceKey = sourceKey;
    target.nTargetKey = targetKey;
    target.interval = ComputeInterval(type, direction, a, sourceKey, targetKey, fromClef, toClef);
    source.BuildStates(source.nKey);
    target.BuildStates(target.nKey);
    const SpelledNote note = SpellNote(position, accidental, source, target, strategy);
    return {note.nPosition, note.bAccidental};
}

} // namespace

TEST(TransposePitch, IntervalsBetweenKeysClefsAndByHalfSteps)
{
    struct Row {
        const char* szName;
        int nType;
        int nDirection;
        int nA;
        int nSource;
        int nTarget;
        int nFromClef;
        int nToClef;
        int nSemitones;
        int nSteps;
    };
    const Row rows[] = {
        {"C to D up: a second", kTransposeKey, kUp, 2, 0, 2, kTrebleClef, kTrebleClef, 2, 1},
        {"C to G closest: a fourth down", kTransposeKey, kClosest, 1, 0, 1, kTrebleClef, kTrebleClef, -5, -3},
        {"C to G up: a fifth", kTransposeKey, kUp, 1, 0, 1, kTrebleClef, kTrebleClef, 7, 4},
        {"C to G down: a fourth down", kTransposeKey, kDown, 1, 0, 1, kTrebleClef, kTrebleClef, -5, -3},
        {"same key up: an octave", kTransposeKey, kUp, 0, 3, 3, kTrebleClef, kTrebleClef, 12, 7},
        {"same key, no direction", kTransposeKey, kStay, 0, 3, 3, kTrebleClef, kTrebleClef, 0, 0},
        {"one half step: augmented unison", kTransposePitch, kUp, 1, 0, 0, kTrebleClef, kTrebleClef, 1, 0},
        {"six half steps: augmented fourth", kTransposePitch, kUp, 6, 0, 0, kTrebleClef, kTrebleClef, 6, 3},
        {"three half steps down: minor third", kTransposePitch, kDown, -3, 0, 0, kTrebleClef, kTrebleClef, -3, -2},
        {"treble to bass, no octave", kTransposeClef, kStay, 0, 0, 0, kTrebleClef, kBassClef, -20, 12},
        {"treble to bass, an octave up", kTransposeClef, kStay, 1, 0, 0, kTrebleClef, kBassClef, -8, 19},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const Interval i = ComputeInterval(row.nType, row.nDirection, row.nA, row.nSource, row.nTarget,
                                           row.nFromClef, row.nToClef);
        EXPECT_EQ(i.nSemitones, row.nSemitones);
        EXPECT_EQ(i.nSteps, row.nSteps);
    }
}

TEST(TransposePitch, NotesSpelledInTheTargetKey)
{
    struct Row {
        const char* szName;
        int nType;
        int nDirection;
        int nA;
        int nSource;
        int nTarget;
        int nPosition;
        int nStrategy;
        int nFromClef;
        int nToClef;
        int nExpected;
        std::uint8_t bAccidental;
    };
    const Row rows[] = {
        // C to D major: the key signature gives the sharps, none printed.
        {"F becomes G", kTransposeKey, kUp, 2, 0, 2, kF4, 0, kTrebleClef, kTrebleClef, kF4 + 1, 0},
        {"E becomes F sharp", kTransposeKey, kUp, 2, 0, 2, kE4, 0, kTrebleClef, kTrebleClef, kF4, 0},
        {"B becomes C sharp", kTransposeKey, kUp, 2, 0, 2, kB4, 0, kTrebleClef, kTrebleClef, kB4 + 1, 0},
        {"C to G closest: C down to G", kTransposeKey, kClosest, 1, 0, 1, kC4, 0, kTrebleClef, kTrebleClef,
         kC4 - 3, 0},
        {"C to G up: C up to G", kTransposeKey, kUp, 1, 0, 1, kC4, 0, kTrebleClef, kTrebleClef, kC4 + 4, 0},
        {"a half step: C becomes C sharp", kTransposePitch, kUp, 1, 0, 0, kC4, 0, kTrebleClef, kTrebleClef, kC4,
         0x80},
        {"a half step: E becomes E sharp", kTransposePitch, kUp, 1, 0, 0, kE4, kKeepLineOrSpace, kTrebleClef,
         kTrebleClef, kE4, 0x80},
        {"linked to the key: E becomes F", kTransposePitch, kUp, 1, 0, 0, kE4, kLinkAccidentalsToKey,
         kTrebleClef, kTrebleClef, kF4, 0},
        {"treble to bass: B4 twelve steps higher", kTransposeClef, kStay, 0, 0, 0, kB4, 0, kTrebleClef,
         kBassClef, kB4 + 12, 0},
        {"C to E flat: E becomes G", kTransposeKey, kUp, -3, 0, -3, kE4, 0, kTrebleClef, kTrebleClef, kE4 + 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const Spelling s = spell(row.nType, row.nDirection, row.nA, row.nSource, row.nTarget,
                                 row.nPosition, row.nStrategy, 0, row.nFromClef, row.nToClef);
        EXPECT_EQ(s.nPosition, row.nExpected);
        EXPECT_EQ(s.bAccidental, row.bAccidental);
    }
}

TEST(TransposePitch, AnAccidentalHoldsForTheMeasureOnly)
{
    TransposeContext source;
    TransposeContext target;
    target.interval = ComputeInterval(kTransposeKey, kUp, 2, 0, 2, kTrebleClef, kTrebleClef);
    target.nTargetKey = target.nKey = 2;
    source.BuildStates(0);
    target.BuildStates(2);
    // F sharp in C becomes G sharp, printed; the next F of the measure keeps
    // the sharp and becomes G sharp without a sign.
    SpelledNote first = SpellNote(kF4, 0x80, source, target, kKeepLineOrSpace);
    EXPECT_EQ(first.nPosition, kF4 + 1);
    EXPECT_EQ(first.bAccidental, 0x80);
    SpelledNote second = SpellNote(kF4, 0, source, target, kKeepLineOrSpace);
    EXPECT_EQ(second.bAccidental, 0);
    // Past the barline both states start from the keys again: F becomes a
    // plain G.
    source.BuildStates(0);
    target.BuildStates(2);
    SpelledNote third = SpellNote(kF4, 0, source, target, kKeepLineOrSpace);
    EXPECT_EQ(third.nPosition, kF4 + 1);
    EXPECT_EQ(third.bAccidental, 0);
}

TEST(TransposePitch, PositionsOutsideTheTenOctavesAndUnknownClefsAreSafe)
{
    // Step indexes below 0 or past 69 have no alteration state: the note
    // stays as it was.
    for (const int position : {0, 60, 90, 161, 200, 255}) {
        SCOPED_TRACE(position);
        TransposeContext source;
        TransposeContext target;
        target.interval = ComputeInterval(kTransposeKey, kUp, 2, 0, 2, kTrebleClef, kTrebleClef);
        const SpelledNote note = SpellNote(position, 0x80, source, target, kKeepLineOrSpace);
        EXPECT_FALSE(note.bChanged);
        EXPECT_EQ(note.nPosition, position);
    }
    // Clefs without pitch (0, 10, 11) and unknown codes count as treble.
    for (const int clef : {0, 10, 11, 12, 99, 127}) {
        EXPECT_EQ(ClefOffset(clef), 0);
        EXPECT_EQ(ClefConstant(clef), 0);
    }
    // A file's key count above 7 reads as 7.
    EXPECT_EQ(KeyOfSignature(16, 9), 7);
    EXPECT_EQ(KeyOfSignature(1, 200), -7);
}

TEST(TransposePitch, KeysPastTheCircleAndChordSymbols)
{
    EXPECT_EQ(NormaliseKey(8), -4);
    EXPECT_EQ(NormaliseKey(9), -3);
    EXPECT_EQ(NormaliseKey(7), 7);
    EXPECT_EQ(NormaliseKey(-9), -9); // the caller clamps and fails
    // G with bass B from C to E flat major, up (s = 3): B flat over D.
    constexpr std::uint8_t kG = 5;
    constexpr std::uint8_t kB = 7;
    EXPECT_EQ(TransposeChordNote(kG, 3, -3), 7 | 0x80);
    EXPECT_EQ(TransposeChordNote(kB, 3, -3), 2);
    // Sharps for a key of 0 or more: F sharp up a half step is G, C up one
    // is C sharp.
    EXPECT_EQ(TransposeChordNote(4 | 0x40, 1, 0), 5);
    EXPECT_EQ(TransposeChordNote(1, 1, 2), 1 | 0x40);
    EXPECT_EQ(TransposeChordNote(0, 5, 0), 0);
}
