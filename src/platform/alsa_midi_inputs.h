#pragma once
// The ALSA sequencer's input ports as the system's MIDI input devices,
// through RtMidi. Each open device is one RtMidi input whose thread delivers
// the messages; a machine without a sequencer has no devices.

#include "platform/midi_input.h"

#include <array>
#include <memory>

namespace platform
{

inline constexpr int kMaxMidiInputs = 16;

class CAlsaMidiInputs : public IMidiInputs
{
public:
    CAlsaMidiInputs();
    ~CAlsaMidiInputs() override;

    std::vector<std::string> List() override;
    MidiInResult Open(int device, MidiInCallback callback, void* instance) override;
    MidiInResult Start(int device) override;
    MidiInResult Stop(int device) override;
    MidiInResult Close(int device) override;

    struct Device;

private:
    std::array<std::unique_ptr<Device>, kMaxMidiInputs> m_aDevices;
};

} // namespace platform
