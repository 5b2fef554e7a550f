// Printing in the real program on a display of the test's own: File > Save
// as PDF asks for the file in its save dialog, typed with xdotool, and the
// file holds the score's pages; File > Print Preview shows the pages side
// by side (the screenshot is left in screenshots/print_preview.png).

#include "folder_watch.h"
#include "program_window.h"
#include "score_files.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr int kPages = 3;

// pdfinfo's page count of a file; -1 when it cannot read it.
int pdfPages(const std::string& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                           QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A page at the preview's 16 % is 397 pixels wide; the palettes' column and
// an open menu are white too, but narrower, and a page of the strip still
// at the window's 25 % before the preview's zoom is 620 pixels wide.
constexpr int kMinPageWidth = 350;
constexpr int kMaxPageWidth = 450;

// Whole white page columns of the preview's width met along a row of greys.
int pagesAcross(const std::vector<int>& row)
{
    int pages = 0;
    int run = 0;
    for (const int grey : row) {
        if (grey == 255) {
            ++run;
            continue;
        }
        pages += run >= kMinPageWidth && run <= kMaxPageWidth ? 1 : 0;
        run = 0;
    }
    return pages;
}

} // namespace

using PrintWindow = ProgramTest;

TEST_F(PrintWindow, SaveAsPdfAndPrintPreviewOnTheScreen)
{
    const std::string score = PathOf("Etudes.vov");
    ASSERT_TRUE(WriteTestScore(score, kPages));
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Etudes.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    // The File menu ends with Save as PDF, its recent file (the score) and
    // Exit: Alt+F opens it and three steps up reach Save as PDF. (Keys sent
    // after a window command in one call would reach that window as
    // synthetic events, which the program rightly ignores.)
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
    Shell("xdotool key Up Up Up Return");
    const std::string chooser = WaitForWindow("^Save as PDF$");
    ASSERT_FALSE(chooser.empty()) << "no save dialog";
    const std::string pdf = PathOf("Etudes printed.pdf");
    ASSERT_TRUE(ChooseFile(chooser, pdf)) << "the save dialog stayed";
    // The file is moved into place whole when the last page is done.
    EXPECT_TRUE(WaitForFolderChange(std::filesystem::path(pdf).parent_path().string(), kScreenTimeout, [&] {
        std::error_code error;
        return std::filesystem::file_size(pdf, error) > 0 && !error;
    })) << "no PDF was saved";
    EXPECT_EQ(pdfPages(pdf), kPages);

    // Print Preview lies two steps above Save as PDF.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
    Shell("xdotool key Up Up Up Up Up Return");
    constexpr int kProbeY = 300;
    std::vector<int> row;
    const std::string shot = ScreenshotShowing("print_preview.png", [&](const std::string& taken) {
        row = ImageGreys(taken, 0, kProbeY, VirtualDisplay::kWidth, 1);
        return pagesAcross(row) >= 2;
    });
    EXPECT_GE(pagesAcross(row), 2) << "the pages side by side at 16 % in " << shot;
    Quit(*running);
}
