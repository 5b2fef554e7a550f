/*
 * Compares the playing time of all frames since m_tStart with the clock, working from the running
 * total so that rounding does not build up.
 */
#include "platform/audio_pacer.h"

namespace platform
{

CAudioPacer::Clock::duration CAudioPacer::Rendered(int frames, Clock::time_point now)
{
    if (m_dSampleRate <= 0.0 || frames <= 0)
        return Clock::duration::zero();
    if (!m_bStarted) {
        m_bStarted = true;
        m_tStart = now;
        m_nFrames = 0;
    }
    m_nFrames += frames;
    const auto played = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(m_nFrames) / m_dSampleRate));
    const Clock::duration ahead = played - (now - m_tStart);
    if (ahead < -Clock::duration(kMostAhead)) {
        // Fallen behind: the stream starts again from here.
        m_tStart = now - played;
        return Clock::duration::zero();
    }
    // At 48000 frames a second, 48000 frames rendered within 300 ms are 700 ms ahead: the wait is
    // 200 ms.
    return ahead > kMostAhead ? ahead - Clock::duration(kMostAhead) : Clock::duration::zero();
}

} // namespace platform
