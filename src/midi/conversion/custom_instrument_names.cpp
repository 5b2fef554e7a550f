/*
 * Parses a text of sections and numbered keys into instrument and drum names, holds the result for
 * the whole process, and works out which span of drum keys is named. A load goes from the
 * size-limited read through the parser into one shared state, which changes only once the read has
 * succeeded. The drum key span is updated by the settings load alone, so it can stem from an
 * earlier file than the names.
 */
#include "midi/conversion/custom_instrument_names.h"

#include "platform/input_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

namespace
{

// Far above 256 names of 63 characters.
constexpr std::uint64_t kCustomFileLimit = 1U << 20;

struct CustomNameState {
    CustomInstrumentNames names;
    NamedDrumKeys drumKeys;
};

CustomNameState& state()
{
    static CustomNameState s_State;
    return s_State;
}

std::string_view trimmed(std::string_view text)
{
    // std::isspace needs the cast, since a negative char is undefined for it; the '\r' of a CRLF
    // line end counts as blank.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The name table a section header selects; null for another section.
std::array<std::string, kCustomNameCount>* sectionTable(CustomInstrumentNames& names,
                                                        std::string_view section)
{
    if (sameNoCase(section, "InstrumentNames"))
        return &names.aInstruments;
    if (sameNoCase(section, "DrumNames"))
        return &names.aDrums;
    return nullptr;
}

// The key's index 0..127; -1 for any other key.
int keyIndex(std::string_view key)
{
    int index = -1;
    // from_chars takes no leading blank or plus sign, and the end test refuses trailing text:
    // "12a" gives -1, while "007" gives 7.
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (error != std::errc() || end != key.data() + key.size() || index < 0 ||
        index >= kCustomNameCount)
        return -1;
    return index;
}

NamedDrumKeys namedDrumKeys(const CustomInstrumentNames& names)
{
    const auto named = [](const std::string& name) { return !name.empty(); };
    const auto first = std::find_if(names.aDrums.begin(), names.aDrums.end(), named);
    if (first == names.aDrums.end())
        return {};
    // With names at 35 and 81 only, rend - last is 82, so lastKey is 81 and the count 47; unnamed
    // keys in between are included.
    const auto last = std::find_if(names.aDrums.rbegin(), names.aDrums.rend(), named);
    const auto firstKey = static_cast<int>(first - names.aDrums.begin());
    const auto lastKey = static_cast<int>(names.aDrums.rend() - last) - 1;
    return {firstKey, lastKey - firstKey + 1};
}

} // namespace

CustomInstrumentNames ParseCustomNames(std::string_view text)
{
    CustomInstrumentNames names;
    std::array<bool, 2 * kCustomNameCount> seen{};
    std::array<std::string, kCustomNameCount>* table = nullptr;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = trimmed(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // An unclosed or unknown header selects no table, so the keys under it are skipped
            // until a known header comes.
            table = close == std::string_view::npos
                        ? nullptr
                        : sectionTable(names, trimmed(line.substr(1, close - 1)));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (table == nullptr || equals == std::string_view::npos)
            continue;
        const int index = keyIndex(trimmed(line.substr(0, equals)));
        if (index < 0)
            continue;
        // Drum keys use the upper half: program 35 has slot 35, drum key 35 slot 163. The flags
        // outlast a section change, so a section opened twice still keeps its first entry for a
        // key.
        const std::size_t slot =
            static_cast<std::size_t>(index) + (table == &names.aDrums ? kCustomNameCount : 0);
        if (seen[slot])
            continue;
        // Set even when the value is empty, so a later entry for the key cannot fill it in.
        seen[slot] = true;
        (*table)[static_cast<std::size_t>(index)] =
            std::string(trimmed(line.substr(equals + 1)).substr(0, kCustomNameLength));
    }
    return names;
}

const CustomInstrumentNames& CustomNames()
{
    return state().names;
}

int LoadCustomNames(const std::string& path)
{
    if (path.empty())
        return 0;
    platform::CFileBytes bytes;
    if (platform::ReadInputFile(path, kCustomFileLimit, bytes) != platform::InputFileError::None)
        return 0;
    CustomInstrumentNames names = ParseCustomNames(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    names.strPath = path;
    state().names = std::move(names);
    return 1;
}

NamedDrumKeys GetNamedDrumKeys()
{
    return state().drumKeys;
}

int LoadInstrumentNamesSetting(const std::string& path)
{
    if (LoadCustomNames(path) == 0)
        return 0;
    // A file without drum names leaves the earlier span standing, although its names have already
    // replaced the old ones.
    if (const NamedDrumKeys keys = namedDrumKeys(state().names); keys.nCount > 0)
        state().drumKeys = keys;
    return 1;
}
