#pragma once
// The pitch arithmetic of transposition: staff positions turned into step
// indexes and pitch numbers by clef and key, the interval between two keys
// or clefs, and the spelling of one note in the target context. Only
// differences of pitch numbers are used, so a clef's constant only has to
// agree with the others.

#include <array>
#include <cstdint>

// Ten octaves of seven steps; index 35 is middle C.
inline constexpr int kStepStates = 70;
inline constexpr int kStepsPerOctave = 7;
inline constexpr int kSemitonesPerOctave = 12;
inline constexpr int kMostKeyAccidentals = 7;

// Job types and directions.
enum TransposeType : int { kTransposeClef = 0, kTransposeKey = 1, kTransposePitch = 2 };
enum TransposeDirection : int {
    kStay = 0,
    kUp = 1,
    kDown = -1,
    kClosest = 2,
};
// Spelling strategies: keep the note's line or space, or prefer the
// accidentals of the target key.
enum SpellingStrategy : int { kKeepLineOrSpace = 0, kLinkAccidentalsToKey = 1 };

// A clef's offset in steps from the treble clef and its semitone constant;
// clef codes without a pitch (0, 10, 11 and unknown codes) count as 0.
int ClefOffset(int clef);
int ClefConstant(int clef);
// The step index of the staff position in the clef (valid in 0..69), and
// the position of a step index.
int StepIndexOf(int position, int clef);
int PositionOfStep(int step, int clef);
// The remainder of a division, never negative.
int FloorMod(int value, int modulus);
// The sounding pitch (60 middle C) of a step index with an alteration.
int SoundingPitch(int step, int alteration);
// The pitch class of a step (0 = C .. 6 = B) in C major.
int MajorPitch(int step);
// The accidental of a note head (upper six bits of its byte) as an
// alteration, and the code that writes an alteration (0 a natural).
int AlterationOfAccidental(std::uint8_t code);
std::uint8_t AccidentalOfAlteration(int alteration);
// A key count that went past seven sharps comes back as flats.
int NormaliseKey(int key);
// A key from a file's kind and count: counts above 7 read as 7.
int KeyOfSignature(std::uint8_t kind, std::uint8_t count);
// The alteration the key gives the step (0 = C .. 6 = B).
int KeyAlteration(int key, int step);
int TonicSemitone(int key);
int TonicStep(int key);

struct Interval {
    int nSemitones = 0;
    int nSteps = 0;
};

// One side of a transposition: its clef and key, the interval into it, and
// the alterations in force for the rest of the measure.
struct TransposeContext {
    int nClef = 1;
    int nKey = 0;
    int nSourceKey = 0;
    int nTargetKey = 0;
    int nType = kTransposeKey;
    Interval interval;
    std::array<std::int8_t, kStepStates> aAlteration{};
    bool bOverflow = false;

    // Every step takes the key's alteration (at a stave start, key
    // signature and barline).
    void BuildStates(int key);
    // The pitch number of the step index with the alteration in force
    // (`natural`: without it).
    int PitchOfStep(int step, bool natural = false) const;
};

// The interval into the target context: between its source and target keys
// when a direction is given and the keys differ, else by the job type (a:
// half steps for a pitch change, octaves for a clef change; the clefs of
// `from` and `to`).
Interval ComputeInterval(int type, int direction, int a, int sourceKey, int targetKey, int fromClef,
                         int toClef);

// A note re-spelled: its new staff position and accidental code (0 none).
struct SpelledNote {
    int nPosition = 0;
    std::uint8_t bAccidental = 0;
    bool bChanged = false; // false: the note stays as it was (no valid step)
};

// Spells the note at `position` with the accidental `code` (upper six bits)
// from `source` into `target` by the target's interval, recording the
// alterations in both states for the rest of the measure. The target key
// decides the strategy's preferences.
SpelledNote SpellNote(int position, std::uint8_t code, TransposeContext& source,
                      TransposeContext& target, int strategy);

// The step shift of a transposition by key (for rests and symbols): from
// the semitones, corrected where the keys lie across the circle's seam.
int KeyStepShift(int semitones, int sourceKey, int targetKey);

// A chord symbol's note code (letter 1..7, 0x40 sharp, 0x80 flat) moved by
// semitones and written with sharps for a key of 0 or more, else flats.
// 0 stays 0.
std::uint8_t TransposeChordNote(std::uint8_t code, int semitones, int targetKey);
