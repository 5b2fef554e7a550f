/*
 * Reads, holds and writes the user's own instrument and drum names. The text of a names file is
 * parsed into a fresh set of names, which replaces the process-wide set once the text is accepted;
 * the setters change single names in memory, and saving writes a chosen pair of name sets to disk.
 * Parser, setters and formatter put names through the same cut, so memory and file agree. The
 * recorded range of named drum keys is separate state, which the start-up load alone changes.
 */
#include "midi/playback/custom_instrument_names.h"

#include "midi/playback/instrument_names.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/replacement_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

namespace
{

constexpr int IDS_CANNOT_LOAD_NAMES = 49110;
constexpr std::string_view kInstrumentSection = "InstrumentNames";
constexpr std::string_view kDrumSection = "DrumNames";

struct CustomNameState {
    CustomInstrumentNames names;
    NamedDrumKeys drumKeys;
};

CustomNameState& state()
{
    // Built at the first call, so callers that run during static initialisation find it ready.
    static CustomNameState s_State;
    return s_State;
}

std::string_view trimmed(std::string_view text)
{
    // The cast is needed: isspace is undefined for negative values, and Windows-1252 bytes from
    // 0x80 up are negative where char is signed. A carriage return counts as blank, so lines ended
    // by CR LF lose their CR here.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A name as the file keeps it: one line of at most 63 characters without
// blanks at either end, which the reader cuts. A name cut to its length can
// end in a blank; cut again, it is written as it reads back, byte for byte.
std::string customName(std::string_view text)
{
    text = text.substr(0, text.find('\n'));
    return std::string(trimmed(trimmed(text).substr(0, kCustomNameLength)));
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
    // The result points into `names`, so it holds only as long as that object stays where it is.
    if (sameNoCase(section, kInstrumentSection))
        return &names.aInstruments;
    if (sameNoCase(section, kDrumSection))
        return &names.aDrums;
    return nullptr;
}

// The key's index 0..127; -1 for any other key.
int keyIndex(std::string_view key)
{
    // The whole key must be digits that from_chars consumes: "12" gives 12 and "007" gives 7,
    // while "12a", "128" and an empty key give -1.
    int index = -1;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (error != std::errc() || end != key.data() + key.size() || index < 0 ||
        index >= kCustomNameCount)
        return -1;
    return index;
}

// The range runs from the first named key to the last, unnamed keys between them included. With
// names at keys 35 and 81, the reverse search stops at 81, rend() - last is 82, so lastKey is 81
// and the count is 81 - 35 + 1 = 47.
NamedDrumKeys namedDrumKeys(const CustomInstrumentNames& names)
{
    const auto named = [](const std::string& name) { return !name.empty(); };
    const auto first = std::find_if(names.aDrums.begin(), names.aDrums.end(), named);
    if (first == names.aDrums.end())
        return {};
    const auto last = std::find_if(names.aDrums.rbegin(), names.aDrums.rend(), named);
    const auto firstKey = static_cast<int>(first - names.aDrums.begin());
    const auto lastKey = static_cast<int>(names.aDrums.rend() - last) - 1;
    return {firstKey, lastKey - firstKey + 1};
}

} // namespace

std::optional<CustomInstrumentNames> ParseCustomNames(std::string_view text)
{
    CustomInstrumentNames names;
    bool namesFile = false;
    // One flag per key of both tables: instruments use slots 0..127 and drums 128..255, so drum
    // key 5 has slot 133 and does not clash with instrument key 5.
    std::array<bool, 2 * kCustomNameCount> seen{};
    std::array<std::string, kCustomNameCount>* table = nullptr;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = trimmed(text.substr(0, newline));
        // The last line may lack a newline; the rest of the text is then consumed, which ends the
        // loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // For "[DrumNames]" the bracket is at 10, so the 9 characters after the opening one
            // are the name. A header without a closing bracket, or of an unknown section, clears
            // the table, and the lines below it are skipped until a known header comes.
            const std::size_t close = line.find(']');
            table = close == std::string_view::npos
                        ? nullptr
                        : sectionTable(names, trimmed(line.substr(1, close - 1)));
            // A known header is enough to make this a names file, even with no keys under it; a
            // later unknown section does not undo that.
            namesFile = namesFile || table != nullptr;
            continue;
        }
        // The split is at the first equals sign, so a name may itself contain one.
        const std::size_t equals = line.find('=');
        if (table == nullptr || equals == std::string_view::npos)
            continue;
        const int index = keyIndex(trimmed(line.substr(0, equals)));
        if (index < 0)
            continue;
        const std::size_t slot =
            static_cast<std::size_t>(index) + (table == &names.aDrums ? kCustomNameCount : 0);
        // The flag, not the stored text, decides: a first entry with an empty name still blocks a
        // later entry for the same key.
        if (seen[slot])
            continue;
        seen[slot] = true;
        (*table)[static_cast<std::size_t>(index)] = customName(line.substr(equals + 1));
    }
    if (!namesFile)
        return std::nullopt;
    return names;
}

std::string FormatCustomNames(const std::array<std::string, kCustomNameCount>& instruments,
                              const std::array<std::string, kCustomNameCount>& drums)
{
    std::string text;
    const auto section = [&text](std::string_view name,
                                 const std::array<std::string, kCustomNameCount>& table) {
        text.append("[").append(name).append("]\r\n");
        for (int i = 0; i < kCustomNameCount; ++i)
            text.append(std::to_string(i))
                .append("=")
                .append(customName(table[static_cast<std::size_t>(i)]))
                .append("\r\n");
    };
    section(kInstrumentSection, instruments);
    section(kDrumSection, drums);
    return text;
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
    if (platform::ReadInputFile(path, kCustomNamesFileLimit, bytes) !=
        platform::InputFileError::None)
        return 0;
    // The view borrows `bytes`, but the parser copies each name into its own string, so the result
    // outlives the buffer.
    std::optional<CustomInstrumentNames> names = ParseCustomNames(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!names)
        return 0;
    // The path is set before the move, because the whole structure is replaced and the names and
    // their source must change together. The earlier returns leave both untouched.
    names->strPath = path;
    state().names = std::move(*names);
    return 1;
}

void SetCustomInstrumentName(int index, std::string_view text)
{
    if (index >= 0 && index < kCustomNameCount)
        state().names.aInstruments[static_cast<std::size_t>(index)] = customName(text);
}

void SetCustomDrumName(int index, std::string_view text)
{
    if (index >= 0 && index < kCustomNameCount)
        state().names.aDrums[static_cast<std::size_t>(index)] = customName(text);
}

int SaveCustomNames(int instrumentSet, int drumSet, const std::string& path)
{
    if (path.empty())
        return 0;
    std::array<std::string, kCustomNameCount> instruments;
    std::array<std::string, kCustomNameCount> drums;
    for (int i = 0; i < kCustomNameCount; ++i) {
        instruments[static_cast<std::size_t>(i)] = InstrumentName(i, instrumentSet);
        drums[static_cast<std::size_t>(i)] = DrumName(i, drumSet);
    }
    std::string error;
    if (!platform::ReplaceFileContents(path, FormatCustomNames(instruments, drums), &error))
        return 0;
    // The saved names are not copied into the custom names in memory, even when other sets were
    // written; only the path follows the file.
    state().names.strPath = path;
    return 1;
}

NamedDrumKeys GetNamedDrumKeys()
{
    return state().drumKeys;
}

int LoadInstrumentNamesSetting(const std::string& path)
{
    if (LoadCustomNames(path) == 0) {
        // An empty path means no names file is set, so it fails without a message.
        if (!path.empty()) {
            platform::Message message;
            message.textId = IDS_CANNOT_LOAD_NAMES;
            message.icon = platform::MsgIcon::Error;
            message.args = {path};
            platform::ShowMessage(message);
        }
        return 0;
    }
    // Names that cover no drum key leave the earlier range in place instead of resetting it to
    // zero.
    if (const NamedDrumKeys keys = namedDrumKeys(state().names); keys.nCount > 0)
        state().drumKeys = keys;
    return 1;
}
