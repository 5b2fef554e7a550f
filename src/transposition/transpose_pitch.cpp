/*
 * Computes the interval between two keys or clefs and spells single notes across it. A key is a
 * signed count, sharps positive, and the tables are indexed by its size, with flats read as
 * negated values. A TransposeContext needs its clef and interval set and BuildStates called before
 * notes are passed to SpellNote. SpellNote then changes the alterations in both contexts, so the
 * notes of a measure have to come in score order. Step indexes are checked against the ten octaves
 * before they index the alterations.
 */
#include "transposition/transpose_pitch.h"

#include <cstdlib>

namespace
{

// Staff position of the lowest step index in the treble clef (C0).
constexpr int kLowestPosition = 91;
// How many candidate positions a spelling tries before it gives up.
constexpr int kSpellingTries = 12;

// Half steps above C of the steps C to B.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
// Steps in the order sharps and flats enter a key signature.
constexpr std::array<int, 7> kSharpOrder = {3, 0, 4, 1, 5, 2, 6};
// The sharp order read backwards.
constexpr std::array<int, 7> kFlatOrder = {6, 2, 5, 1, 4, 0, 3};
// Tonics of the keys with 0 to 7 sharps, in half steps above C. Negated they serve the flat keys:
// one flat gives -7, which modulo 12 is 5, the F.
constexpr std::array<int, 8> kTonicSemitone = {0, 7, 2, 9, 4, 11, 6, 1};
// The same tonics as steps; seven sharps give 0 again because C sharp stands on the step of C.
constexpr std::array<int, 8> kTonicStep = {0, 4, 1, 5, 2, 6, 3, 0};

struct ClefPitch {
    int nOffset;
    int nConstant;
};
// Clef codes 1..9: treble, bass, mezzo-soprano, alto, tenor, treble an
// octave up and down, bass an octave up and down.
constexpr std::array<ClefPitch, 10> kClefs = {{{0, 0},
                                               {0, 0},
                                               {12, -20},
                                               {4, -7},
                                               {6, -10},
                                               {8, -13},
                                               {-7, 12},
                                               {7, -12},
                                               {5, -8},
                                               {19, -32}}};

int floorDiv(int value, int divisor)
{
    // Plain division rounds towards zero and would put step -1 in octave 0; here (-1 - 6) / 7
    // gives -1.
    return (value - FloorMod(value, divisor)) / divisor;
}

const ClefPitch& clefPitch(int clef)
{
    // The top bit is not part of the clef code. Codes past the table read as its first entry,
    // which has the treble values.
    const int code = clef & 0x7F;
    return code >= 0 && code < static_cast<int>(kClefs.size()) ? kClefs[static_cast<std::size_t>(code)]
                                                               : kClefs[0];
}

bool validStep(int step)
{
    return step >= 0 && step < kStepStates;
}

// The first key 0..7 whose tonic lies `semitones` above C, else the first
// whose tonic lies one below it (then an augmented step); the step count.
int stepsOfHalfSteps(int semitones)
{
    // 2 is the tonic of two sharps and gives 1 step. 3 is no tonic in the table, so the second
    // loop takes the 2 below it and gives 1 + 1 = 2 steps, a minor third. 12 is found the same way
    // through 11 and gives 7.
    for (int k = 0; k <= kMostKeyAccidentals; ++k)
        if (kTonicSemitone[static_cast<std::size_t>(k)] == semitones)
            return kTonicStep[static_cast<std::size_t>(k)];
    for (int k = 0; k <= kMostKeyAccidentals; ++k)
        if (kTonicSemitone[static_cast<std::size_t>(k)] + 1 == semitones)
            return kTonicStep[static_cast<std::size_t>(k)] + 1;
    return 0;
}

} // namespace

int FloorMod(int value, int modulus)
{
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

int PositionOfStep(int step, int clef)
{
    return step + ClefOffset(clef) + kLowestPosition;
}

int SoundingPitch(int step, int alteration)
{
    // Step 35 gives 0 + 12 * 5 = 60, and step 34 gives 11 + 12 * 4 = 59.
    return MajorPitch(FloorMod(step, kStepsPerOctave)) + kSemitonesPerOctave * floorDiv(step, kStepsPerOctave) +
           alteration;
}

int MajorPitch(int step)
{
    return kMajor[static_cast<std::size_t>(FloorMod(step, kStepsPerOctave))];
}

int ClefOffset(int clef)
{
    return clefPitch(clef).nOffset;
}

int ClefConstant(int clef)
{
    return clefPitch(clef).nConstant;
}

int StepIndexOf(int position, int clef)
{
    return position - ClefOffset(clef) - kLowestPosition;
}

int AlterationOfAccidental(std::uint8_t code)
{
    // The low three bits are ignored. A natural and a byte without a sign both give 0, so a caller
    // that must tell them apart has to test the code itself, as SpellNote does.
    switch (code & 0xF8) {
    case 0x20:
        return -1;
    case 0x30:
        return -2;
    case 0x80:
        return 1;
    case 0xC0:
        return 2;
    default:
        return 0;
    }
}

std::uint8_t AccidentalOfAlteration(int alteration)
{
    switch (alteration) {
    case -2:
        return 0x30;
    case -1:
        return 0x20;
    case 1:
        return 0x80;
    case 2:
        return 0xC0;
    default:
        return 0x08;
    }
}

int NormaliseKey(int key)
{
    // Only the sharp side is folded: 8 becomes 15 % 12 - 7 = -4, while a key below -7 comes back
    // unchanged.
    return key + kMostKeyAccidentals > 2 * kMostKeyAccidentals
               ? (key + kMostKeyAccidentals) % kSemitonesPerOctave - kMostKeyAccidentals
               : key;
}

int KeyOfSignature(std::uint8_t kind, std::uint8_t count)
{
    const int n = count > kMostKeyAccidentals ? kMostKeyAccidentals : count;
    return kind == 1 ? -n : n;
}

int KeyAlteration(int key, int step)
{
    // The first |key| entries of the order are altered: for two sharps these are 3 and 0, F and C.
    // Keys beyond seven act like seven.
    for (int n = 0; n < std::abs(key) && n < kMostKeyAccidentals; ++n)
        if ((key > 0 ? kSharpOrder : kFlatOrder)[static_cast<std::size_t>(n)] == step)
            return key > 0 ? 1 : -1;
    return 0;
}

int TonicSemitone(int key)
{
    // Limits the table index. The result for flats is negative, and ComputeInterval brings the
    // differences back into one octave.
    const int k = std::abs(key) > kMostKeyAccidentals ? kMostKeyAccidentals : std::abs(key);
    const int value = kTonicSemitone[static_cast<std::size_t>(k)];
    return key < 0 ? -value : value;
}

int TonicStep(int key)
{
    const int k = std::abs(key) > kMostKeyAccidentals ? kMostKeyAccidentals : std::abs(key);
    const int value = kTonicStep[static_cast<std::size_t>(k)];
    return key < 0 ? -value : value;
}

void TransposeContext::BuildStates(int key)
{
    for (int step = 0; step < kStepStates; ++step)
        aAlteration[static_cast<std::size_t>(step)] =
            static_cast<std::int8_t>(KeyAlteration(key, step % kStepsPerOctave));
}

int TransposeContext::PitchOfStep(int step, bool natural) const
{
    // A step outside the table counts as natural instead of reading past the array.
    const int alteration = natural || !validStep(step) ? 0 : aAlteration[static_cast<std::size_t>(step)];
    return ClefConstant(nClef) + SoundingPitch(step, alteration);
}

Interval ComputeInterval(int type, int direction, int a, int sourceKey, int targetKey, int fromClef,
                         int toClef)
{
    // Brings both keys into the range of the tonic tables, so 9 counts as -3.
    while (targetKey > kMostKeyAccidentals)
        targetKey -= kSemitonesPerOctave;
    while (targetKey < -kMostKeyAccidentals)
        targetKey += kSemitonesPerOctave;
    Interval i;
    if (direction != kStay && sourceKey != targetKey) {
        // First the interval upwards within one octave: from C to F, steps -4 become 3 and half
        // steps -7 become 5.
        int t = FloorMod(TonicStep(targetKey) - TonicStep(sourceKey), kStepsPerOctave);
        int s = FloorMod(TonicSemitone(targetKey) - TonicSemitone(sourceKey), kSemitonesPerOctave);
        // The two remainders can wrap at different places. From seven sharps to none the letter
        // stays and the half steps come out as 11, which has to be -1.
        if (t == 0 && s > 9)
            s -= kSemitonesPerOctave;
        // The opposite case: from six flats to six sharps the letter lies 6 steps up but the half
        // steps wrap to 0, which has to be 12.
        if (t > 5 && s <= 2)
            s += kSemitonesPerOctave;
        if (direction == kDown) {
            s -= kSemitonesPerOctave;
            t -= kStepsPerOctave;
        } else if (direction == kClosest) {
            // Up to a fourth goes up and a fifth or more goes down: C to G is 7 half steps and 4
            // steps, and becomes -5 and -3.
            if (t < 4) {
                if (s > 6)
                    s -= kSemitonesPerOctave;
            } else {
                s -= kSemitonesPerOctave;
                t -= kStepsPerOctave;
            }
        }
        // On the same letter an upward move takes a further octave, so C to C sharp is 13 half
        // steps and 7 steps.
        if (t == 0 && direction == kUp) {
            s += kSemitonesPerOctave;
            t = kStepsPerOctave;
        }
        return {s, t};
    }
    switch (type) {
    case kTransposePitch: {
        // The steps are found from the size and then take the sign: -3 half steps give -2 steps.
        const int steps = stepsOfHalfSteps(std::abs(a));
        return {a, a < 0 ? -steps : steps};
    }
    case kTransposeClef:
        // The clef constants cancel against those in PitchOfStep, so without octaves the sound
        // stays. Treble to bass gives -20 and 12: middle C moves from position 126 to 138, which
        // is step 35 in both clefs.
        return {ClefConstant(toClef) - ClefConstant(fromClef) + kSemitonesPerOctave * a,
                ClefOffset(toClef) - ClefOffset(fromClef) + kStepsPerOctave * a};
    // Reached when no direction is given or the keys are equal; up and down then mean a whole
    // octave, and the other directions no move.
    default:
        if (direction == kDown)
            return {-kSemitonesPerOctave, -kStepsPerOctave};
        if (direction == kUp)
            return {kSemitonesPerOctave, kStepsPerOctave};
        return i;
    }
}

SpelledNote SpellNote(int position, std::uint8_t code, TransposeContext& source,
                      TransposeContext& target, int strategy)
{
    SpelledNote out{position, code, false};
    const int from = StepIndexOf(position, source.nClef);
    // A position outside the ten octaves has no alteration state: the
    // note is left as it stands.
    if (!validStep(from))
        return out;
    // Has to happen before the pitch is read. A note without a sign takes what an earlier note of
    // the measure or the key left at its step.
    if ((code & 0xF8) != 0)
        source.aAlteration[static_cast<std::size_t>(from)] =
            static_cast<std::int8_t>(AlterationOfAccidental(code));
    // The pitch to be reached. F sharp above middle C is 66; from C to D major f is 68, and the
    // first candidate, the G with 67, gets a sharp.
    const int f = source.PitchOfStep(from) + target.interval.nSemitones;
    int q = position + target.interval.nSteps;
    int alteration = 0;
    bool accidental = false;
    bool found = false;
    for (int n = 0; n < kSpellingTries && !found; ++n) {
        const int step = StepIndexOf(q, target.nClef);
        if (!validStep(step))
            return out;
        if (target.PitchOfStep(step) == f) {
            alteration = target.aAlteration[static_cast<std::size_t>(step)];
            found = true;
        } else {
            // Measured from the natural step, this is the alteration needed. 0 means that the step
            // is altered at present and needs a natural sign.
            const int l = f - target.PitchOfStep(step, true);
            if (std::abs(l) < 3) {
                alteration = l;
                accidental = true;
                found = true;
            } else {
                q += l > 2 ? 1 : -1;
            }
        }
    }
    if (!found) {
        const int step = StepIndexOf(q, target.nClef);
        if (!validStep(step))
            return out;
        alteration = target.aAlteration[static_cast<std::size_t>(step)];
    }
    // Tries the neighbouring step for double accidentals, for sharps in flat keys and flats in
    // sharp keys, and for E sharp, B sharp, C flat and F flat in any key.
    if (accidental && strategy == kLinkAccidentalsToKey) {
        const int letter = FloorMod(StepIndexOf(q, target.nClef), kStepsPerOctave);
        int tried = q;
        if (alteration == 2)
            tried = q + 1;
        else if (alteration == -2)
            tried = q - 1;
        else if (alteration == 1 && !(target.nTargetKey >= 0 && letter != 2 && letter != 6))
            tried = q + 1;
        else if (alteration == -1 && !(target.nTargetKey <= 0 && letter != 0 && letter != 3))
            tried = q - 1;
        const int step = StepIndexOf(tried, target.nClef);
        if (tried != q && validStep(step)) {
            // The neighbour wins without a sign if its present alteration already gives the pitch,
            // or with one if a double accidental at most is enough. In F major C sharp (61)
            // becomes D flat: D is 62, so l is -1.
            if (target.PitchOfStep(step) == f) {
                q = tried;
                alteration = target.aAlteration[static_cast<std::size_t>(step)];
                accidental = false;
            } else if (const int l = f - target.PitchOfStep(step, true); std::abs(l) < 3) {
                q = tried;
                alteration = l;
            }
        }
    }
    // On each way here q has passed validStep, which the array write relies on.
    const int step = StepIndexOf(q, target.nClef);
    target.aAlteration[static_cast<std::size_t>(step)] = static_cast<std::int8_t>(alteration);
    out.nPosition = q;
    // 0 prints nothing, whereas a needed natural has the code 0x08.
    out.bAccidental = accidental ? AccidentalOfAlteration(alteration) : 0;
    out.bChanged = true;
    return out;
}

int KeyStepShift(int s, int source, int target)
{
    int shift = 0;
    // From a fifth on the rounding is one half step wider: 7 gives 4 and 8 gives 5, but 4 gives 2.
    // Negative values mirror this.
    if (s >= 7)
        shift = (s + 2) / 2;
    else if (s > 0)
        shift = (s + 1) / 2;
    else if (s < -6)
        shift = (s - 2) / 2;
    else if (s < 0)
        shift = (s - 1) / 2;
    // Seven flats and five sharps sound alike but stand on neighbouring letters: C flat to B is 0
    // half steps and yet one step down.
    if ((target == 5 && source == -7) || (target == 7 && source == -5))
        return shift - 1;
    if ((target == -5 && source == 7) || (target == -7 && source == 5))
        return shift + 1;
    const int d = target - source;
    // Keys this far apart can share a letter: from four flats to three sharps, A flat to A, is 1
    // half step, and the shift of 1 is taken back to 0.
    if ((d > 6 && s > 0) || (d > 5 && s < 0))
        return shift - 1;
    if ((d < -6 && s < 0) || (d < -5 && s > 0))
        return shift + 1;
    return shift;
}

std::uint8_t TransposeChordNote(std::uint8_t code, int semitones, int targetKey)
{
    const int letter = code & 0x3F;
    if (letter < 1 || letter > kStepsPerOctave)
        return code;
    int pitch = kMajor[static_cast<std::size_t>(letter - 1)];
    if ((code & 0x40) != 0)
        ++pitch;
    if ((code & 0x80) != 0)
        --pitch;
    // The remainder wraps past the octave: B flat is 10, two half steps up make 12, and that is 0,
    // a C.
    pitch = FloorMod(pitch + semitones, kSemitonesPerOctave);
    // Letter (1..7) and sign of each pitch class spelled with sharps and
    // with flats.
    static constexpr std::array<std::uint8_t, 12> kSharps = {1,        1 | 0x40, 2, 2 | 0x40, 3, 4,
                                                             4 | 0x40, 5,        5 | 0x40, 6, 6 | 0x40, 7};
    static constexpr std::array<std::uint8_t, 12> kFlats = {1, 2 | 0x80, 2, 3 | 0x80, 3, 4,
                                                            5 | 0x80, 5, 6 | 0x80, 6, 7 | 0x80, 7};
    // Pitch class 6 is written 0x44, F sharp, or 0x85, G flat.
    return (targetKey >= 0 ? kSharps : kFlats)[static_cast<std::size_t>(pitch)];
}
