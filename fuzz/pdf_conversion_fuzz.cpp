// Feeds arbitrary bytes as a PDF file to the conversion into TIFF, as the
// program runs it with the system's Ghostscript, and counts the pages of
// what it made, as the program opens that file next. The TIFF file goes to
// a private folder and is removed after each input.

#include "fuzz_support.h"
#include "images/image_handle.h"
#include "images/pdf_to_tiff.h"
#include "platform/ghostscript_process.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// Nothing is asked (no TIFF file is there before a conversion) and nothing
// is shown.
struct SilentDialogs : IPdfConversionDialogs {
    ExistingTiffChoice AskExistingTiff(const std::string&) override
    {
        return ExistingTiffChoice::ConvertAgain;
    }
    std::unique_ptr<CConversionNotice> ShowNotice(const std::string&, const std::string&) override
    {
        return std::make_unique<CConversionNotice>();
    }
};

// The folder of the converted files, removed with what it holds at exit.
class COutputFolder
{
public:
    COutputFolder()
        : m_path(fs::temp_directory_path() / ("orvanta-fuzz-pdf-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_path);
    }
    ~COutputFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    COutputFolder(const COutputFolder&) = delete;
    COutputFolder& operator=(const COutputFolder&) = delete;

    std::string File(const char* name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareFuzzing();
    static const COutputFolder s_folder;
    const CMemoryInput input(data, size);
    if (input.Path().empty())
        return 0;
    const std::string tiff = s_folder.File("pages.tif");
    SilentDialogs dialogs;
    platform::CGhostscriptProcess ghostscript;
    if (ConvertPdfToTiff(input.Path(), tiff, dialogs, ghostscript)) {
        int count = 0;
        ImgGetPageCount(tiff.c_str(), &count);
    }
    std::error_code ignored;
    fs::remove(tiff, ignored);
    return 0;
}
