/*
 * Makes a FluidSynth synthesizer with a sound font, feeds it packed MIDI messages and takes 16-bit
 * stereo samples from it. Settings, synthesizer and sound font are made in that order, and the
 * caller gets an object only when all of them succeed; on a failure the owning pointers free what
 * exists so far. Playing calls go through the function table stored in the object, while the
 * deleters use the one from FluidLibrary.
 */
#include "platform/fluid_synth.h"

#include "platform/fluid_library.h"

#include <filesystem>

namespace platform
{

// A settings object or synthesizer exists only once the library is open.
void CFluidSynth::SettingsDeleter::operator()(fluid_settings_t* settings) const
{
    FluidLibrary()->deleteSettings(settings);
}

void CFluidSynth::SynthDeleter::operator()(fluid_synth_t* synth) const
{
    FluidLibrary()->deleteSynth(synth);
}

CFluidSynth::~CFluidSynth()
{
    // The synthesizer goes before the settings it was made with.
    m_pSynth.reset();
}

std::unique_ptr<CFluidSynth> CFluidSynth::Load(const std::string& soundFont, std::string& error,
                                               double sampleRate, SynthLoadTimes* times,
                                               const FluidEntries* library)
{
    const auto started = std::chrono::steady_clock::now();
    std::error_code code;
    // Tested first, so that a missing file is reported without opening the library. The error code
    // overload reports failure without throwing.
    if (!std::filesystem::is_regular_file(soundFont, code)) {
        error = "the sound font \"" + soundFont + "\" is missing";
        return nullptr;
    }
    // Required even when the caller passes its own table, because the deleters free through
    // FluidLibrary's.
    if (FluidLibrary(&error) == nullptr)
        return nullptr;
    const FluidEntries* fluid = library != nullptr ? library : FluidLibrary();
    std::unique_ptr<CFluidSynth> synth(new CFluidSynth);
    synth->m_pFluid = fluid;
    synth->m_pSettings.reset(fluid->newSettings());
    if (synth->m_pSettings == nullptr) {
        error = "FluidSynth cannot make its settings";
        return nullptr;
    }
    // Settings must be in place before newSynth, which reads the sample rate as it builds the
    // synthesizer.
    fluid->settingsSetNum(synth->Settings(), "synth.sample-rate", sampleRate);
    synth->m_dSampleRate = sampleRate;
    // Has FluidSynth guard its synthesizer calls with a mutex, so that notes and rendering may
    // come from different threads.
    fluid->settingsSetInt(synth->Settings(), "synth.threadsafe-api", 1);
    synth->m_pSynth.reset(fluid->newSynth(synth->Settings()));
    if (synth->m_pSynth == nullptr) {
        error = "FluidSynth cannot make a synthesizer: " + LastFluidSynthError();
        return nullptr;
    }
    const auto made = std::chrono::steady_clock::now();
    if (fluid->sfLoad(synth->Synth(), soundFont.c_str(), 1) == FLUID_FAILED) {
        error = "the sound font \"" + soundFont + "\" cannot be read: " + LastFluidSynthError();
        return nullptr;
    }
    // The first time includes opening the library if this call was the one to do it.
    if (times != nullptr) {
        times->tSynth = made - started;
        times->tSoundFont = std::chrono::steady_clock::now() - made;
    }
    return synth;
}

// The status is in the lowest byte, then the two data bytes: 0x00643C90 is a note on for channel
// 0, key 60, velocity 100.
void CFluidSynth::Send(std::uint32_t message)
{
    fluid_synth_t* synth = Synth();
    const FluidEntries& fluid = *m_pFluid;
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>((message >> 8) & 0x7F);
    const int data2 = static_cast<int>((message >> 16) & 0x7F);
    switch (message & 0xF0) {
    case 0x80:
        fluid.noteOff(synth, channel, data1);
        break;
    case 0x90:
        // In MIDI a note on with velocity 0 means note off.
        if (data2 == 0)
            fluid.noteOff(synth, channel, data1);
        else
            fluid.noteOn(synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid.keyPressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid.controlChange(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid.programChange(synth, channel, data1);
        break;
    case 0xD0:
        fluid.channelPressure(synth, channel, data1);
        break;
    case 0xE0:
        // Two 7-bit halves make 14 bits: data2 64 and data1 0 give 8192, the centre.
        fluid.pitchBend(synth, channel, data2 << 7 | data1);
        break;
    default:
        break;
    }
}

int CFluidSynth::ActiveVoices() const
{
    return m_pFluid->activeVoiceCount(Synth());
}

void CFluidSynth::AllNotesOff()
{
    // Channel -1 stands for all channels.
    m_pFluid->allNotesOff(Synth(), -1);
}

void CFluidSynth::RenderS16(std::int16_t* interleaved, int frames)
{
    // Left starts at index 0 and right at 1, each stepping by 2, so the buffer must hold 2 *
    // frames samples: 64 frames fill 128.
    m_pFluid->writeS16(Synth(), frames, interleaved, 0, 2, interleaved, 1, 2);
}

bool CFluidSynth::SetString(const char* name, const std::string& value)
{
    return m_pFluid->settingsSetStr(Settings(), name, value.c_str()) == FLUID_OK;
}

} // namespace platform
