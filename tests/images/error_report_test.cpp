// The Error Report: its lines, its texts, and the dialog.

#include "image_test_support.h"
#include "images/error_report.h"
#include "images/error_report_dialog.h"
#include "images/image_handle.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ErrorReport, LinesOfTheStack)
{
    // Each scan error gives one block: a line headed by its zero-based index, its text and a blank
    // line, so a count of 2 yields [0] and [1]. Line ends are CR LF here.
    EXPECT_EQ(ErrorReportText(2), "[0]  (0) Code=-1 (0, 0)\r\nError-Failure\r\n\r\n"
                                  "[1]  (0) Code=-1 (0, 0)\r\nError-Failure\r\n\r\n");
    EXPECT_EQ(ErrorReportText(0), "");
    // A negative count is treated like zero and gives an empty text.
    EXPECT_EQ(ErrorReportText(-3), "");
    struct Row {
        int code;
        const char* text;
    };
    // The last two codes have no text of their own and must get the common fallback.
    const Row rows[] = {
        {kImgOk, "Error-Success"},
        {kImgFailure, "Error-Failure"},
        {kImgPageOutOfRange, "Error-The specified page is outside the valid range"},
        {kImgUnknownFormat, "Error-Could not detect the format of this file"},
        {kImgCompressedBmp, "Error-BMP image is compressed"},
        {-2007, "Undefined Error"},
        {-9999, "Undefined Error"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ErrorCodeText(row.code), row.text) << row.code;
}

TEST(ErrorReport, TheDialogAppendsCopiesSavesAndClears)
{
    CErrorReportDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Error Report");
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons << button->text();
    // Comparing whole lists checks the order of the buttons as well as their captions.
    EXPECT_EQ(buttons, (QStringList{"&Close", "&Save Log...", "&To Clipboard", "&Clear Log"}));

    // Each call appends a block of its own, and the index starts at [0] again, so the log holds
    // the same block twice.
    dialog.AppendStack(1);
    dialog.AppendStack(1);
    // The dialog's log has bare LF line ends, unlike the CR LF of ErrorReportText.
    const QString line = "[0]  (0) Code=-1 (0, 0)\nError-Failure\n\n";
    EXPECT_EQ(dialog.LogText(), line + line);

    dialog.CopyLog();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line + line);

    TempFolder folder;
    const QString path = QString::fromStdString(folder.File("errors.log"));
    // The injected question answers with a fixed path, so SaveLog runs without a user choosing a
    // file.
    dialog.SetSavePathQuestion([&](QWidget*) { return path; });
    dialog.SaveLog();
    const std::vector<std::uint8_t> saved = ReadBytes(path.toStdString());
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(saved.data()),
                                static_cast<qsizetype>(saved.size())),
              line + line);
    // An empty path means no file was chosen: SaveLog must then write nothing, which leaves the
    // one file saved earlier in the folder.
    dialog.SetSavePathQuestion([](QWidget*) { return QString(); });
    dialog.ClearLog();
    dialog.SaveLog();
    EXPECT_EQ(dialog.LogText(), "");
    EXPECT_EQ(folder.Names().size(), 1u);
}

TEST(ErrorReport, ShownForAFailedScanOnly)
{
    EXPECT_EQ(ImgShowErrorReport(0), 0);
    QString shown;
    // ImgShowErrorReport blocks while its dialog is open, so the closing step has to be queued
    // before the call and runs from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CErrorReportDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // The text is copied out before accept, since the dialog is out of reach once the call
        // returns.
        shown = dialog->LogText();
        dialog->accept();
    });
    EXPECT_EQ(ImgShowErrorReport(2), 1);
    EXPECT_EQ(shown, "[0]  (0) Code=-1 (0, 0)\nError-Failure\n\n"
                     "[1]  (0) Code=-1 (0, 0)\nError-Failure\n\n");
}
