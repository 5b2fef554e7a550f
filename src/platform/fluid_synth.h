#pragma once
// The built-in synthesizer: FluidSynth with a General MIDI sound font,
// loaded once when the timer library starts (the library itself opened then,
// see fluid_library.h). It takes short MIDI messages
// as the timer library sends them and renders stereo sound, either into a
// buffer (offline) or through an audio driver (synth_output.h).
//
// FluidSynth's entry points may be called from several threads (its
// thread-safe API is on): the clock thread sends, the audio thread renders.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

extern "C" {
typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
}

namespace platform
{

struct FluidEntries;

// The General MIDI sound font of the timgm6mb-soundfont package.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
inline constexpr double kSynthSampleRate = 44100.0;

// How long a load took: the synthesizer, then its sound font.
struct SynthLoadTimes {
    std::chrono::nanoseconds tSynth{};
    std::chrono::nanoseconds tSoundFont{};
};

class CFluidSynth
{
public:
    // A synthesizer with `soundFont` loaded; null, with the reason in
    // `error`, when the font cannot be read or the synthesizer not made. It
    // calls the installed library through `library` when given (a table of
    // its entries, some of them watched; it outlives the synthesizer).
    static std::unique_ptr<CFluidSynth> Load(const std::string& soundFont, std::string& error,
                                             double sampleRate = kSynthSampleRate,
                                             SynthLoadTimes* times = nullptr,
                                             const FluidEntries* library = nullptr);
    ~CFluidSynth();
    CFluidSynth(const CFluidSynth&) = delete;
    CFluidSynth& operator=(const CFluidSynth&) = delete;

    // One short message: status in bits 0..7, data 1 in 8..15, data 2 in
    // 16..23. System messages are ignored.
    void Send(std::uint32_t message);
    // Every channel's notes released.
    void AllNotesOff();
    // The voices sounding: a note's until its release has died away.
    int ActiveVoices() const;
    // Renders `frames` frames of interleaved 16-bit stereo.
    void RenderS16(std::int16_t* interleaved, int frames);
    // A setting of FluidSynth's by its name (the audio driver's device, the
    // file driver's file); false when FluidSynth has no such setting.
    bool SetString(const char* name, const std::string& value);

    // Frames a second of its sound.
    double SampleRate() const { return m_dSampleRate; }
    fluid_settings_t* Settings() const { return m_pSettings.get(); }
    fluid_synth_t* Synth() const { return m_pSynth.get(); }
    // The library's entry points, for the audio driver over this synthesizer.
    const FluidEntries& Library() const { return *m_pFluid; }

private:
    struct SettingsDeleter {
        void operator()(fluid_settings_t* settings) const;
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t* synth) const;
    };
    CFluidSynth() = default;

    const FluidEntries* m_pFluid = nullptr;
    double m_dSampleRate = kSynthSampleRate;
    std::unique_ptr<fluid_settings_t, SettingsDeleter> m_pSettings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> m_pSynth;
};


} // namespace platform
