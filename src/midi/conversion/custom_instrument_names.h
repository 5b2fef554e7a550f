#pragma once
// The user's own names of the 128 programs and 128 drum keys (the "Custom"
// name sets), loaded at start-up from the custom instrument file the
// "InstrNamesFile" setting names. The file is a text file of two sections,
// "InstrumentNames" and "DrumNames", whose keys "0".."127" hold the names.
//
// UI thread only.

#include <array>
#include <string>
#include <string_view>

inline constexpr int kCustomNameCount = 128;
// A name holds at most this many characters.
inline constexpr std::size_t kCustomNameLength = 63;

struct CustomInstrumentNames {
    std::array<std::string, kCustomNameCount> aInstruments;
    std::array<std::string, kCustomNameCount> aDrums;
    // The file the names came from.
    std::string strPath;
};

// The names of the file's text: each section's keys "0".."127" (any case of
// the section name, the first of a repeated key), blanks cut at both ends
// and each name cut to 63 characters; a missing key gives an empty name.
CustomInstrumentNames ParseCustomNames(std::string_view text);

// The process's custom names.
const CustomInstrumentNames& CustomNames();

// Reads the file into the process's custom names. 1 when it was read; 0
// when it could not be (a missing, unreadable or oversized file, or no
// file named), which keeps the names there were.
int LoadCustomNames(const std::string& path);

// The drum keys the custom names cover: the first key with a name and the
// number of keys from it to the last named one, as the last names that
// named a drum key gave them; {0, 0} until then.
struct NamedDrumKeys {
    int nFirst = 0;
    int nCount = 0;
    bool operator==(const NamedDrumKeys&) const = default;
};
NamedDrumKeys GetNamedDrumKeys();

// Start-up: loads the custom names of `path` (the "InstrNamesFile"
// setting) and, when they loaded and name a drum key, records the drum keys
// they name. The result of LoadCustomNames.
int LoadInstrumentNamesSetting(const std::string& path);
