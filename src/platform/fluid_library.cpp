/*
 * Opens the FluidSynth shared library once, gathers its functions in a table of pointers and
 * redirects its log. The opening happens inside a static initializer, so the first call pays for
 * it and later calls get the same outcome, failure included. Error messages arrive through a
 * callback that stores the latest one under a mutex, and readers take the same mutex.
 */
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

// Copies the text, so nothing depends on how long FluidSynth keeps the message. A later success
// does not clear it; the text stays until the next error or panic replaces it.
void keepError(int /*level*/, const char* message, void* /*data*/)
{
    const std::lock_guard lock(logMutex());
    lastError() = message != nullptr ? message : "";
}

// Installed for warnings and lower levels, so that they neither print nor overwrite the kept
// error.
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
    CEntryLookup lookup(library, "the FluidSynth library (" + std::string(sharedName) + ")");
    lookup.Need("fluid_set_log_function", entries.setLogFunction);
    lookup.Need("new_fluid_settings", entries.newSettings);
    lookup.Need("delete_fluid_settings", entries.deleteSettings);
    lookup.Need("fluid_settings_setnum", entries.settingsSetNum);
    lookup.Need("fluid_settings_setint", entries.settingsSetInt);
    lookup.Need("fluid_settings_setstr", entries.settingsSetStr);
    lookup.Need("new_fluid_synth", entries.newSynth);
    lookup.Need("delete_fluid_synth", entries.deleteSynth);
    lookup.Need("fluid_synth_sfload", entries.sfLoad);
    lookup.Need("fluid_synth_noteon", entries.noteOn);
    lookup.Need("fluid_synth_noteoff", entries.noteOff);
    lookup.Need("fluid_synth_key_pressure", entries.keyPressure);
    lookup.Need("fluid_synth_cc", entries.controlChange);
    lookup.Need("fluid_synth_program_change", entries.programChange);
    lookup.Need("fluid_synth_channel_pressure", entries.channelPressure);
    lookup.Need("fluid_synth_pitch_bend", entries.pitchBend);
    lookup.Need("fluid_synth_all_notes_off", entries.allNotesOff);
    lookup.Need("fluid_synth_write_s16", entries.writeS16);
    lookup.Need("fluid_synth_process", entries.process);
    lookup.Need("fluid_synth_get_active_voice_count", entries.activeVoiceCount);
    lookup.Need("new_fluid_audio_driver", entries.newAudioDriver);
    lookup.Need("new_fluid_audio_driver2", entries.newAudioDriver2);
    lookup.Need("delete_fluid_audio_driver", entries.deleteAudioDriver);
    // The lookups are judged together here. On failure the table is emptied, so that a caller
    // never holds a partly filled one.
    if (!lookup.Complete(error)) {
        entries = FluidEntries{};
        return false;
    }
    return true;
}

const FluidEntries* FluidLibrary(std::string* error)
{
    // The language runs this initializer once even if several threads arrive together; the others
    // wait for it. A failed opening is kept too and not tried again.
    static const OpenedEntries<FluidEntries> opened = [] {
        // Never closed: the synthesizer and its audio thread may still run
        // while the process ends.
        static const auto* const library = new CSharedLibrary(ORVANTA_FLUIDSYNTH_SONAME);
        OpenedEntries<FluidEntries> result;
        result.bOpen = FindFluidEntries(*library, ORVANTA_FLUIDSYNTH_SONAME, result.entries,
                                        result.strError);
        // The handlers go in before any caller of this function receives the table, so settings
        // and synthesizers made through it already log quietly.
        if (result.bOpen)
            quietLog(result.entries);
        return result;
    }();
    return opened.Get(error);
}

std::string LastFluidSynthError()
{
    // The returned copy is made before the lock is released, so a message logged meanwhile cannot
    // change it halfway.
    const std::lock_guard lock(logMutex());
    return lastError();
}

} // namespace platform
