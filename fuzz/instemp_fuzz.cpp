// Feeds arbitrary text to the instrument-template reader. Whatever it
// accepts must format, read again and format to the same text.

#include "dialogs/instemp_file.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    InstrumentTemplateTable table{};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ParseInstrumentTemplateText(table, text))
        return 0;
    const std::string first = FormatInstrumentTemplateText(table);
    InstrumentTemplateTable again{};
    if (!ParseInstrumentTemplateText(again, first) || FormatInstrumentTemplateText(again) != first)
        __builtin_trap();
    return 0;
}
