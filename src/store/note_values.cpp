/*
 * Turns packed note value words into integer durations and quarter-note tempos: the low byte is
 * first reduced to a usable code, shifts give the duration, and the tempo is scaled by it through
 * MulDiv.
 */
#include "note_values.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

int EffectiveNoteCode(int word)
{
    const int code = word & 0xFF;
    return code == 0 || code > kLastNoteValueCode ? kQuarterCode : code;
}

int NoteValueDuration(int word)
{
    const int code = EffectiveNoteCode(word);
    const int dots = (word >> 8) & 0x0F;
    const int base = code > kQuarterCode ? kQuarterDuration >> (code - kQuarterCode)
                                         : kQuarterDuration << (kQuarterCode - code);
    int duration = base;
    // A half with two dots (0x0203) starts from 32768 and gives 32768 + 16384 + 8192 = 57344.
    for (int i = 1; i <= dots; ++i)
        duration += base >> i;
    return duration;
}

int NoteValueBeams(int code)
{
    return code > kQuarterCode && code <= kLastNoteValueCode ? code - kQuarterCode : 0;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = std::llabs(c);
    // Half the divisor is added to magnitudes, so 7 x 1 / 2 gives 4 and -7 gives -4.
    const std::int64_t magnitude = (std::llabs(product) + divisor / 2) / divisor;
    const std::int64_t result = (product < 0) != (c < 0) ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

int QuarterTempoOf(int tempo, int word)
{
    return MulDiv(tempo, NoteValueDuration(word), kQuarterDuration);
}
