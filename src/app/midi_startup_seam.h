#pragma once
// What start-up, shut-down and the guard against critical errors ask of the
// MIDI side: the timer library, the custom instrument names and the MIDI
// input devices. The playback subsystem installs its own; this default
// succeeds and does nothing.

#include <cstdint>
#include <optional>
#include <string>

namespace platform
{
class IMessageTarget;
}

class IMidiStartup
{
public:
    virtual ~IMidiStartup() = default;
    // Loads the timer library; the reason when it cannot (start-up then
    // ends with "Error during loading file: %1"), nothing when it is loaded.
    virtual std::optional<std::string> InitTimerDll() { return std::nullopt; }
    // The main frame exists: the timer library posts its playback messages
    // (0x506..0x510) to `frame` from here on.
    virtual void SetTimerMessageTarget(platform::IMessageTarget& /*frame*/) {}
    // The main frame exists: the Mini Console's controls go into their bar
    // now, before any document window, so that the bar does not change the
    // frame's layout under a window opened maximised.
    virtual void CreatePlayBar() {}
    // The program's first windows are on the screen: what start-up did not
    // wait for (the built-in synthesizer) may load now.
    virtual void StartBackgroundLoads() {}
    // Unloads it; harmless when it is not loaded.
    virtual void CloseTimerDll() {}
    // Loads the custom instrument names of the "InstrNamesFile" setting.
    virtual void LoadInstrumentNamesSetting() {}
    // The number of MIDI input devices of the system.
    virtual int CountMidiInputDevices() { return 0; }
    // Opens and starts the input devices whose bits are set.
    virtual void OpenMidiInputs(std::uint32_t /*mask*/) {}
    virtual void CloseMidiInputs() {}
};
