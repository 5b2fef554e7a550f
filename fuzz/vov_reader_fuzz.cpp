// Feeds arbitrary bytes to the score-file reader. Whatever it accepts must
// write back, read again, and write back to the same bytes.

#include "fuzz_support.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"
#include "vovdoc/vov_io.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// Reads `bytes` into a new document and writes it out again into `written`;
// false when the reader refused the bytes.
bool readAndWrite(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t>& written)
{
    CEMFDoc doc;
    if (!doc.CreateScore())
        return false;
    CVovFile file(std::move(bytes));
    if (ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack) != VovError::None)
        return false;
    CVovFile out;
    if (WriteVovFile(*doc.GetScore(), out, &doc.m_DrumTrack) != VovError::None)
        __builtin_trap();
    written = out.Bytes();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    std::vector<std::uint8_t> first;
    if (!readAndWrite(std::vector<std::uint8_t>(data, data + size), first))
        return 0;
    std::vector<std::uint8_t> second;
    if (!readAndWrite(first, second) || second != first)
        __builtin_trap();
    return 0;
}
