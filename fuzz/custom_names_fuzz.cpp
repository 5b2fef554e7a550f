// Feeds arbitrary text to the custom instrument names reader (".CIF"), from
// memory and through a file as the program opens one. Whatever it accepts
// must format, read again and format to the same text, every name within
// its 63 characters.

#include "fuzz_support.h"
#include "midi/playback/custom_instrument_names.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<CustomInstrumentNames> names = ParseCustomNames(text);
    const CMemoryInput input(data, size);
    // Through the file the text reads the same, within the reader's limit.
    if (!input.Path().empty() && size <= kCustomNamesFileLimit &&
        LoadCustomNames(input.Path()) != (names.has_value() ? 1 : 0))
        __builtin_trap();
    if (!names)
        return 0;
    for (const auto* table : {&names->aInstruments, &names->aDrums})
        for (const std::string& name : *table)
            if (name.size() > kCustomNameLength)
                __builtin_trap();
    const std::string first = FormatCustomNames(names->aInstruments, names->aDrums);
    const std::optional<CustomInstrumentNames> again = ParseCustomNames(first);
    if (!again || again->aInstruments != names->aInstruments || again->aDrums != names->aDrums ||
        FormatCustomNames(again->aInstruments, again->aDrums) != first)
        __builtin_trap();
    return 0;
}
