// Save as PDF: pages drawn through the device context become a PDF file that
// Ghostscript renders with the drawing on it; a print that fails or is given
// up leaves the old file as it was.

#include "platform/pdf_printer_dc.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// At 100 pixels to the unit the page is 200 pixels wide, and the rectangles and sampled points in
// the tests are in those pixels.
constexpr PdfPage kPage{2.0, 1.0, 100};

// A file that cannot be opened reads as an empty string, so a comparison with expected contents
// fails instead of stopping the test.
std::string read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void write(const QString& path, const char* text)
{
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper,
    // not the test that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Renders every page of the PDF with Ghostscript at the page's resolution.
QList<QImage> render(const QString& pdf, const QDir& folder)
{
    QProcess gs;
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
              QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r100"),
              QStringLiteral("-o"), folder.filePath(QStringLiteral("page%d.png")), pdf});
    EXPECT_TRUE(gs.waitForFinished(60000));
    EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().toStdString();
    QList<QImage> pages;
    // Ghostscript numbers the pages from 1 and the loop stops at the first number without a file,
    // so the folder must hold no page images from an earlier run.
    for (int n = 1; QFile::exists(folder.filePath(QStringLiteral("page%1.png").arg(n))); ++n)
        pages.append(QImage(folder.filePath(QStringLiteral("page%1.png").arg(n))));
    return pages;
}

} // namespace

TEST(PdfPrinterDC, PagesGoIntoAPdfFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("score.pdf"));
    std::string error;
    auto dc = CreatePdfPrinterDC(path.toStdString(), kPage, &error);
    ASSERT_NE(dc, nullptr) << error;
    EXPECT_TRUE(dc->IsPrinting());
    EXPECT_FALSE(dc->IsRaster());
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 100);
    EXPECT_FALSE(dc->PatBlt({0, 0, 10, 10}, DSTINVERT)) << "a PDF file inverts nothing";
    // Drawn before any StartPage, this lands on the first page. The StartPage below therefore
    // begins the second page, and the file ends up with two.
    dc->FillSolidRect({10, 10, 60, 60}, RGB(0, 0, 0));
    ASSERT_TRUE(dc->StartPage());
    dc->FillSolidRect({150, 40, 190, 90}, RGB(0, 0, 0));
    EXPECT_FALSE(QFile::exists(path)) << "nothing is in place before the end";
    ASSERT_TRUE(dc->EndDoc(&error)) << error;
    dc.reset();

    EXPECT_EQ(read(path).substr(0, 5), "%PDF-");
    const QList<QImage> pages = render(path, QDir(folder.path()));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].width(), 200);
    // Point (30, 30) lies inside the first rectangle and (170, 60) inside the second, so each page
    // must be dark only at its own point. The limits 64 and 192 leave room for shades from the
    // rendering.
    EXPECT_LT(qGray(pages[0].pixel(30, 30)), 64);
    EXPECT_GT(qGray(pages[0].pixel(170, 60)), 192);
    EXPECT_LT(qGray(pages[1].pixel(170, 60)), 64);
}

TEST(PdfPrinterDC, AGivenUpPrintLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("score.pdf"));
    write(path, "old");
    {
        std::string error;
        auto dc = CreatePdfPrinterDC(path.toStdString(), kPage, &error);
        ASSERT_NE(dc, nullptr) << error;
        // The block ends without EndDoc, so destroying the context is what gives the print up.
        dc->FillSolidRect({10, 10, 60, 60}, RGB(0, 0, 0));
    }
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

TEST(PdfPrinterDC, RefusedTargets)
{
    QTemporaryDir folder;
    const QString readOnly = folder.filePath(QStringLiteral("locked.pdf"));
    write(readOnly, "old");
    ASSERT_EQ(chmod(readOnly.toLocal8Bit().constData(), 0444), 0);
    std::string error;
    // The refusal comes when the context is created, before anything is drawn, as a null pointer
    // with a reason in the error text.
    EXPECT_EQ(CreatePdfPrinterDC(readOnly.toStdString(), kPage, &error), nullptr);
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(read(readOnly), "old");

    // Cleared before each further case, or the text of the previous refusal would satisfy the
    // check.
    error.clear();
    EXPECT_EQ(CreatePdfPrinterDC(folder.path().toStdString(), kPage, &error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(CreatePdfPrinterDC(folder.filePath(QStringLiteral("a.pdf")).toStdString(),
                                 PdfPage{0, 1, 100}, &error),
              nullptr);
    EXPECT_FALSE(error.empty());
}
