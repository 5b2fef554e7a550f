// Feeds arbitrary bytes to the checks a PDF file passes before Ghostscript
// draws its pages: the header check over the bytes as a file's start, and
// the page check over them as Ghostscript's list of the pages (which
// repeats what the file says of its pages: counts and boxes of any value).

#include "fuzz_support.h"
#include "images/pdf_pages.h"
#include "images/pdf_to_tiff.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    IsPdfHeader(std::span{data, size});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CPdfPageCheck check(kPdfTiffDpi);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!check.Line(text.substr(start, end - start)))
            break;
        start = end + 1;
    }
    check.Accepted();
    return 0;
}
