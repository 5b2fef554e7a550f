#pragma once
// The output device table: one row per output port (0..31; port 0 the
// mapper, ports 1.. the system's devices), with the port's name, its left and
// right volumes as the console sets them, and its instrument definitions
// (banks): which name set names its programs and its drum notes, and which
// channels play drums. Every channel key's settings entry names one
// definition of its port; definition 0 is the port's default. The table is
// one for the process; rows beyond the ports present keep their defaults.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MidiInstrumentDefinition {
    std::int32_t nInstrumentSet = 0; // 0..5: General Midi, MT32, GS, XG, numeric, custom
    std::int32_t nDrumSet = 7;       // 6..11: none, General Midi drums, ...
    std::uint16_t wDrumChannels = 0x0200; // bit c: channel c plays drums
    bool operator==(const MidiInstrumentDefinition&) const = default;
};

struct MidiOutputRow {
    static constexpr std::uint8_t kDefaultVolume = 80;

    std::string strName;
    std::uint8_t bLeftVolume = kDefaultVolume;
    std::uint8_t bRightVolume = kDefaultVolume;
    // The device has a volume of its own for each side (commands 0x83 and
    // 0x84), so the console lets a side be chosen.
    bool bSideVolumes = false;
    // Never empty: element 0 is the default definition.
    std::vector<MidiInstrumentDefinition> aDefinitions{MidiInstrumentDefinition{}};
    bool operator==(const MidiOutputRow&) const = default;
};

inline constexpr int kMidiOutputPorts = 32;

struct MidiOutputTable {
    std::array<MidiOutputRow, kMidiOutputPorts> aRows;
    // Ports present: the mapper and the system's devices, at most 32.
    int nCount = 1;
    bool operator==(const MidiOutputTable&) const = default;
};

// The process's table.
MidiOutputTable& GetOutputDeviceTable();
