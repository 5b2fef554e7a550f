/*
 * Fills the port array in one call, the synthesizer first and the listed ALSA outputs after it.
 * Whether a report is passed decides if the synthesizer loads before the call returns or reaches
 * its port later through a future.
 */
#include "platform/sound_ports.h"

#include "platform/alsa_midi_ports.h"
#include "platform/synth_output.h"

#include <algorithm>

namespace platform
{

void QuietSoundLibraryLogs()
{
    // FluidSynth's log is quietened as its library opens.
    QuietAlsaLog();
}

TimerOutputPorts MakeSoundPorts(const std::string& soundFont, SoundPortsReport* report)
{
    QuietSoundLibraryLogs();
    TimerOutputPorts ports;

    SynthOutputSetup synth;
    if (report != nullptr) {
        const auto started = std::chrono::steady_clock::now();
        synth.pSynth = CFluidSynth::Load(soundFont, synth.strLoadError);
        report->tSynthLoad = std::chrono::steady_clock::now() - started;
        // The error text is copied now because synth is moved into the port below.
        report->strSynthError = synth.strLoadError;
    } else {
        synth.fLoading = LoadSynthInBackground(soundFont);
    }
    ports[0] = std::make_unique<CSynthOutput>(std::move(synth));

    const std::vector<std::string> names = ListAlsaMidiOutputs();
    // Slot 0 is taken, so names past the first kTimerPorts - 1 get no port.
    const std::size_t count = std::min<std::size_t>(names.size(), kTimerPorts - 1);
    for (std::size_t i = 0; i < count; ++i)
        ports[i + 1] = std::make_unique<CAlsaMidiOutput>(names[i]);
    if (report != nullptr)
        report->nAlsaPorts = static_cast<int>(count);
    return ports;
}

} // namespace platform
