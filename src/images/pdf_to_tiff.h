#pragma once
// PDF pages as a multi-page CCITT Group 4 TIFF file at 350 dpi, rendered by
// Ghostscript, for the callers that then open the TIFF file instead of the
// PDF (the program does not read PDF itself).
//
// The question about an existing TIFF file and the notice shown while
// Ghostscript works go through IPdfConversionDialogs (the application's are
// Qt dialogs, tests answer by script); the library through
// platform::IGhostscriptRunner, which the program runs in a process of its
// own (platform/ghostscript_process.h). The TIFF file is rendered beside its
// target and put in place only when complete, so a failed conversion leaves
// no partial file to be offered as converted next time.
//
// Ghostscript interprets what a file says, so nothing is rendered on trust:
// only a file with a PDF header is given to it; its pages are counted and
// measured first (pdf_pages.h) and refused when the page file could not
// hold them; a page that does not finish within its time limit ends the
// conversion, as does the progress display's Cancel, and the TIFF file may
// not grow past what the page files' reader opens.

#include "platform/ghostscript.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Dots per inch of the converted pages.
inline constexpr int kPdfTiffDpi = 350;

// The largest PDF file converted: 2 GiB, far beyond any score.
inline constexpr std::uint64_t kPdfFileLimit = std::uint64_t{2} << 30;

// How long one page may take to render, and the list of pages to be made:
// a page of printed music renders in well under a second at 350 dpi, so a
// page still drawing after 30 s is one that never ends.
inline constexpr std::chrono::milliseconds kPdfPageTimeLimit{30'000};

// The limits of one conversion; tests make them small.
struct PdfConversionLimits {
    std::chrono::milliseconds pageTime = kPdfPageTimeLimit;
    // Listing the pages has a limit of its own, so that a test of a page
    // that never finishes cannot be failed by a slow listing on a busy
    // machine.
    std::chrono::milliseconds listTime = kPdfPageTimeLimit;
    // The most bytes the TIFF file may reach: what the page files' reader
    // opens (kTiffFileLimit).
    std::uint64_t tiffBytes = std::uint64_t{4} << 30;
};

// The answer to the question about a TIFF file already there.
enum class ExistingTiffChoice {
    Cancel,
    ConvertAgain, // "Delete this file and convert PDF again."
    UseExisting,  // "Don't convert PDF, just use this file."
};

// The notice shown while the conversion runs; it goes with the object.
class CConversionNotice
{
public:
    virtual ~CConversionNotice() = default;
};

class IPdfConversionDialogs
{
public:
    virtual ~IPdfConversionDialogs() = default;
    // Asks what to do with the TIFF file at `tiffPath`, which exists.
    virtual ExistingTiffChoice AskExistingTiff(const std::string& tiffPath) = 0;
    // Shows the notice with both paths, drawn before this returns, since the
    // conversion then keeps the program busy until it ends.
    virtual std::unique_ptr<CConversionNotice> ShowNotice(const std::string& pdfPath,
                                                          const std::string& tiffPath) = 0;
};

// The TIFF file callers convert a PDF into: the PDF's path with the extension
// of its file name replaced by "tif" (added when it has none).
std::string TiffPathForPdf(const std::string& pdfPath);

// Ghostscript's arguments for rendering every page of `pdfPath` into
// `outputPath`: the program's name, "-dNOPAUSE", "-dBATCH", "-dSAFER",
// "-sDEVICE=tiffg4", "-r<dpi>", "-sOutputFile=<outputPath>" and the PDF path.
// Both paths are made absolute (so that neither can start as a switch), and
// a '%' of the output path is doubled (Ghostscript reads "%d" there as the
// page number). No "-I" folder is given: the system's library finds its own
// resources, where a copy loaded from a folder of the program would not.
std::vector<std::string> PdfToTiffArguments(const std::string& pdfPath,
                                            const std::string& outputPath,
                                            int dpi = kPdfTiffDpi);

// The runs that warm a Ghostscript worker started ahead of a conversion
// (platform::CGhostscriptProcess::Warm): a conversion of a small page of
// lines, a filled shape and a word, listed and rendered as a conversion
// does, its TIFF output thrown away.
platform::GhostscriptWarmUp PdfConversionWarmUp();

// Converts the PDF file into the TIFF file. When the TIFF file exists the
// user is asked first: Cancel gives false and keeps it, keeping it gives true
// without a conversion. The pages are rendered under the progress display,
// page by page, with Cancel; a cancelled conversion gives false and says
// nothing more. A failure (a file that is no PDF, pages the page file could
// not hold, a page past its time limit, a TIFF file past its size limit,
// Ghostscript's failure, or a PDF that it had to repair, such as a truncated
// one, whose pages may be missing or wrong) shows "PDF to Tiff conversion
// failed." with the reason, or what Ghostscript said, below it and gives
// false. Either way the TIFF file is as it was and nothing half-made is left.
bool ConvertPdfToTiff(const std::string& pdfPath, const std::string& tiffPath,
                      IPdfConversionDialogs& dialogs, platform::IGhostscriptRunner& ghostscript,
                      const PdfConversionLimits& limits = {});
