#pragma once
// The built-in synthesizer as an output that renders offline: before each
// message it renders the sound up to the clock's time, so that on the
// virtual clock every message takes effect at exactly its sample; and a
// reader of sound files through sox, which lists their samples.

#include "platform/fluid_synth.h"
#include "platform/midi_output.h"
#include "platform/timer_clock.h"
#include "support/recording_midi_output.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class COfflineSynthOutput : public platform::IMidiOutput
{
public:
    COfflineSynthOutput(const platform::ITimerClock& clock, platform::CFluidSynth& synth);

    bool Open() override { return true; }
    void Close() override;
    void Send(std::uint32_t message) override;
    std::string Name() const override { return "Built-in Synthesizer"; }
    // The port's volumes (0..127 as the built-in synthesizer takes them)
    // scale what is rendered from now on, once FollowVolume is set.
    void SetVolume(int left, int right) override;
    void FollowVolume() { m_bFollowVolume = true; }

    // Renders on to `time` (ns on the clock).
    void RenderUpTo(std::int64_t time);
    // Writes what was rendered as a 16-bit stereo WAV file.
    void WriteWav(const std::string& path) const;
    std::vector<RecordedMidiMessage> Messages() const;

private:
    void RenderUpToLocked(std::int64_t time);

    const platform::ITimerClock& m_Clock;
    platform::CFluidSynth& m_Synth;
    mutable std::mutex m_Mutex;
    std::vector<std::int16_t> m_aSamples;
    std::vector<RecordedMidiMessage> m_aMessages;
    bool m_bFollowVolume = false;
    double m_dLeft = 1.0;
    double m_dRight = 1.0;
};

// The left channel of a sound file as sox lists it ("sox FILE -t dat -"),
// from -1 to 1; `soxInput` are the arguments before the file (its format
// when it is raw). Empty when sox fails.
std::vector<double> ReadLeftChannel(const std::string& path, const std::string& soxInput = {});

// The sample index of every onset: the first sample above `threshold` after
// at least `silence` samples below it.
std::vector<std::size_t> FindOnsets(const std::vector<double>& samples, double threshold,
                                    std::size_t silence);
