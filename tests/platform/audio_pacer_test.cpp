/*
 * Feeds series of renders to a pacer and compares the wait each one returns. Times are passed in
 * as offsets from a fixed start, so nothing sleeps. A pacer carries state between renders, so they
 * run in table order and each case gets a fresh one.
 */
#include "platform/audio_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace
{

using platform::CAudioPacer;
using Clock = CAudioPacer::Clock;
using std::chrono::milliseconds;

constexpr double kRate = 1000.0; // a frame a millisecond

// A run of renders: each renders `frames` at `at` ms after the first and
// expects the wait the pacer answers.
struct Render {
    int at;
    int frames;
    int wait;
};

struct PacerCase {
    const char* name;
    double rate;
    std::vector<Render> renders;
};

TEST(AudioPacer, WaitsOnlyWhenTheStreamRunsAheadOfItsDevice)
{
    // The expected waits fit a permitted lead of 500 ms. In the third case 400 + 200 frames at 0
    // ms run 600 ms ahead, so 100 to wait. In the fourth, the late render at 5000 ms leaves the
    // stream level with the clock, so 900 more frames wait 400.
    const PacerCase cases[] = {
        {"a device that keeps time is never waited for",
         kRate,
         {{0, 20, 0}, {20, 20, 0}, {40, 20, 0}, {60, 20, 0}}},
        {"a device's own buffer ahead of the clock is no wait",
         kRate,
         {{0, 400, 0}, {0, 100, 0}}},
        {"a device that takes everything at once is kept to the pace",
         kRate,
         {{0, 400, 0}, {0, 200, 100}, {100, 100, 100}, {200, 100, 100}}},
        {"a stream that fell behind starts again from where it is",
         kRate,
         {{0, 100, 0}, {5000, 100, 0}, {5000, 900, 400}}},
        {"no rate paces nothing", 0.0, {{0, 100000, 0}}},
    };
    for (const PacerCase& test : cases) {
        SCOPED_TRACE(test.name);
        CAudioPacer pacer(test.rate);
        const Clock::time_point start{};
        for (const Render& render : test.renders) {
            const Clock::duration wait = pacer.Rendered(render.frames, start + milliseconds(render.at));
            EXPECT_EQ(std::chrono::duration_cast<milliseconds>(wait).count(), render.wait)
                << "at " << render.at << " ms";
        }
    }
}

} // namespace
