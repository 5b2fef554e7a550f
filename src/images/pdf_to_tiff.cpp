#include "images/pdf_to_tiff.h"

#include "images/image_strings.h"
#include "images/pdf_pages.h"
#include "images/tiff_file.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/replacement_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <system_error>
#include <unistd.h>

static_assert(PdfConversionLimits{}.tiffBytes == kTiffFileLimit);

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

using Clock = std::chrono::steady_clock;

// How a conversion ended, when it did not succeed.
struct Outcome {
    bool cancelled = false; // by the user: nothing to tell
    std::string detail;     // what went wrong
};

// The watch of both runs: a run in which the library says nothing for the
// page time limit is stopped (each page of the list, and each page drawn,
// is a line), and the progress display, asked at every look, stops it on
// Cancel.
class CConversionWatch : public platform::IGhostscriptWatch
{
public:
    explicit CConversionWatch(std::chrono::milliseconds pageTime) : m_pageTime(pageTime) {}

    bool Going() override
    {
        if (ProgressSetPos(m_nShown) == 0) {
            m_bCancelled = true;
            return false;
        }
        if (Clock::now() - m_lastLine > m_pageTime) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.3g", m_pageTime.count() / 1000.0);
            m_strLate = Late(m_nShown + 1, seconds);
            return false;
        }
        return true;
    }
    // What is said of a run stopped at page `page` after `seconds` without
    // a line.
    virtual std::string Late(int page, const std::string& seconds) const = 0;

    bool Cancelled() const { return m_bCancelled; }
    const std::string& Lateness() const { return m_strLate; }

protected:
    // A line came: the page time starts again.
    void Heard() { m_lastLine = Clock::now(); }
    // The pages done, for the bar.
    void Show(int pages) { m_nShown = pages; }

private:
    std::chrono::milliseconds m_pageTime;
    Clock::time_point m_lastLine = Clock::now();
    int m_nShown = 0;
    bool m_bCancelled = false;
    std::string m_strLate;
};

// The pages listed and measured.
class CListWatch : public CConversionWatch
{
public:
    CListWatch(std::chrono::milliseconds listTime, CPdfPageCheck& check)
        : CConversionWatch(listTime), m_check(check)
    {
    }
    bool Line(std::string_view line) override
    {
        Heard();
        return m_check.Line(line);
    }
    std::string Late(int, const std::string& seconds) const override
    {
        return "the pages of the PDF file were not listed: nothing came for " + seconds + " s";
    }

private:
    CPdfPageCheck& m_check;
};

// The pages drawn: Ghostscript says "Page N" as it starts each one.
class CRenderWatch : public CConversionWatch
{
public:
    using CConversionWatch::CConversionWatch;
    bool Line(std::string_view line) override
    {
        Heard();
        int page = 0;
        if (line.starts_with("Page ") &&
            std::from_chars(line.data() + 5, line.data() + line.size(), page).ec == std::errc{})
            Show(page - 1);
        return true;
    }
    std::string Late(int page, const std::string& seconds) const override
    {
        return "page " + std::to_string(page) + " did not finish within " + seconds + " s";
    }
};

// Why a run that did not succeed ended.
Outcome failedRun(int result, const CConversionWatch& watch,
                  const platform::IGhostscriptRunner& ghostscript, std::uint64_t tiffBytes)
{
    if (watch.Cancelled())
        return {true, {}};
    if (!watch.Lateness().empty())
        return {false, watch.Lateness()};
    if (result == platform::kGsFileTooLarge)
        return {false, "the TIFF file would be larger than " + std::to_string(tiffBytes) +
                           " bytes, the most that a page file may have"};
    return {false, ghostscript.Output()};
}

// Refuses a file that is not a PDF by its header.
std::optional<Outcome> checkHeader(const std::string& pdfPath, platform::CInputFile& pdf)
{
    std::uint8_t start[kPdfHeaderBytes] = {};
    ssize_t length = 0;
    do
        length = ::pread(pdf.Descriptor(), start, sizeof start, 0);
    while (length < 0 && errno == EINTR);
    if (length < 0)
        return Outcome{false, pdfPath + ": " + std::strerror(errno)};
    if (!IsPdfHeader(std::span{start}.first(static_cast<std::size_t>(length))))
        return Outcome{false, pdfPath + ": the file is not a PDF file (it does not start with "
                                        "\"%PDF-\")"};
    return std::nullopt;
}

// Renders the PDF into a file beside the TIFF file and puts it in place;
// nothing when that worked.
std::optional<Outcome> render(const std::string& pdfPath, const std::string& tiffPath,
                              platform::IGhostscriptRunner& ghostscript,
                              const PdfConversionLimits& limits)
{
    // Ghostscript would wait on a pipe named as the PDF, or read a device
    // without end.
    platform::CInputFile pdf;
    const platform::InputFileError opened = pdf.Open(pdfPath, kPdfFileLimit);
    if (opened != platform::InputFileError::None)
        return Outcome{false, pdfPath + ": " + platform::InputFileErrorText(opened)};
    if (std::optional<Outcome> refused = checkHeader(pdfPath, pdf))
        return refused;

    CPdfPageCheck check(kPdfTiffDpi);
    {
        CListWatch watch(limits.listTime, check);
        const int result = ghostscript.Run(PdfInfoArguments(pdfPath), 0, watch);
        if (!check.Refusal().empty())
            return Outcome{false, check.Refusal()};
        if (!platform::GhostscriptSucceeded(result))
            return failedRun(result, watch, ghostscript, limits.tiffBytes);
        if (!check.Accepted())
            return Outcome{false, check.Refusal() + "\n" + ghostscript.Output()};
    }
    ProgressSetRange(0, check.Pages());

    platform::CReplacementFile target(tiffPath);
    std::string error;
    if (!target.Create(&error))
        return Outcome{false, tiffPath + ": " + error};
    CRenderWatch watch(limits.pageTime);
    const int result = ghostscript.Run(PdfToTiffArguments(pdfPath, target.TempPath()),
                                       limits.tiffBytes, watch);
    if (!platform::GhostscriptSucceeded(result))
        return failedRun(result, watch, ghostscript, limits.tiffBytes);
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(target.TempPath(), sizeError);
    if (sizeError || size == 0 || platform::GhostscriptReportedErrors(ghostscript.Output()))
        return Outcome{false, ghostscript.Output()};
    if (!target.Commit(&error))
        return Outcome{false, tiffPath + ": " + error};
    return std::nullopt;
}

// A one-page PDF of a few lines, a filled shape and a word in a standard
// font: what the library's first runs set up for a page of printed music.
std::string warmUpPdf()
{
    const std::string content = "2 w 72 700 m 520 700 l S 72 690 m 520 690 l S\n"
                                "100 650 m 120 660 l 110 640 l f\n"
                                "BT /F1 12 Tf 72 600 Td (Allegro) Tj ET\n";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::string table;
    int number = 0;
    for (const std::string& object : objects) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        table += entry;
        pdf += std::to_string(++number) + " 0 obj\n" + object + "\nendobj\n";
    }
    const std::size_t tableAt = pdf.size();
    pdf += "xref\n0 " + std::to_string(number + 1) + "\n0000000000 65535 f \n" + table;
    pdf += "trailer\n<< /Size " + std::to_string(number + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(tableAt) + "\n%%EOF\n";
    return pdf;
}

} // namespace

platform::GhostscriptWarmUp PdfConversionWarmUp()
{
    return {warmUpPdf(), [](const std::string& pdfPath) {
                return std::vector<std::vector<std::string>>{
                    PdfInfoArguments(pdfPath), PdfToTiffArguments(pdfPath, "/dev/null")};
            }};
}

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
                      IPdfConversionDialogs& dialogs, platform::IGhostscriptRunner& ghostscript,
                      const PdfConversionLimits& limits)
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
    std::optional<Outcome> failed;
    {
        const std::unique_ptr<CConversionNotice> notice = dialogs.ShowNotice(pdfPath, tiffPath);
        CProgressScope display(IDS_PDF_PROGRESS, true);
        failed = render(pdfPath, tiffPath, ghostscript, limits);
    }
    if (failed && !failed->cancelled)
        platform::ShowMessage(platform::Message{IDS_PDF_CONVERSION_FAILED,
                                                IDS_PDF_CONVERSION_CAPTION, platform::MsgButtons::Ok,
                                                platform::MsgIcon::Error, {}, failed->detail});
    return !failed;
}
