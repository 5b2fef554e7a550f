#pragma once
// IPageDevice: where a print run puts its pages, a printer or a PDF file.
// The run chooses each page before it asks for it, so every page is begun
// on its own paper and orientation.

#include "platform/pdf_printer_dc.h"

class CDC;

class IPageDevice
{
public:
    virtual ~IPageDevice() = default;
    // Begins the next page on `paper` (the first call begins the output);
    // the context to draw it on, null when the page cannot begin. The
    // context stays the device's.
    virtual CDC* BeginPage(const PdfPage& paper) = 0;
};
