/*
 * Turns a stream of MIDI messages and clock times into one growing buffer of interleaved stereo
 * samples, and measures sound files for tests. Sending, closing and volume changes first render up
 * to the clock's present time, so a change affects only the sound after it. The public methods
 * take the mutex and leave the rendering to a helper that expects it held. The two free functions
 * work together: one reads a file's left channel as numbers, the other finds in them where sounds
 * begin.
 */
#include "offline_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{

constexpr int kRate = static_cast<int>(platform::kSynthSampleRate);

void putLittle(std::ofstream& file, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

} // namespace

COfflineSynthOutput::COfflineSynthOutput(const platform::ITimerClock& clock,
                                         platform::CFluidSynth& synth)
    : m_Clock(clock), m_Synth(synth)
{
}

// The caller must hold m_Mutex; it is not recursive, so locking it again here would deadlock.
void COfflineSynthOutput::RenderUpToLocked(std::int64_t time)
{
    // Counts frames from time zero, not from the last call, so rounding down never adds up. At a
    // rate of 48,000, for example, 5 ms gives 240 frames; with 200 rendered already, 40 are added.
    const auto frames = static_cast<std::size_t>(time * kRate / 1'000'000'000);
    const std::size_t have = m_aSamples.size() / 2;
    if (frames <= have)
        return;
    m_aSamples.resize(frames * 2);
    m_Synth.RenderS16(m_aSamples.data() + have * 2, static_cast<int>(frames - have));
    if (!m_bFollowVolume)
        return;
    // Starts at the first new sample, so sound rendered earlier keeps its old gain. Even indices
    // are left, odd ones right.
    for (std::size_t i = have * 2; i < m_aSamples.size(); ++i) {
        const double gain = i % 2 == 0 ? m_dLeft : m_dRight;
        m_aSamples[i] = static_cast<std::int16_t>(std::lround(m_aSamples[i] * gain));
    }
}

void COfflineSynthOutput::SetVolume(int left, int right)
{
    const std::lock_guard lock(m_Mutex);
    RenderUpToLocked(m_Clock.Now());
    // The built-in synthesizer plays unchanged at 127.
    m_dLeft = std::max(left, 0) / 127.0;
    m_dRight = std::max(right, 0) / 127.0;
}

void COfflineSynthOutput::RenderUpTo(std::int64_t time)
{
    const std::lock_guard lock(m_Mutex);
    RenderUpToLocked(time);
}

void COfflineSynthOutput::Close()
{
    const std::lock_guard lock(m_Mutex);
    RenderUpToLocked(m_Clock.Now());
    m_Synth.AllNotesOff();
}

void COfflineSynthOutput::Send(std::uint32_t message)
{
    const std::lock_guard lock(m_Mutex);
    const std::int64_t now = m_Clock.Now();
    RenderUpToLocked(now);
    m_Synth.Send(message);
    m_aMessages.push_back({now, message});
}

std::vector<RecordedMidiMessage> COfflineSynthOutput::Messages() const
{
    const std::lock_guard lock(m_Mutex);
    return m_aMessages;
}

void COfflineSynthOutput::WriteWav(const std::string& path) const
{
    const std::lock_guard lock(m_Mutex);
    std::ofstream file(path, std::ios::binary);
    const auto data = static_cast<std::uint32_t>(m_aSamples.size() * 2);
    file.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36.
    putLittle(file, 36 + data, 4);
    file.write("WAVEfmt ", 8);
    putLittle(file, 16, 4);
    putLittle(file, 1, 2); // PCM
    putLittle(file, 2, 2); // stereo
    putLittle(file, kRate, 4);
    putLittle(file, kRate * 4, 4);
    putLittle(file, 4, 2);
    putLittle(file, 16, 2);
    file.write("data", 4);
    putLittle(file, data, 4);
    for (std::int16_t sample : m_aSamples)
        putLittle(file, static_cast<std::uint16_t>(sample), 2);
}

std::vector<double> ReadLeftChannel(const std::string& path, const std::string& soxInput)
{
    const std::string command = "sox " + soxInput + " '" + path + "' -t dat - 2>/dev/null";
    const std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    std::vector<double> samples;
    if (pipe == nullptr)
        return samples;
    char line[256];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        if (line[0] == ';')
            continue;
        std::istringstream fields(line);
        double time = 0;
        double left = 0;
        if (fields >> time >> left)
            samples.push_back(left);
    }
    return samples;
}

std::vector<std::size_t> FindOnsets(const std::vector<double>& samples, double threshold,
                                    std::size_t silence)
{
    std::vector<std::size_t> onsets;
    // Starts as if silence came before, so a sound at index 0 counts. With silence 2, loud samples
    // at 0, 2 and 5 and quiet ones between give onsets 0 and 5: a single quiet sample comes before
    // 2.
    std::size_t quiet = silence;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= silence)
            onsets.push_back(i);
        quiet = 0;
    }
    return onsets;
}
