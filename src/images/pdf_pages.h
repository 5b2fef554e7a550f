#pragma once
// What a PDF file must be before its pages are rendered: a PDF by its
// header, and pages that the page files of the program can hold, counted
// and measured from what Ghostscript says of the file (its -dPDFINFO list)
// before a single page is drawn.
//
// A file of any other kind would be run by Ghostscript as a program (a
// PostScript file renamed ".pdf" can loop for ever or draw without end); a
// small PDF can announce a hundred thousand pages, or a page 200 inches
// wide that becomes a TIFF page of 70,000 x 70,000 pixels. Each is refused
// with its reason.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a file's start that its header is looked for in.
inline constexpr std::size_t kPdfHeaderBytes = 8;

// Whether `start`, the first bytes of a file, opens a PDF: "%PDF-" and a
// version "d.d". Ghostscript takes a file that does not start so as a
// program to run.
bool IsPdfHeader(std::span<const std::uint8_t> start);

// Ghostscript's arguments that list the pages of `pdfPath` with their
// sizes, without drawing them.
std::vector<std::string> PdfInfoArguments(const std::string& pdfPath);

// Follows Ghostscript's list of a PDF's pages ("File has N pages.", then
// "Page K MediaBox: [x0 y0 x1 y1]" with the page's UserUnit before it) and
// refuses, at the first line that shows it, pages that the TIFF file could
// not hold at `dpi`: more than kTiffPageLimit, a side of more than
// kImageMaxSide pixels, or together more than kTiffPageMemoryBudget bytes.
class CPdfPageCheck
{
public:
    explicit CPdfPageCheck(int dpi) : m_nDpi(dpi) {}

    // Takes one line of the list; false once the pages are refused.
    bool Line(std::string_view line);
    // Whether the list was complete and every page fits; Refusal() says why
    // not.
    bool Accepted();

    int Pages() const { return m_nPages; }
    const std::string& Refusal() const { return m_strRefusal; }

private:
    bool refuse(std::string reason);

    int m_nDpi;
    int m_nPages = -1; // -1 until the list says
    int m_nMeasured = 0;
    std::uint64_t m_nMemory = 0;
    std::string m_strRefusal;
};
