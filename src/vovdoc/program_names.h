#pragma once
// The names of MIDI programs and drum keys that the template tables show.
//
// Every name comes from one place: the name source that the MIDI playback
// installs at start-up from its instrument definitions. A program or key that
// has no name there (and every one while no source is installed) is shown by
// its number counted from 1, as "- 1 -" for program 0.
//
// Instrument-name sets: 0 "GM", 1 "MT32", 2 "RolandGS", 3 "YamahaXG",
// 4 "Numeric", 5 "Custom". Drum-name sets: 6 "None", 7 "GM", 8 "RolandGS",
// 9 "YamahaXG", 10 "Numeric", 11 "Custom".

#include "platform/service_slot.h"

#include <string>

class IProgramNameSource
{
public:
    virtual ~IProgramNameSource() = default;
    // The name of `program` (0..127) in instrument-name set `nameSet`; empty
    // when the set has none.
    virtual std::string ProgramName(int nameSet, int program) const = 0;
    // The name of drum key `key` (0..127) in drum-name set `nameSet`; empty
    // when the set has none.
    virtual std::string DrumName(int nameSet, int key) const = 0;
};

// Installs the source (not owned; nullptr removes it) and returns the
// previous one.
IProgramNameSource* SetProgramNameSource(IProgramNameSource* source);
platform::CServiceSlot<IProgramNameSource*>& ProgramNameSourceSlot();

// The name as the source gives it, copied into `buffer` of `size` bytes
// (cut to fit, always terminated when size > 0); the length copied, 0 when
// there is no name.
int GetProgramName(int nameSet, int program, char* buffer, int size);
int GetDrumName(int nameSet, int key, char* buffer, int size);

// The label of a program or drum key: its name (at most 64 characters), or
// "- n -" with the number plus 1 when it has none. A drum-name set below 7 is
// taken as 7.
std::string FormatProgramName(int program, int nameSet);
std::string FormatDrumName(int key, int nameSet);
