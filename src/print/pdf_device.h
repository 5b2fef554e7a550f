#pragma once
// CPdfDevice: the pages of a print run in a PDF file. The file is written
// beside its target and put in place only when every page is done (End),
// so a run that fails or is given up leaves the old file as it was.

#include "print/page_device.h"

#include <memory>
#include <string>

class CPdfPrinterDC;

// The PDF file's logical units per inch: the score's own page units, so
// that a page is placed exactly as the printer's ratio puts it on a 300-dpi
// printer, and nothing finer is invented.
inline constexpr int kPdfResolution = 300;

class CPdfDevice : public IPageDevice
{
public:
    // `title` (UTF-8) goes into the file's document information.
    CPdfDevice(std::string path, std::string title);
    ~CPdfDevice() override;
    CPdfDevice(const CPdfDevice&) = delete;
    CPdfDevice& operator=(const CPdfDevice&) = delete;

    // The first page makes the file, on its own paper.
    CDC* BeginPage(const PdfPage& paper) override;
    // Puts the file in place; false with the reason in `error` when it
    // cannot be written or no page began.
    bool End(std::string* error);
    // Why the last page did not begin.
    const std::string& Error() const { return m_strError; }

private:
    std::string m_strPath;
    std::string m_strTitle;
    std::string m_strError;
    std::unique_ptr<CPdfPrinterDC> m_pDC;
};
