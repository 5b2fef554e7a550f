#include "images/pdf_to_tiff.h"

#include "images/image_strings.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/replacement_file.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace
{

constexpr const char* kProgramName = "Orvanta";
constexpr const char* kTiffExtension = "tif";

// An absolute form of the path; the path as it stands when it has none.
std::string absolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::string escapePercent(const std::string& path)
{
    std::string escaped;
    for (const char c : path) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

bool fileExists(const std::string& path)
{
    platform::CInputFile file;
    return file.Open(path, std::numeric_limits<std::uint64_t>::max()) ==
           platform::InputFileError::None;
}

// Renders the PDF into a file beside the TIFF file and puts it in place;
// false with what went wrong in `detail`.
bool render(const std::string& pdfPath, const std::string& tiffPath,
            platform::IGhostscript& ghostscript, std::string* detail)
{
    // Ghostscript would wait on a pipe named as the PDF, or read a device
    // without end.
    platform::CInputFile pdf;
    const platform::InputFileError opened = pdf.Open(pdfPath, kPdfFileLimit);
    if (opened != platform::InputFileError::None) {
        *detail = pdfPath + ": " + platform::InputFileErrorText(opened);
        return false;
    }
    platform::CReplacementFile target(tiffPath);
    std::string error;
    if (!target.Create(&error)) {
        *detail = tiffPath + ": " + error;
        return false;
    }
    const int result =
        platform::RunGhostscript(ghostscript, PdfToTiffArguments(pdfPath, target.TempPath()));
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(target.TempPath(), sizeError);
    if (!platform::GhostscriptSucceeded(result) || sizeError || size == 0 ||
        platform::GhostscriptReportedErrors(ghostscript.Output())) {
        *detail = ghostscript.Output();
        return false;
    }
    if (!target.Commit(&error)) {
        *detail = tiffPath + ": " + error;
        return false;
    }
    return true;
}

} // namespace

std::string TiffPathForPdf(const std::string& pdfPath)
{
    std::filesystem::path path(pdfPath);
    path.replace_extension(kTiffExtension);
    return path.string();
}

std::vector<std::string> PdfToTiffArguments(const std::string& pdfPath,
                                            const std::string& outputPath, int dpi)
{
    return {kProgramName,
            "-dNOPAUSE",
            "-dBATCH",
            "-dSAFER",
            "-sDEVICE=tiffg4",
            "-r" + std::to_string(dpi),
            "-sOutputFile=" + escapePercent(absolutePath(outputPath)),
            absolutePath(pdfPath)};
}

bool ConvertPdfToTiff(const std::string& pdfPath, const std::string& tiffPath,
                      IPdfConversionDialogs& dialogs, platform::IGhostscript& ghostscript)
{
    if (fileExists(tiffPath)) {
        switch (dialogs.AskExistingTiff(tiffPath)) {
        case ExistingTiffChoice::Cancel:
            return false;
        case ExistingTiffChoice::UseExisting:
            return true;
        case ExistingTiffChoice::ConvertAgain:
            // Replaced below once the new file is complete.
            break;
        }
    }
    std::string detail;
    bool converted = false;
    {
        const std::unique_ptr<CConversionNotice> notice = dialogs.ShowNotice(pdfPath, tiffPath);
        converted = render(pdfPath, tiffPath, ghostscript, &detail);
    }
    if (!converted)
        platform::ShowMessage(platform::Message{IDS_PDF_CONVERSION_FAILED,
                                                IDS_PDF_CONVERSION_CAPTION, platform::MsgButtons::Ok,
                                                platform::MsgIcon::Error, {}, detail});
    return converted;
}
