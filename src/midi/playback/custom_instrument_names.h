#pragma once
// The user's own names of the 128 programs and 128 drum keys (the "Custom"
// name sets), loaded at start-up from the custom instrument file the
// "InstrNamesFile" setting names. The file is a text file of two sections,
// "InstrumentNames" and "DrumNames", whose keys "0".."127" hold the names.
// Names are single-byte Windows-1252 texts, as the file holds them; the file
// has no escapes, so a name is written and read back byte for byte.
//
// UI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kCustomNameCount = 128;
// A name holds at most this many characters.
inline constexpr std::size_t kCustomNameLength = 63;
// The largest names file read: far above 256 names of 63 characters.
inline constexpr std::uint64_t kCustomNamesFileLimit = std::uint64_t{1} << 20;

struct CustomInstrumentNames {
    std::array<std::string, kCustomNameCount> aInstruments;
    std::array<std::string, kCustomNameCount> aDrums;
    // The file the names came from.
    std::string strPath;
};

// The names of the file's text: each section's keys "0".."127" (any case of
// the section name, the first of a repeated key), blanks cut at both ends
// and each name cut to 63 characters (and of the blanks the cut left at its
// end); a missing key gives an empty name.
// Nothing when the text has neither section: it is not a names file.
std::optional<CustomInstrumentNames> ParseCustomNames(std::string_view text);

// The text of a names file: both sections with all 128 keys each (empty
// names too), lines ended by CR LF; each name as the reader keeps it (one
// line, cut and without blanks at its ends), so it reads back unchanged.
std::string FormatCustomNames(const std::array<std::string, kCustomNameCount>& instruments,
                              const std::array<std::string, kCustomNameCount>& drums);

// The process's custom names.
const CustomInstrumentNames& CustomNames();

// Reads the file into the process's custom names. 1 when it was read; 0
// when it could not be (a missing, unreadable or oversized file, a file with
// neither section, or no file named), which keeps the names there were.
int LoadCustomNames(const std::string& path);

// Sets custom name `index` (0..127; others are ignored) as the reader of
// the file would keep it: its first line, cut to 63 characters, without
// blanks at its ends.
void SetCustomInstrumentName(int index, std::string_view text);
void SetCustomDrumName(int index, std::string_view text);

// Writes the names of instrument set `instrumentSet` and drum set `drumSet`
// (instrument_names.h) as a names file at `path`, written beside it and
// renamed into place. 1 when written, and the path becomes the custom
// file's; 0 when it could not be, which leaves any old file whole.
int SaveCustomNames(int instrumentSet, int drumSet, const std::string& path);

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
// they name. A named file that cannot be loaded shows "Cannot load
// instrument names from file:". The result of LoadCustomNames.
int LoadInstrumentNamesSetting(const std::string& path);
