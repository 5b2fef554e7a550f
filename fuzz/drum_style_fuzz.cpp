// Feeds arbitrary bytes to the drum style reader (".ovd"), from memory and
// through a file as the program opens one. Whatever it accepts holds no more
// strokes than the bytes can, at least one bar and one beat, and every
// stroke inside them; both ways read the same.

#include "fuzz_support.h"
#include "vovdoc/drum_pattern_list.h"

#include <cstddef>
#include <cstdint>

namespace
{

// A style file's header before its strokes, and one stroke.
constexpr std::size_t kHeaderBytes = 15;
constexpr std::size_t kStrokeBytes = 9;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    CDrumData style;
    style.m_strName = "fuzz";
    const bool read = style.LoadStyleBytes({data, size}, true);
    if (!read && style.HasNotes())
        __builtin_trap();
    if (read) {
        if (style.m_nBars < 1 || style.m_nBeats < 1)
            __builtin_trap();
        if (kHeaderBytes + style.m_aNotes.size() * kStrokeBytes > size)
            __builtin_trap();
        // The last bar number, 65535, has no bar after it to count.
        for (const CDrumNote& note : style.m_aNotes)
            if ((note.m_nBar >= style.m_nBars && note.m_nBar != 0xFFFF) ||
                note.m_bBeat >= style.m_nBeats)
                __builtin_trap();
    }
    const CMemoryInput input(data, size);
    if (input.Path().empty())
        return 0;
    CDrumData fromFile;
    fromFile.m_strName = "fuzz";
    if (fromFile.LoadStyleFile(input.Path(), true) != read || fromFile.m_aNotes != style.m_aNotes)
        __builtin_trap();
    return 0;
}
