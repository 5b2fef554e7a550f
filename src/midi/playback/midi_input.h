#pragma once
// MIDI input: the input devices the user chose are open, and every short
// message they receive is played at once through MIDI thru (midi_thru.h).
// Nothing is recorded. Start-up opens the stored devices, MIDI Devices
// reopens them, and the application closes them at exit and after a
// critical error.
//
// The devices are the installed platform::IMidiInputs (the ALSA
// sequencer's in the program, a fake in tests). Opening and closing run on
// the UI thread; the callback runs on the devices' own threads and reads
// only MIDI thru's snapshot and the application flags (one atomic word).

#include "platform/midi_input.h"

#include <cstdint>

// The devices that OpenMidiInputs opens (not owned; nullptr: none) and the
// previous ones. Installed on the UI thread while no input is open.
platform::IMidiInputs* SetMidiInputs(platform::IMidiInputs* inputs);
// The number of input devices of the installed ones; 0 without.
int CountMidiInputs();

// Opens and starts devices 0..15 whose bits `mask` sets; nothing when the
// mask is the one open. Open inputs are closed first. A device that does
// not open is told (string 63006 when another program holds it, else the
// device's words) and loses its bit.
void OpenMidiInputs(std::uint32_t mask);
// Stops and closes every open device; a device that fails either is told
// and stays in the mask.
void CloseMidiInputs();
// The open-input mask.
std::uint32_t GetOpenMidiInputs();

// The devices' callback: short messages go to OnMidiInData, the rest is
// ignored. Any thread.
void MidiInCallback(int device, platform::MidiInMessage message, void* instance,
                    std::uint32_t param1, std::uint32_t param2);
// One short message: active sensing (0xFE) is dropped; with MIDI thru on,
// the message goes through MidiThru. Any thread.
void OnMidiInData(platform::MidiInMessage message, std::uint32_t data, std::uint32_t time);
// Bit 0x400 of the application flags. Any thread.
bool IsMidiThruOn();
