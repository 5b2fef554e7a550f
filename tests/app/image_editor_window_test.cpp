// The image editor in the real program on a display of the test's own: a
// page engraved by LilyPond and written as CCITT Group 4 TIFF by
// Ghostscript is opened through File > Open and shows on the screen; Image >
// Rotate > Left turns it; a line drawn with Image > Line and Save As make a
// file whose size is the turned page's and whose only change from the page
// turned by ImageMagick is the line. The screenshots are left in
// screenshots/image_editor_*.png.

#include "folder_watch.h"
#include "program_window.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A row of the screen across the page's window.
constexpr int kProbeRow = 450;

// The longest run of white (255) pixels in a row of greys: the page's
// width on the screen.
std::pair<int, int> widestWhite(const std::vector<int>& row)
{
    std::pair<int, int> best{0, -1};
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
        if (row[static_cast<std::size_t>(x)] != 255)
            continue;
        const std::pair<int, int> run = WhiteRun(row, x);
        if (run.second - run.first > best.second - best.first)
            best = run;
        x = run.second;
    }
    return best;
}

} // namespace

using ImageEditorWindow = ProgramTest;

TEST_F(ImageEditorWindow, OpenTurnDrawAndSaveAPage)
{
    const std::string page = PathOf("Melody.tif");
    std::filesystem::copy_file(ORVANTA_IMAGE_PAGES "/melody.tif", page);
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const std::string empty = Screenshot("image_editor_empty.png");
    const int inkBefore = InkIn(empty, {0, 150, VirtualDisplay::kWidth, 550});

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+o");
    const std::string chooser = WaitForWindow("^Open$");
    ASSERT_FALSE(chooser.empty()) << "File > Open opened no file chooser";
    ASSERT_TRUE(ChooseFile(chooser, page)) << "the file chooser stayed";
    ASSERT_TRUE(running->WaitForLine("first-paint Melody.tif", kScreenTimeout))
        << "the page's window never painted";
    // The staves of the page: far more dark pixels than the empty frame had.
    int inkOpened = 0;
    const std::string opened = ScreenshotShowing("image_editor_opened.png", [&](const std::string& shot) {
        inkOpened = InkIn(shot, {0, 150, VirtualDisplay::kWidth, 550});
        return inkOpened > inkBefore + 2000;
    });
    EXPECT_GT(inkOpened, inkBefore + 2000) << "no page ink in " << opened;
    const int uprightWidth = [&] {
        const auto run = widestWhite(ImageGreys(opened, 0, kProbeRow, VirtualDisplay::kWidth, 1));
        return run.second - run.first + 1;
    }();
    EXPECT_GT(uprightWidth, 500) << "the page at 25 % is 620 pixels wide";

    // Image > Rotate > Left: the page lies on its side, wider on the screen.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+i")) << "no Image menu";
    ASSERT_TRUE(KeyOpeningAWindow("r")) << "no Rotate submenu";
    ASSERT_TRUE(KeyClosingAWindow("l"));
    std::pair<int, int> across;
    const std::string turned = ScreenshotShowing("image_editor_turned.png", [&](const std::string& shot) {
        across = widestWhite(ImageGreys(shot, 0, kProbeRow, VirtualDisplay::kWidth, 1));
        return across.second - across.first + 1 > uprightWidth + 100;
    });
    EXPECT_GT(across.second - across.first + 1, uprightWidth + 100) << "not turned in " << turned;

    // Image > Line, then a line across white paper in the middle of the row.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+i"));
    ASSERT_TRUE(KeyClosingAWindow("l"));
    const int from = across.first + 20;
    const int to = std::min(across.second - 20, from + 150);
    Shell("xdotool mousemove " + std::to_string(from) + " " + std::to_string(kProbeRow) +
          " mousedown 1");
    Shell("xdotool mousemove " + std::to_string((from + to) / 2) + " " +
          std::to_string(kProbeRow));
    Shell("xdotool mousemove " + std::to_string(to) + " " + std::to_string(kProbeRow) +
          " mouseup 1");
    const std::string drawn = ScreenshotShowing("image_editor_line.png", [&](const std::string& shot) {
        return InkIn(shot, {from + 5, kProbeRow - 2, to - from - 10, 5}) > (to - from) / 2;
    });
    EXPECT_GT(InkIn(drawn, {from + 5, kProbeRow - 2, to - from - 10, 5}), (to - from) / 2)
        << "no line in " << drawn;

    // File > Save As: a one-page document is proposed as PackBits TIFF.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f"));
    ASSERT_TRUE(KeyClosingAWindow("a"));
    const std::string saveAs = WaitForWindow("^Save As$");
    ASSERT_FALSE(saveAs.empty()) << "no Save As dialog";
    const std::string saved = PathOf("Turned");
    ASSERT_TRUE(ChooseFile(saveAs, saved));
    const std::string file = saved + ".TIF";
    // The file is moved into place whole when it is written.
    EXPECT_TRUE(WaitForFolderChange(m_Folder.path().toStdString(), kScreenTimeout,
                                    [&] { return std::filesystem::exists(file); }))
        << "nothing saved";
    EXPECT_EQ(Shell("identify -format '%w %h %[tiff:compression]' " + file), "3508 2480 PackBits");
    // The only difference from the page turned by ImageMagick is the line.
    const std::string expected = PathOf("expected.tif");
    Shell("convert " + page + " -rotate -90 " + expected);
    const std::string differing = Shell("compare -metric AE " + file + " " + expected +
                                        " null: 2>&1");
    const long changed = std::strtol(differing.c_str(), nullptr, 10);
    EXPECT_GT(changed, 300) << differing;
    EXPECT_LT(changed, 20000) << differing;
    Quit(*running);
}
