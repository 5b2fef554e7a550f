#include "platform/fluid_synth.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>

namespace platform
{

namespace
{

// Never destroyed: a sound font's load may still log on its own thread
// while the process ends (see LoadSynthInBackground).
std::mutex& logMutex()
{
    static auto* const mutex = new std::mutex;
    return *mutex;
}

std::string& lastError()
{
    static auto* const error = new std::string;
    return *error;
}

void keepError(int /*level*/, const char* message, void* /*data*/)
{
    const std::lock_guard lock(logMutex());
    lastError() = message != nullptr ? message : "";
}

void dropMessage(int /*level*/, const char* /*message*/, void* /*data*/) {}

} // namespace

void QuietFluidSynthLog()
{
    fluid_set_log_function(FLUID_PANIC, keepError, nullptr);
    fluid_set_log_function(FLUID_ERR, keepError, nullptr);
    fluid_set_log_function(FLUID_WARN, dropMessage, nullptr);
    fluid_set_log_function(FLUID_INFO, dropMessage, nullptr);
    fluid_set_log_function(FLUID_DBG, dropMessage, nullptr);
}

std::string LastFluidSynthError()
{
    const std::lock_guard lock(logMutex());
    return lastError();
}

void CFluidSynth::SettingsDeleter::operator()(fluid_settings_t* settings) const
{
    delete_fluid_settings(settings);
}

void CFluidSynth::SynthDeleter::operator()(fluid_synth_t* synth) const
{
    delete_fluid_synth(synth);
}

CFluidSynth::~CFluidSynth()
{
    // The synthesizer goes before the settings it was made with.
    m_pSynth.reset();
}

std::unique_ptr<CFluidSynth> CFluidSynth::Load(const std::string& soundFont, std::string& error,
                                               double sampleRate, SynthLoadTimes* times)
{
    const auto started = std::chrono::steady_clock::now();
    std::error_code code;
    if (!std::filesystem::is_regular_file(soundFont, code)) {
        error = "the sound font \"" + soundFont + "\" is missing";
        return nullptr;
    }
    std::unique_ptr<CFluidSynth> synth(new CFluidSynth);
    synth->m_pSettings.reset(new_fluid_settings());
    if (synth->m_pSettings == nullptr) {
        error = "FluidSynth cannot make its settings";
        return nullptr;
    }
    fluid_settings_setnum(synth->Settings(), "synth.sample-rate", sampleRate);
    fluid_settings_setint(synth->Settings(), "synth.threadsafe-api", 1);
    synth->m_pSynth.reset(new_fluid_synth(synth->Settings()));
    if (synth->m_pSynth == nullptr) {
        error = "FluidSynth cannot make a synthesizer: " + LastFluidSynthError();
        return nullptr;
    }
    const auto made = std::chrono::steady_clock::now();
    if (fluid_synth_sfload(synth->Synth(), soundFont.c_str(), 1) == FLUID_FAILED) {
        error = "the sound font \"" + soundFont + "\" cannot be read: " + LastFluidSynthError();
        return nullptr;
    }
    if (times != nullptr) {
        times->tSynth = made - started;
        times->tSoundFont = std::chrono::steady_clock::now() - made;
    }
    return synth;
}

void CFluidSynth::Send(std::uint32_t message)
{
    fluid_synth_t* synth = Synth();
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>((message >> 8) & 0x7F);
    const int data2 = static_cast<int>((message >> 16) & 0x7F);
    switch (message & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        if (data2 == 0)
            fluid_synth_noteoff(synth, channel, data1);
        else
            fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, data2 << 7 | data1);
        break;
    default:
        break;
    }
}

void CFluidSynth::AllNotesOff()
{
    fluid_synth_all_notes_off(Synth(), -1);
}

void CFluidSynth::RenderS16(std::int16_t* interleaved, int frames)
{
    fluid_synth_write_s16(Synth(), frames, interleaved, 0, 2, interleaved, 1, 2);
}

bool CFluidSynth::SetString(const char* name, const std::string& value)
{
    return fluid_settings_setstr(Settings(), name, value.c_str()) == FLUID_OK;
}

} // namespace platform
