#pragma once
// A short sound played without holding up the caller (the About box's).
// The program plays through ALSA's PCM interface (alsa_wave_sound.h); tests
// give a sound that records what it was asked.

#include <cstdint>
#include <span>

namespace platform
{

class IWaveSound
{
public:
    virtual ~IWaveSound() = default;
    // Starts playing the RIFF WAVE `wave` (which must outlive the sound) in
    // place of what plays; false when the sound device refuses it (busy or
    // missing) or the wave is not one it plays.
    virtual bool Play(std::span<const std::uint8_t> wave) = 0;
    // Stops what plays; harmless when nothing does.
    virtual void Stop() = 0;
};

} // namespace platform
