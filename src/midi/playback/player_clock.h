#pragma once
// The times the player gives the timer library's clock at a start, from the
// time base (ticks per second) and the meter of the measure it starts in:
// the clock period, the bar, the beat and the MIDI clock (24 to a quarter),
// all in milliseconds.

#include <cstdint>

struct PlayerClockTimes {
    std::int32_t nPeriodMs = 1;
    std::int32_t nBarMs = 0;
    std::int32_t nBeatMs = 0;
    std::int32_t nClockMs = 0;
    bool operator==(const PlayerClockTimes&) const = default;
};

// `timeBase` > 0. The period is at least 1 ms: a time base above 1000 ticks
// a second would otherwise give a clock that never steps.
PlayerClockTimes ComputePlayerClockTimes(int timeBase, std::int32_t periodTicks,
                                         std::int32_t measureTicks, int numerator,
                                         int denominatorPower);
