#include "print/printer_device.h"

#include "platform/painter_dc.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>

CPrinterDevice::CPrinterDevice(QPrinter& printer) : m_Printer(printer) {}

CPrinterDevice::~CPrinterDevice() = default;

CDC* CPrinterDevice::BeginPage(const PdfPage& paper)
{
    // A printer that cannot change the paper between pages keeps the
    // earlier one; the page still prints.
    static_cast<void>(m_Printer.setPageLayout(PdfPageLayout(paper)));
    if (m_pDC != nullptr)
        return m_Printer.newPage() ? m_pDC.get() : nullptr;
    // The page's own coordinates start at the paper's corner.
    m_Printer.setFullPage(true);
    m_pDC = std::make_unique<CPainterDC>(m_Printer, true);
    if (!m_pDC->IsValid())
        m_pDC.reset();
    return m_pDC.get();
}

bool CPrinterDevice::End()
{
    if (m_pDC == nullptr)
        return false;
    m_pDC.reset();
    return m_Printer.printerState() != QPrinter::Error;
}

void CPrinterDevice::Abort()
{
    if (m_Printer.abort()) {
        m_pDC.reset();
        return;
    }
    // A printer writing a file cannot abort: the pages it wrote go with the
    // file once painting has ended.
    m_pDC.reset();
    if (!m_Printer.outputFileName().isEmpty())
        QFile::remove(m_Printer.outputFileName());
}

int CPrinterDevice::Resolution() const
{
    return m_Printer.resolution();
}
