#pragma once
// A PDF file read back by poppler's tools: pdfinfo's page count, page
// sizes and title, pdffonts' font names, a page rendered by pdftoppm.

#include <QImage>
#include <QString>
#include <string>
#include <vector>

struct PdfPageSize {
    double m_dWidth = 0;  // points
    double m_dHeight = 0;
};

// A tool's standard output; a failing tool fails the test.
std::string RunTool(const QString& program, const QStringList& arguments);
// pdfinfo's "Pages:" line and each page's size.
int PdfPageCount(const QString& pdf);
std::vector<PdfPageSize> PdfPageSizes(const QString& pdf, int pages);
// pdfinfo's "Title:" line; empty when the file has none.
std::string PdfTitle(const QString& pdf);
// pdffonts' font names.
std::vector<std::string> PdfFontNames(const QString& pdf);
// Page `page` (from 1) at `dpi`, in colour.
QImage RenderPdfPage(const QString& pdf, int page, int dpi);
