// The dialogs of the PDF conversion, and the conversion through them with
// the system's Ghostscript.

#include "image_test_support.h"
#include "images/image_handle.h"
#include "images/pdf_conversion_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

// Groups the texts by widget type rather than by place on screen: labels first, then line edits,
// then radio buttons. The expected lists below follow that grouping, and a field that stopped
// being read-only would lose its suffix and fail the comparison.
QStringList texts(const QWidget& widget)
{
    QStringList all;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        all << label->text();
    for (const QLineEdit* edit : widget.findChildren<QLineEdit*>())
        all << edit->text() + (edit->isReadOnly() ? " (read-only)" : "");
    for (const QRadioButton* radio : widget.findChildren<QRadioButton*>())
        all << radio->text();
    return all;
}

// Answers the file-exists question when it comes up: `choice` and OK.
void answerExistingTiff(int choice)
{
    // The zero delay queues the answer until an event loop runs, which is the dialog's own while
    // it blocks the caller, so this must be called before the conversion. It fires once: if no
    // such dialog is the active modal widget at that moment, nothing is answered.
    QTimer::singleShot(0, [choice] {
        auto* dialog = dynamic_cast<CPdfToTiffFileExistDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        dialog->SetChoice(choice);
        dialog->accept();
    });
}

} // namespace

TEST(PdfDialogs, TheFileExistsQuestion)
{
    CPdfToTiffFileExistDlg dialog("/music/score.tif");
    EXPECT_EQ(dialog.windowTitle(), "PDF to Tiff conversion");
    EXPECT_EQ(texts(dialog), (QStringList{"File already exists:",
                                          "It seems to be previously converted version of this pdf.",
                                          "/music/score.tif (read-only)",
                                          "Delete this file and convert PDF again.",
                                          "Don't convert PDF, just use this file."}));
    EXPECT_EQ(dialog.Choice(), 0);
    EXPECT_EQ(dialog.Answer(QDialog::Accepted), ExistingTiffChoice::ConvertAgain);
    dialog.SetChoice(1);
    EXPECT_EQ(dialog.Choice(), 1);
    EXPECT_EQ(dialog.Answer(QDialog::Accepted), ExistingTiffChoice::UseExisting);
    // The choice is still 1 here, so a rejected dialog means Cancel whichever button is selected.
    EXPECT_EQ(dialog.Answer(QDialog::Rejected), ExistingTiffChoice::Cancel);
}

TEST(PdfDialogs, TheNoticeIsUpWhileItLives)
{
    CQtPdfConversionDialogs dialogs;
    std::unique_ptr<CConversionNotice> notice = dialogs.ShowNotice("/a/b.pdf", "/a/b.tif");
    // The texts are compared inside the count, for a visible notice alone, so the count of 1 below
    // also proves that the comparison ran.
    const auto visibleNotices = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<CPDFtoTIFFDlg*>(widget) != nullptr && widget->isVisible()) {
                ++count;
                EXPECT_EQ(texts(*widget),
                          (QStringList{"Orvanta is converting to TIFF the PDF file:",
                                       "Converted file will be saved as ", "Please wait...",
                                       "/a/b.pdf (read-only)", "/a/b.tif (read-only)"}));
            }
        return count;
    };
    EXPECT_EQ(visibleNotices(), 1);
    // Destroying the notice takes its window down; no close call is made.
    notice.reset();
    EXPECT_EQ(visibleNotices(), 0);
}

TEST(PdfDialogs, ConvertingThroughTheDialogs)
{
    TempFolder folder;
    const std::string pdf = folder.File("score.pdf");
    std::filesystem::copy_file(PagePath("two_pages.pdf"), pdf);
    const std::string tiff = TiffPathForPdf(pdf);
    ASSERT_TRUE(ConvertPdfToTiff(pdf, tiff));
    int count = 0;
    ASSERT_EQ(ImgGetPageCount(tiff.c_str(), &count), kImgOk);
    EXPECT_EQ(count, 2);

    // Asked again: kept as it is, then converted again.
    const auto written = std::filesystem::last_write_time(tiff);
    answerExistingTiff(1);
    EXPECT_TRUE(ConvertPdfToTiff(pdf, tiff));
    // The same write time shows that the file was left alone, where a page count could not tell it
    // from a new conversion.
    EXPECT_EQ(std::filesystem::last_write_time(tiff), written);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    // Three bytes that are no TIFF file, so the two pages counted afterwards must come from a new
    // conversion.
    WriteBytes(tiff, old);
    answerExistingTiff(0);
    EXPECT_TRUE(ConvertPdfToTiff(pdf, tiff));
    ASSERT_EQ(ImgGetPageCount(tiff.c_str(), &count), kImgOk);
    EXPECT_EQ(count, 2);
}
