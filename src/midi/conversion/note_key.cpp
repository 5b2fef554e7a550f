/*
 * Computes a MIDI key from a staff position, a clef, an accidental and the key signature. The clef
 * table gives the natural key; an accidental written now or earlier in the caller's memory then
 * overrides the signature. Percussion clefs bypass all this and leave the memory untouched.
 */
#include "midi/conversion/note_key.h"

#include "midi/conversion/drum_set.h"

namespace
{

constexpr int kClefMask = 0x7F; // bit 7 marks a clef change
constexpr int kTrebleClef = 1;
constexpr std::uint8_t kParentheses = 0x04; // accidental byte bit 2
constexpr std::int8_t kNaturalMark = 15;    // a natural in the accidental memory

// The offsets of the seven staff positions of an octave by clef code 1..9.
constexpr int kClefRows[9][7] = {
    {4, 5, 7, 9, 11, 12, 14},
    {-17, -15, -13, -12, -10, -8, -7},
    {-3, -1, 0, 2, 4, 5, 7},
    {-7, -5, -3, -1, 0, 2, 4},
    {-10, -8, -7, -5, -3, -1, 0},
    {16, 17, 19, 21, 23, 24, 26},
    {-8, -7, -5, -3, -1, 0, 2},
    {-5, -3, -1, 0, 2, 4, 5},
    {-29, -27, -25, -24, -22, -20, -19},
};

// Pitch classes of the key signature's sharps and flats, in order.
constexpr int kSharpOrder[7] = {5, 0, 7, 2, 9, 4, 11};
constexpr int kFlatOrder[7] = {11, 4, 9, 2, 7, 0, 5};

// Division rounding down, so positions below 2 still give a row index of 0..6: position 1 gives
// octave -1 and index 6.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int wrapKey(int key)
{
    // The remainder of a negative number is negative in C++, hence the second step.
    return ((key % 128) + 128) % 128;
}

int alterationOf(std::uint8_t accidental)
{
    switch (accidental & ~kParentheses) {
    case 0x80:
        return 1;
    case 0xC0:
        return 2;
    case 0x20:
        return -1;
    case 0x30:
        return -2;
    case 0x08:
        return kNaturalMark;
    default:
        return 0;
    }
}

int signatureAlteration(int pitchClass, int key)
{
    for (int i = 0; i < 7 && i < key; ++i)
        if (kSharpOrder[i] == pitchClass)
            return 1;
    for (int i = 0; i < 7 && i < -key; ++i)
        if (kFlatOrder[i] == pitchClass)
            return -1;
    return 0;
}

} // namespace

int NoteKey(int position, int clef, std::uint8_t accidental, AccidentalMemory& memory, int key)
{
    int code = clef & kClefMask;
    if (code == kPercussionClef)
        return DrumKeyOfPosition(position);
    if (code < 1 || code > 9)
        code = kTrebleClef;
    int octave = floorDiv(position - 2, 7);
    int step = kClefRows[code - 1][position - 2 - 7 * octave];
    // Table rows run past one octave, so the step is brought into 0..11 and the octave adjusted.
    // The signature lookup needs that pitch class.
    while (step < 0) {
        step += 12;
        --octave;
    }
    while (step > 11) {
        step -= 12;
        ++octave;
    }
    // In treble clef, position 128 gives octave 18 and step 4, so 4 + 216 - 156 = 64.
    const int natural = wrapKey(step + 12 * octave - 156);
    const int written = alterationOf(accidental);
    // The memory is indexed by the natural key, so an accidental holds for its own octave only.
    if (written != 0)
        memory[static_cast<std::size_t>(natural)] = static_cast<std::int8_t>(written);
    const int remembered = memory[static_cast<std::size_t>(natural)];
    // Zero means nothing was written, so a natural needs its own mark to cancel the signature.
    const int alteration = remembered == kNaturalMark ? 0
                           : remembered != 0          ? remembered
                                                      : signatureAlteration(step, key);
    return wrapKey(natural + alteration);
}
