/*
 * Turns a quarter note's length into whole, capped beats per minute.
 */
#include "midi/notation/score/score_tempo.h"

#include <algorithm>

namespace
{

constexpr std::uint64_t kMicrosPerMinute = 60000000;

} // namespace

int TempoBeatsPerMinute(std::uint32_t microsPerQuarter)
{
    const std::uint64_t t = microsPerQuarter != 0 ? microsPerQuarter : kDefaultMicrosPerQuarter;
    // Adding t / 2 rounds to nearest: 700000 gives 86, not 85.
    const std::uint64_t bpm = (t / 2 + kMicrosPerMinute) / t;
    return static_cast<int>(std::min<std::uint64_t>(bpm, kMaxScoreTempo));
}
