#include "platform/fluid_library.h"

#include "platform/shared_library.h"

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

void quietLog(const FluidEntries& fluid)
{
    fluid.setLogFunction(FLUID_PANIC, keepError, nullptr);
    fluid.setLogFunction(FLUID_ERR, keepError, nullptr);
    fluid.setLogFunction(FLUID_WARN, dropMessage, nullptr);
    fluid.setLogFunction(FLUID_INFO, dropMessage, nullptr);
    fluid.setLogFunction(FLUID_DBG, dropMessage, nullptr);
}

} // namespace

bool FindFluidEntries(const CSharedLibrary& library, const char* sharedName,
                      FluidEntries& entries, std::string& error)
{
    const std::string name = "the FluidSynth library (" + std::string(sharedName) + ")";
    if (!library.Loaded()) {
        error = name + " cannot be loaded: " + library.Error();
        return false;
    }
    const char* missing = nullptr;
    const auto need = [&](const char* symbol, auto& function) {
        if (missing == nullptr && !library.Find(symbol, function))
            missing = symbol;
    };
    need("fluid_set_log_function", entries.setLogFunction);
    need("new_fluid_settings", entries.newSettings);
    need("delete_fluid_settings", entries.deleteSettings);
    need("fluid_settings_setnum", entries.settingsSetNum);
    need("fluid_settings_setint", entries.settingsSetInt);
    need("fluid_settings_setstr", entries.settingsSetStr);
    need("new_fluid_synth", entries.newSynth);
    need("delete_fluid_synth", entries.deleteSynth);
    need("fluid_synth_sfload", entries.sfLoad);
    need("fluid_synth_noteon", entries.noteOn);
    need("fluid_synth_noteoff", entries.noteOff);
    need("fluid_synth_key_pressure", entries.keyPressure);
    need("fluid_synth_cc", entries.controlChange);
    need("fluid_synth_program_change", entries.programChange);
    need("fluid_synth_channel_pressure", entries.channelPressure);
    need("fluid_synth_pitch_bend", entries.pitchBend);
    need("fluid_synth_all_notes_off", entries.allNotesOff);
    need("fluid_synth_write_s16", entries.writeS16);
    need("fluid_synth_process", entries.process);
    need("new_fluid_audio_driver", entries.newAudioDriver);
    need("new_fluid_audio_driver2", entries.newAudioDriver2);
    need("delete_fluid_audio_driver", entries.deleteAudioDriver);
    if (missing != nullptr) {
        error = name + " has no entry point " + missing;
        entries = FluidEntries{};
        return false;
    }
    return true;
}

const FluidEntries* FluidLibrary(std::string* error)
{
    struct Opened {
        FluidEntries entries;
        std::string strError;
        bool bOpen = false;
    };
    static const Opened opened = [] {
        // Never closed: the synthesizer and its audio thread may still run
        // while the process ends.
        static const auto* const library = new CSharedLibrary(ORVANTA_FLUIDSYNTH_SONAME);
        Opened result;
        result.bOpen = FindFluidEntries(*library, ORVANTA_FLUIDSYNTH_SONAME, result.entries,
                                        result.strError);
        if (result.bOpen)
            quietLog(result.entries);
        return result;
    }();
    if (!opened.bOpen && error != nullptr)
        *error = opened.strError;
    return opened.bOpen ? &opened.entries : nullptr;
}

std::string LastFluidSynthError()
{
    const std::lock_guard lock(logMutex());
    return lastError();
}

} // namespace platform
