// Feeds arbitrary bytes to the Standard MIDI File reader. Whatever it accepts
// must write back, read again, and write back to the same bytes.

#include "fuzz_support.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/smf_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace
{

// Reads `bytes` into a new song and writes it as a format 1 file into
// `written`; false when the reader refused the bytes.
bool readAndWrite(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& written)
{
    CMidiContext ctx;
    if (!LoadMidiBytes(ctx, bytes, "fuzz.mid"))
        return false;
    written = BuildMidiFileBytes(ctx, kSmfFormat1);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    std::vector<std::uint8_t> first;
    if (!readAndWrite({data, size}, first))
        return 0;
    std::vector<std::uint8_t> second;
    if (!readAndWrite(first, second) || second != first)
        __builtin_trap();
    return 0;
}
