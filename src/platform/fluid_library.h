#pragma once
// FluidSynth's library, opened by its shared name the first time a
// synthesizer is made rather than linked: it needs some sixty libraries of
// its own, whose loading took a large part of every start, while most
// sessions never play. Its log is quietened as it loads (a missing audio
// device would print several lines at every start): the last error is kept
// as the reason that a failure's message shows.

#include <fluidsynth.h>

#include <string>

namespace platform
{

class CSharedLibrary;

// The entry points the program calls.
struct FluidEntries {
    decltype(&fluid_set_log_function) setLogFunction = nullptr;
    decltype(&new_fluid_settings) newSettings = nullptr;
    decltype(&delete_fluid_settings) deleteSettings = nullptr;
    decltype(&fluid_settings_setnum) settingsSetNum = nullptr;
    decltype(&fluid_settings_setint) settingsSetInt = nullptr;
    decltype(&fluid_settings_setstr) settingsSetStr = nullptr;
    decltype(&new_fluid_synth) newSynth = nullptr;
    decltype(&delete_fluid_synth) deleteSynth = nullptr;
    decltype(&fluid_synth_sfload) sfLoad = nullptr;
    decltype(&fluid_synth_noteon) noteOn = nullptr;
    decltype(&fluid_synth_noteoff) noteOff = nullptr;
    decltype(&fluid_synth_key_pressure) keyPressure = nullptr;
    decltype(&fluid_synth_cc) controlChange = nullptr;
    decltype(&fluid_synth_program_change) programChange = nullptr;
    decltype(&fluid_synth_channel_pressure) channelPressure = nullptr;
    decltype(&fluid_synth_pitch_bend) pitchBend = nullptr;
    decltype(&fluid_synth_all_notes_off) allNotesOff = nullptr;
    decltype(&fluid_synth_write_s16) writeS16 = nullptr;
    decltype(&fluid_synth_process) process = nullptr;
    decltype(&fluid_synth_get_active_voice_count) activeVoiceCount = nullptr;
    decltype(&new_fluid_audio_driver) newAudioDriver = nullptr;
    decltype(&new_fluid_audio_driver2) newAudioDriver2 = nullptr;
    decltype(&delete_fluid_audio_driver) deleteAudioDriver = nullptr;
};

// The installed library's entries, opened (and its log quietened) on the
// first call and kept for the rest of the process; null when it cannot be
// opened, with the reason in `error` when given.
const FluidEntries* FluidLibrary(std::string* error = nullptr);

// Fills `entries` from `library`, opened by `sharedName`; false, with a
// message naming the library and the reason (the loader's, or the entry
// point it lacks), when it cannot be used.
bool FindFluidEntries(const CSharedLibrary& library, const char* sharedName,
                      FluidEntries& entries, std::string& error);

// The last error FluidSynth reported; empty when none.
std::string LastFluidSynthError();

} // namespace platform
