#pragma once
// The output ports the program's timer library plays through: port 0 the
// built-in synthesizer (its sound font loaded once, from here), ports 1..31 the
// ALSA sequencer's outputs. Start-up makes them when it loads the library.

#include "platform/fluid_synth.h"
#include "platform/timer_outputs.h"

#include <chrono>
#include <string>

namespace platform
{

struct SoundPortsReport {
    // How long the synthesizer and its sound font took to load.
    std::chrono::nanoseconds tSynthLoad{};
    // Why the synthesizer did not load; empty when it did.
    std::string strSynthError;
    // The sequencer's ports that became ports 1 and up.
    int nAlsaPorts = 0;
};

// Keeps ALSA's log lines off standard error (a machine without sound would
// print several at every start); FluidSynth's are kept off as its library
// opens.
void QuietSoundLibraryLogs();

// Also quiets the sound libraries' logs. The sound font loads in the
// background unless a report asks how its load went.
TimerOutputPorts MakeSoundPorts(const std::string& soundFont = kDefaultSoundFont,
                                SoundPortsReport* report = nullptr);

} // namespace platform
