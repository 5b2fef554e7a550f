#pragma once
// Save as PDF: a device context whose pages go into a PDF file. The file is
// written beside its target and moved over it only when the document ends
// (EndDoc), so a failed or abandoned print leaves the old file as it was.

#include "platform/painter_dc.h"

#include <memory>
#include <string>

class QPageLayout;
class QPdfWriter;
namespace platform
{
class CReplacementFile;
}

// The page of the PDF file: its size in inches and the dots per inch of the
// context's logical units. A page wider than high is landscape.
struct PdfPage {
    double m_dWidthInches = 8.5;
    double m_dHeightInches = 11.0;
    int m_nResolution = 300;
};

// The paper of a page, without margins: the page's size upright, turned to
// landscape when the page is wider than high.
QPageLayout PdfPageLayout(const PdfPage& page);

// The file and the writer the context draws into, made before it.
class CPdfTarget
{
protected:
    CPdfTarget(std::unique_ptr<platform::CReplacementFile> file, const PdfPage& page,
               const std::string& title);
    ~CPdfTarget();
    CPdfTarget(const CPdfTarget&) = delete;
    CPdfTarget& operator=(const CPdfTarget&) = delete;

    std::unique_ptr<platform::CReplacementFile> m_pFile;
    std::unique_ptr<QPdfWriter> m_pWriter;
};

class CPdfPrinterDC : private CPdfTarget, public CPainterDC
{
public:
    // The first page is open from the start; each further page begins here.
    bool StartPage();
    // The next page on its own paper (its resolution is the file's, set by
    // the first page).
    bool StartPage(const PdfPage& page);
    // Finishes the file and puts it in place; false with the reason in
    // `error` when it cannot be written.
    bool EndDoc(std::string* error);

private:
    CPdfPrinterDC(std::unique_ptr<platform::CReplacementFile> file, const PdfPage& page,
                  const std::string& title);
    friend std::unique_ptr<CPdfPrinterDC> CreatePdfPrinterDC(const std::string& path,
                                                             const PdfPage& page,
                                                             std::string* error,
                                                             const std::string& title);
};

// A context drawing into a PDF file at `path`, titled `title` (UTF-8) in
// its document information; null with the reason in `error` when the file
// cannot be made there (a read-only file, a folder, a folder that cannot
// be written).
std::unique_ptr<CPdfPrinterDC> CreatePdfPrinterDC(const std::string& path, const PdfPage& page,
                                                  std::string* error,
                                                  const std::string& title = {});
