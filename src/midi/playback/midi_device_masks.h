#pragma once
// The MIDI devices the user enabled: bit i of the input mask is input device
// i, bit n of the output mask is output port n (port 0 the mapper). The
// profile keeps them as "InpDevs" and "OutDevs" of section "Midi Devs"
// (default 1 each); the process keeps their low bytes, which limit the port
// scans of solo, remapping and the score's port volumes to ports 0..7.

#include <cstdint>

struct MidiDeviceMasks {
    std::uint32_t dwInputs = 1;
    std::uint32_t dwOutputs = 1;
};

// The stored masks, the defaults for a missing value.
MidiDeviceMasks ReadMidiDeviceMasks();
// Stores both; false when the settings file could not be written.
bool WriteMidiDeviceMasks(const MidiDeviceMasks& masks);

// The output mask a player starts with from the stored one: the mapper plays
// alone, so a stored 0 or any mask that holds the mapper (bit 0) gives 1.
std::uint32_t PlayerOutputMask(std::uint32_t stored);

// The process-wide copies: the low bytes of the masks last read or chosen.
std::uint8_t GetInputMaskByte();
std::uint8_t GetOutputMaskByte();
void SetMaskBytes(const MidiDeviceMasks& masks);
