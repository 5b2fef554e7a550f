// Feeds arbitrary bytes to the page-file reader (TIFF, or BMP for a file
// that starts with "BM"), as a file it opens: once as read, once with every
// page made black and white.

#include "fuzz_support.h"
#include "images/image_files.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    const CMemoryInput input(data, size);
    if (input.Path().empty())
        return 0;
    int code = 0;
    ImageLoadFile(input.Path().c_str(), &code);
    ImageLoadFileBinary(input.Path().c_str(), &code,
                        [](int /*page*/, int threshold) { return threshold; });
    return 0;
}
