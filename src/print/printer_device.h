#pragma once
// CPrinterDevice: the pages of a print run on a Qt printer (a real printer,
// the print preview's or a printer writing a file). Painting begins with the
// first page, on that page's paper; each further page has its paper set
// before it begins.

#include "print/page_device.h"

#include <memory>

class CPainterDC;
class QPrinter;

class CPrinterDevice : public IPageDevice
{
public:
    explicit CPrinterDevice(QPrinter& printer);
    ~CPrinterDevice() override;
    CPrinterDevice(const CPrinterDevice&) = delete;
    CPrinterDevice& operator=(const CPrinterDevice&) = delete;

    CDC* BeginPage(const PdfPage& paper) override;
    // Ends the job; false when the printer did not take it.
    bool End();
    // Abandons the job: what was printed of it is dropped (a printer writing
    // a file loses the file).
    void Abort();
    // The printer's resolution, the context's logical units.
    int Resolution() const;

private:
    QPrinter& m_Printer;
    std::unique_ptr<CPainterDC> m_pDC;
};
