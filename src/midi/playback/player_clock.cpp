/*
 * Converts tick lengths to whole milliseconds, dropping fractions.
 */
#include "midi/playback/player_clock.h"

#include <algorithm>

PlayerClockTimes ComputePlayerClockTimes(int timeBase, std::int32_t periodTicks,
                                         std::int32_t measureTicks, int numerator,
                                         int denominatorPower)
{
    const std::int64_t base = std::max(timeBase, 1);
    PlayerClockTimes times;
    // The product is formed in 64 bits, as ticks times 1000 can exceed 32.
    times.nPeriodMs =
        static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{periodTicks} * 1000 / base, 1));
    times.nBarMs = static_cast<std::int32_t>(std::int64_t{measureTicks} * 1000 / base);
    times.nBeatMs = times.nBarMs / std::max(numerator, 1);
    // A quarter holds 24 MIDI clocks: 3 x 32nds of the beat's note value.
    const int clocksPerBeat = std::max((32 >> (denominatorPower & 7)) * 3, 1);
    // In 4/4 with a bar of 2000 ms the beat is 500 and the clock 500 / 24 = 20.
    times.nClockMs = times.nBeatMs / clocksPerBeat;
    return times;
}
