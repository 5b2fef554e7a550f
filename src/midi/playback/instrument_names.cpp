/*
 * Finds the name of a program or drum key in three steps: the user's custom name if the set is a
 * custom one, then a string-table text if the set's range covers the number, then a fallback. The
 * table kSets holds the ranges and the drum fallback for each set. The buffer functions do the
 * work, and the string versions call them through one template.
 */
#include "midi/playback/instrument_names.h"

#include "midi/playback/custom_instrument_names.h"
#include "platform/string_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace
{

constexpr int kSetNameBase = 20756;
constexpr int kGeneralMidiBase = 22001;
constexpr int kMt32Base = 22129;
constexpr int kDrumBase = 22301;
constexpr int kFirstDrumKey = 35;
constexpr int kDrumKeyCount = 47;

// A run of names in the string table: texts base .. base + count - 1 name
// the programs or keys first .. first + count - 1.
struct NameRange {
    // The defaults make an empty range, which rangeText rejects for every number; kNone relies on
    // this.
    int nBase = 0;
    int nFirst = 0;
    int nCount = 0;
};

struct NameSet {
    NameRange instruments;
    NameRange drums;
    // What a drum key without a name shows: nothing, or its number.
    bool bEmptyDrumFallback = true;
};

constexpr NameRange kGeneralMidi{kGeneralMidiBase, 0, 128};
constexpr NameRange kMt32{kMt32Base, 0, 128};
// Covers keys 35 to 81, texts 22301 to 22347; key 38 reads text 22304.
constexpr NameRange kDrums{kDrumBase, kFirstDrumKey, kDrumKeyCount};
constexpr NameRange kNone{};

// The position in this table is the set number, which LoadSetName also adds to its base, so the
// order must not change.
constexpr std::array<NameSet, kNameSetCount> kSets{{
    {kGeneralMidi, kNone, true}, // 0 General Midi
    {kMt32, kNone, true},        // 1 MT32
    {kGeneralMidi, kNone, true}, // 2 Roland GS
    {kGeneralMidi, kNone, true}, // 3 Yamaha XG
    {kNone, kNone, true},        // 4 Numeric
    {kNone, kNone, true},        // 5 Custom: the custom instrument names
    {kGeneralMidi, kNone, true}, // 6 No Drums
    {kGeneralMidi, kDrums, true}, // 7 General Midi Drums
    {kGeneralMidi, kDrums, true}, // 8 Roland GS Drums
    {kGeneralMidi, kDrums, true}, // 9 Yamaha XG Drums
    {kGeneralMidi, kNone, false}, // 10 Numeric
    {kNone, kNone, true},         // 11 Custom: the custom drum names
}};

int copyText(std::string_view text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // One byte is kept for the terminator, so a buffer of size 1 receives only an empty text and
    // the result is 0.
    const int length = std::min(static_cast<int>(text.size()), size - 1);
    if (length > 0)
        std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

int copyNumber(unsigned number, char* buffer, int size)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    // to_chars writes no terminator, so the length comes from the end pointer; 16 bytes are ample
    // for a 32-bit number.
    return copyText(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)),
                    buffer, size);
}

// The text of `n` in `range`; null when the range does not name it.
bool rangeText(const NameRange& range, int n, std::string_view& text)
{
    if (range.nCount == 0 || n < range.nFirst || n >= range.nFirst + range.nCount)
        return false;
    text = platform::LoadString(range.nBase + n - range.nFirst);
    return true;
}

const NameSet* setOf(int set)
{
    return set >= 0 && set < kNameSetCount ? &kSets[static_cast<std::size_t>(set)] : nullptr;
}

bool customIndex(int n)
{
    return n >= 0 && n < kCustomNameCount;
}

// Takes the loader as a template argument so that programs and keys share one buffer. A
// string-table text longer than kCustomNameLength is cut here.
template <int (*Load)(int, char*, int, int)> std::string asString(int n, int set)
{
    char name[kCustomNameLength + 1];
    const int length = Load(n, name, sizeof name, set);
    return std::string(name, static_cast<std::size_t>(length));
}

} // namespace

std::string LoadSetName(int set)
{
    if (setOf(set) == nullptr)
        return {};
    return std::string(platform::LoadString(kSetNameBase + set));
}

int LoadInstrumentName(int program, char* buffer, int size, int set)
{
    if (set == kCustomInstrumentSet && customIndex(program))
        return copyText(CustomNames().aInstruments[static_cast<std::size_t>(program)], buffer,
                        size);
    std::string_view text;
    if (const NameSet* names = setOf(set); names != nullptr && rangeText(names->instruments, program, text))
        return copyText(text, buffer, size);
    // Reached by the Numeric set, by an unknown set and by a program outside the set's range;
    // program 0 shows as "1".
    return copyNumber(static_cast<unsigned>(program + 1), buffer, size);
}

int LoadDrumName(int key, char* buffer, int size, int set)
{
    if (set == kCustomDrumSet && customIndex(key))
        return copyText(CustomNames().aDrums[static_cast<std::size_t>(key)], buffer, size);
    const NameSet* names = setOf(set);
    std::string_view text;
    if (names != nullptr && rangeText(names->drums, key, text))
        return copyText(text, buffer, size);
    // An unknown set gives an empty drum name, unlike an instrument name, which falls back to a
    // number. A custom drum key out of range also ends here, as set 11 has no range.
    if (names == nullptr || names->bEmptyDrumFallback)
        return copyText({}, buffer, size);
    return copyNumber(static_cast<unsigned>(key + 1), buffer, size);
}

std::string InstrumentName(int program, int set)
{
    return asString<&LoadInstrumentName>(program, set);
}

std::string DrumName(int key, int set)
{
    return asString<&LoadDrumName>(key, set);
}
