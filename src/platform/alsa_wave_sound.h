#pragma once
// IWaveSound over ALSA's PCM interface: the "default" PCM is opened at once,
// so that a busy or missing device is known to the caller, and the frames are
// written on a thread of the sound's own. Which device "default" is comes
// from ALSA's configuration (ALSA_CONFIG_PATH, asoundrc).

#include "platform/wave_sound.h"

#include <atomic>
#include <thread>

namespace platform
{

class CAlsaWaveSound final : public IWaveSound
{
public:
    CAlsaWaveSound() = default;
    // Stops what plays.
    ~CAlsaWaveSound() override;
    CAlsaWaveSound(const CAlsaWaveSound&) = delete;
    CAlsaWaveSound& operator=(const CAlsaWaveSound&) = delete;

    bool Play(std::span<const std::uint8_t> wave) override;
    void Stop() override;
    // Returns once the sound has played to its end (or was stopped) and the
    // device is closed.
    void WaitUntilDone();

private:
    std::thread m_Player;
    std::atomic<bool> m_bStop{false};
};

} // namespace platform
