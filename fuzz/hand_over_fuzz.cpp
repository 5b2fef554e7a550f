// Feeds arbitrary bytes to the running copy as the message of a second
// start, in one piece and split in two at every length of its first part as
// the socket may deliver it: a message is complete, incomplete or refused,
// never read past its end, and a complete one encodes back to the same
// bytes.

#include "app/instance_message.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> files;
    const HandOverStatus whole = DecodeHandOver(bytes, files);
    if (whole == HandOverStatus::Complete && EncodeHandOver(files) != bytes)
        std::abort();
    // Every beginning of a complete message is a correct beginning.
    for (std::size_t cut = 0; whole == HandOverStatus::Complete && cut < size; ++cut) {
        std::vector<std::string> part;
        if (DecodeHandOver(bytes.substr(0, cut), part) != HandOverStatus::Incomplete)
            std::abort();
    }
    return 0;
}
