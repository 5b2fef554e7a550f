#pragma once
// CAudioPacer: keeps an audio stream from being rendered faster than it
// plays. A sound device paces its writer by blocking it until the device
// has room; a device that never blocks (ALSA's "null" device, a machine's
// default with no sound hardware) would let the audio thread render as fast
// as the processor allows, a whole core for as long as the port is open.
// The pacer counts the frames rendered against the time since the stream
// began and asks the renderer to wait once the stream runs further ahead
// than any device's buffer holds; a device that keeps time never meets
// that limit. A stream that falls behind (the device stopped, the machine
// was suspended) is taken as starting again where it is, so that it is not
// then rendered in a burst to catch up.
//
// Used by the one audio thread that renders; not synchronised.

#include <chrono>
#include <cstdint>

namespace platform
{

class CAudioPacer
{
public:
    using Clock = std::chrono::steady_clock;

    // `sampleRate`: frames a second of the stream; a rate of 0 or less
    // paces nothing.
    explicit CAudioPacer(double sampleRate) : m_dSampleRate(sampleRate) {}

    // Counts `frames` more frames rendered at `now` and answers how long the
    // renderer waits before it renders more: zero while the stream is not
    // further ahead of the clock than kMostAhead.
    Clock::duration Rendered(int frames, Clock::time_point now);

    // How far a stream may run ahead of the clock: far more than the
    // buffer of any device that keeps time (tens of milliseconds).
    static constexpr std::chrono::milliseconds kMostAhead{500};

private:
    double m_dSampleRate;
    bool m_bStarted = false;
    Clock::time_point m_tStart{};
    std::int64_t m_nFrames = 0;
};

} // namespace platform
