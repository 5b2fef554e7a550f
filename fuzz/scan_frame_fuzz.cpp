// Feeds a scanned page to the program as a device would: frame parameters,
// then the page's bytes in pieces of any size, assembled into a page and
// turned into an image. A page past the limits must be refused before it
// takes the memory; any other becomes an image of its rows.
//
// Input: 14 bytes of parameters (grey flag, depth, pixels per line, bytes
// per line and lines as little-endian 32-bit numbers), then pieces, each a
// 16-bit little-endian length and as many bytes (cut at the input's end).

#include "fuzz_support.h"
#include "images/scan_acquire.h"
#include "platform/scan_page_assembly.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace
{

std::int32_t readInt(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                     static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    constexpr std::size_t kHeader = 14;
    std::span<const std::uint8_t> input{data, size};
    if (input.size() < kHeader)
        return 0;
    platform::ScanFrameParameters parameters;
    parameters.bGrey = (input[0] & 1) != 0;
    parameters.depth = input[1];
    parameters.pixelsPerLine = readInt(input.subspan(2));
    parameters.bytesPerLine = readInt(input.subspan(6));
    parameters.lines = readInt(input.subspan(10));
    input = input.subspan(kHeader);

    platform::ScannedPage page;
    platform::CScanPageAssembler assembler;
    if (!assembler.Begin(parameters, &page))
        return 0;
    while (input.size() >= 2) {
        const std::size_t length =
            std::min<std::size_t>(input[0] | static_cast<std::size_t>(input[1]) << 8,
                                  input.size() - 2);
        if (!assembler.Append(input.subspan(2, length)))
            return 0;
        input = input.subspan(2 + length);
    }
    if (!assembler.Finish())
        return 0;
    ImageFromScannedPage(page, 300);
    return 0;
}
