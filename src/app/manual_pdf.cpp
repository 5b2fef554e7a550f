// orvanta_manual_pdf PAGE OUTPUT: lays the user's manual (an HTML page and
// the pictures beside it) out on A4 pages and writes them as the PDF manual
// that lies beside the program, which Help > Orvanta Manual (pdf) > On My
// Computer opens. Run by the build; it writes a file of its own and moves it
// over OUTPUT only when the whole manual is written, so an earlier manual
// is never left half-replaced.

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace
{

// The printed pages' resolution, in dots per inch.
constexpr int kPrintResolution = 300;
// The margin of every side of a page, in millimetres.
constexpr qreal kPageMarginMm = 15;

int fail(const char* what, const QString& path)
{
    std::fprintf(stderr, "orvanta_manual_pdf: %s: %s\n", what, qPrintable(path));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanta_manual_pdf PAGE.html OUTPUT.pdf\n");
        return 2;
    }
    const QString pagePath = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString outputPath = QString::fromLocal8Bit(argv[2]);
    QFile page(pagePath);
    if (!page.open(QIODevice::ReadOnly))
        return fail("cannot read the manual page", pagePath);

    QTextDocument manual;
    // The pictures are named relative to the page.
    manual.setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(pagePath).toString());
    manual.setHtml(QString::fromUtf8(page.readAll()));

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly))
        return fail("cannot write", outputPath);
    {
        QPdfWriter writer(&output);
        writer.setResolution(kPrintResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm,
                                                   kPageMarginMm),
                                         QPageLayout::Millimeter));
        writer.setTitle(manual.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Orvanta"));
        manual.print(&writer);
    }
    if (!output.commit())
        return fail("cannot write", outputPath);
    return 0;
}
