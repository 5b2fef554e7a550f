// The converted score's tempo in beats per minute.

#include "midi/notation/score/score_tempo.h"

#include <gtest/gtest.h>

TEST(ScoreTempo, RoundsToBeatsPerMinute)
{
    struct Case {
        std::uint32_t micros;
        int bpm;
    };
    // 0 is the default tempo; a tempo too fast for the score's 16 bits is
    // the fastest it keeps.
    for (const Case c :
         {Case{500000, 120}, Case{400000, 150}, Case{0, 120}, Case{461538, 130}, Case{16777215, 4},
          Case{1832, 32751}, Case{1800, kMaxScoreTempo}, Case{1, kMaxScoreTempo}})
        EXPECT_EQ(TempoBeatsPerMinute(c.micros), c.bpm) << c.micros;
}
