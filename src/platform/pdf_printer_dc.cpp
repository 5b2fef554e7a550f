/*
 * Writes drawn pages into a PDF under a temporary path and puts the file in place at the end.
 * CreatePdfPrinterDC checks the page, creates the replacement file and opens the context on it.
 * The caller then draws, calls StartPage between pages and EndDoc last.
 */
#include "pdf_printer_dc.h"

#include "platform/replacement_file.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>

#include <algorithm>

QPageLayout PdfPageLayout(const PdfPage& page)
{
    // The paper is given upright and the orientation turns it: 11 by 8.5 inches becomes 8.5 by 11,
    // Landscape.
    const double shorter = std::min(page.m_dWidthInches, page.m_dHeightInches);
    const double longer = std::max(page.m_dWidthInches, page.m_dHeightInches);
    return QPageLayout(QPageSize(QSizeF(shorter, longer), QPageSize::Inch),
                       page.m_dWidthInches > page.m_dHeightInches ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// The path is read from m_pFile, as `file` has been moved from by then; this relies on m_pFile
// being declared before m_pWriter.
CPdfTarget::CPdfTarget(std::unique_ptr<platform::CReplacementFile> file, const PdfPage& page,
                       const std::string& title)
    : m_pFile(std::move(file)),
      m_pWriter(std::make_unique<QPdfWriter>(QString::fromStdString(m_pFile->TempPath())))
{
    m_pWriter->setCreator(QStringLiteral("Orvanta"));
    m_pWriter->setTitle(QString::fromStdString(title));
    m_pWriter->setResolution(page.m_nResolution);
    m_pWriter->setPageLayout(PdfPageLayout(page));
}

CPdfTarget::~CPdfTarget() = default;

// CPdfTarget must stay the first base: the writer then exists, with its resolution and layout set,
// before CPainterDC takes it, and outlives the painter.
CPdfPrinterDC::CPdfPrinterDC(std::unique_ptr<platform::CReplacementFile> file, const PdfPage& page,
                             const std::string& title)
    : CPdfTarget(std::move(file), page, title), CPainterDC(*m_pWriter, true)
{
}

bool CPdfPrinterDC::StartPage()
{
    return IsValid() && m_pWriter->newPage();
}

bool CPdfPrinterDC::StartPage(const PdfPage& page)
{
    // The layout is set before newPage so that it applies to the page being opened; if it is
    // refused, no page is begun.
    return IsValid() && m_pWriter->setPageLayout(PdfPageLayout(page)) && m_pWriter->newPage();
}

bool CPdfPrinterDC::EndDoc(std::string* error)
{
    // Painting has to end before the commit, because the writer completes the PDF only then.
    if (!EndPainting()) {
        if (error != nullptr)
            *error = "the PDF file could not be finished";
        return false;
    }
    return m_pFile->Commit(error);
}

std::unique_ptr<CPdfPrinterDC> CreatePdfPrinterDC(const std::string& path, const PdfPage& page,
                                                  std::string* error, const std::string& title)
{
    if (page.m_dWidthInches <= 0 || page.m_dHeightInches <= 0 || page.m_nResolution <= 0) {
        if (error != nullptr)
            *error = "the page has no size";
        return nullptr;
    }
    auto file = std::make_unique<platform::CReplacementFile>(path);
    if (!file->Create(error))
        return nullptr;
    // The constructor is private and open to this friend function, so std::make_unique could not
    // call it.
    std::unique_ptr<CPdfPrinterDC> dc(new CPdfPrinterDC(std::move(file), page, title));
    if (!dc->IsValid()) {
        if (error != nullptr)
            *error = "the PDF file could not be started";
        return nullptr;
    }
    return dc;
}
