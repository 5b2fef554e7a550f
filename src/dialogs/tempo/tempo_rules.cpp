/*
 * Does the Tempo dialog's arithmetic in whole numbers, measuring each base note as a length so
 * that a tempo can be carried between notes.
 */
#include "dialogs/tempo/tempo_rules.h"

#include <algorithm>

namespace
{

constexpr int kQuarterLength = 0x4000;
constexpr int kDotShift = 8;
constexpr int kDotMask = 0xF;
constexpr int kValueMask = 0xFF;
// Codes far from a quarter would shift the length out of range.
constexpr int kShortestCode = 4 + 14;
constexpr int kLongestCode = 4 - 14;

} // namespace

int ClampTempo(long long tempo)
{
    return static_cast<int>(std::clamp<long long>(tempo, kSlowestTempo, kFastestTempo));
}

// Adding 5 rounds halves up: 124 gives 12, 125 gives 13.
int SliderPositionOf(int tempo)
{
    return (tempo + 5) / 10;
}

int BaseNoteLength(int code)
{
    // The clamp keeps the length at 1 or more. 0x104 gives 0x4000 + 0x2000 = 0x6000.
    const int value = std::clamp(code & kValueMask, kLongestCode, kShortestCode);
    const int steps = value - kQuarterCode;
    long long length = steps >= 0 ? kQuarterLength >> steps : kQuarterLength << -steps;
    long long dot = length;
    for (int dots = (code >> kDotShift) & kDotMask; dots > 0; --dots) {
        dot /= 2;
        length += dot;
    }
    return static_cast<int>(length);
}

int ConvertTempo(int tempo, int from, int to)
{
    const long long divisor = BaseNoteLength(to);
    if (divisor == 0)
        return tempo;
    // 120 quarters become 80 dotted quarters: 120 * 0x4000 / 0x6000.
    const long long product = static_cast<long long>(tempo) * BaseNoteLength(from);
    // Rounded to the nearest, halves away from zero.
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}
