/*
 * Turns successive BeginPage calls into one PDF document: the first creates the context, later
 * ones add pages to it, and End finishes and releases it.
 */
#include "print/pdf_device.h"

#include "platform/pdf_printer_dc.h"

CPdfDevice::CPdfDevice(std::string path, std::string title)
    : m_strPath(std::move(path)), m_strTitle(std::move(title))
{
}

CPdfDevice::~CPdfDevice() = default;

CDC* CPdfDevice::BeginPage(const PdfPage& paper)
{
    PdfPage page = paper;
    // Whatever resolution the caller set is replaced, so all pages share the same units.
    page.m_nResolution = kPdfResolution;
    if (m_pDC == nullptr) {
        m_pDC = CreatePdfPrinterDC(m_strPath, page, &m_strError, m_strTitle);
        return m_pDC.get();
    }
    if (!m_pDC->StartPage(page)) {
        m_strError = "a page of the PDF file could not be begun";
        return nullptr;
    }
    return m_pDC.get();
}

bool CPdfDevice::End(std::string* error)
{
    // Without a context, a stored creation error explains more than the general text.
    if (m_pDC == nullptr) {
        if (error != nullptr)
            *error = m_strError.empty() ? std::string("no page was printed") : m_strError;
        return false;
    }
    const bool written = m_pDC->EndDoc(error);
    m_pDC.reset();
    return written;
}
