// Feeds arbitrary bytes to the chord library file reader. Whatever it
// accepts must write, read again and write to the same bytes, and a refused
// file must leave the list as it was.

#include "dialogs/chord_library.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    ChordLibrary library;
    GuitarChord marker{};
    marker.m_bRoot = 1;
    library.AppendChord(marker);
    if (library.LoadChordBytes({data, size}) < 0) {
        if (library.Count() != 1)
            __builtin_trap();
        return 0;
    }
    const std::string first = library.FormatChordFile();
    ChordLibrary again;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(first.data());
    if (again.LoadChordBytes({bytes, first.size()}) != library.Count() || again.FormatChordFile() != first)
        __builtin_trap();
    return 0;
}
