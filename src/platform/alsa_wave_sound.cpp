#include "platform/alsa_wave_sound.h"

#include "platform/wave_file.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

namespace platform
{

namespace
{

// How much sound the device may hold ahead of what is heard: short, so
// that Stop is heard at once.
constexpr unsigned kLatencyMicroseconds = 100000;
// Frames written at a time, between looks at the stop flag.
constexpr snd_pcm_uframes_t kChunkFrames = 1024;

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

void playFrames(snd_pcm_t* pcm, const WaveData& wave, const std::atomic<bool>& stop)
{
    const std::size_t frameBytes =
        static_cast<std::size_t>(wave.format.nChannels) * (wave.format.nBitsPerSample / 8);
    const std::size_t frames = wave.samples.size() / frameBytes;
    std::size_t done = 0;
    while (done < frames && !stop.load()) {
        const snd_pcm_uframes_t count = std::min<std::size_t>(kChunkFrames, frames - done);
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, wave.samples.data() + done * frameBytes, count);
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                return;
            continue;
        }
        done += static_cast<std::size_t>(written);
    }
    if (stop.load())
        snd_pcm_drop(pcm);
    else
        snd_pcm_drain(pcm);
}

} // namespace

CAlsaWaveSound::~CAlsaWaveSound()
{
    Stop();
}

bool CAlsaWaveSound::Play(std::span<const std::uint8_t> bytes)
{
    Stop();
    const std::optional<WaveData> wave = ParseWave(bytes);
    if (!wave)
        return false;
    snd_pcm_t* opened = nullptr;
    // Opened without blocking: a busy device refuses at once instead of
    // holding the caller until it is free.
    if (snd_pcm_open(&opened, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return false;
    std::unique_ptr<snd_pcm_t, PcmCloser> pcm(opened);
    const snd_pcm_format_t format =
        wave->format.nBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_nonblock(pcm.get(), 0) < 0 ||
        snd_pcm_set_params(pcm.get(), format, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(wave->format.nChannels),
                           static_cast<unsigned>(wave->format.nSampleRate), 1, kLatencyMicroseconds) < 0)
        return false;
    m_bStop = false;
    m_Player = std::thread([this, data = *wave, device = pcm.release()] {
        std::unique_ptr<snd_pcm_t, PcmCloser> owned(device);
        playFrames(owned.get(), data, m_bStop);
    });
    return true;
}

void CAlsaWaveSound::Stop()
{
    m_bStop = true;
    WaitUntilDone();
}

void CAlsaWaveSound::WaitUntilDone()
{
    if (m_Player.joinable())
        m_Player.join();
}

} // namespace platform
