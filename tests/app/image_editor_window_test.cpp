// The image editor in the real program on a display of the test's own: a
// page engraved by LilyPond and written as CCITT Group 4 TIFF by
// Ghostscript is opened through File > Open and shows on the screen; Image >
// Rotate > Left turns it; a line drawn with Image > Line and Save As make a
// file whose size is the turned page's and whose only change from the page
// turned by ImageMagick is the line. The screenshots are left in
// screenshots/image_editor_*.png.

#include "folder_watch.h"
#include "program_window.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A row of the screen across the page's lower, white part: the page
// (1240 x 1748 pixels) shows at 25 % from just below the toolbars.
constexpr int kProbeRow = 350;

// Darker than this (0..255) on the screen is the drawn line's grey.
constexpr int kLineGrey = 200;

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
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+o");
    const std::string chooser = WaitForWindow("^Open$");
    ASSERT_FALSE(chooser.empty()) << "File > Open opened no file chooser";
    ASSERT_TRUE(ChooseFile(chooser, page)) << "the file chooser stayed";
    ASSERT_TRUE(running->WaitForLine("first-paint Melody.tif", kScreenTimeout))
        << "the page's window never painted";
    // The page: white paper across the probe row, and the staves' ink
    // above it.
    std::pair<int, int> upright{0, -1};
    int staffInk = 0;
    const std::string opened = ScreenshotShowing("image_editor_opened.png", [&](const std::string& shot) {
        upright = widestWhite(ImageGreys(shot, 0, kProbeRow, VirtualDisplay::kWidth, 1));
        staffInk = upright.second > upright.first
                       ? InkIn(shot, {upright.first, 80, upright.second - upright.first, 200})
                       : 0;
        return upright.second - upright.first > 250 && staffInk > 2000;
    });
    EXPECT_GT(upright.second - upright.first, 250) << "the page at 25 % is 310 pixels wide";
    EXPECT_GT(staffInk, 2000) << "no staves in " << opened;
    // The page's white margin in the probe row gives its left and right
    // edges; in a column near its right edge the white runs down to the
    // page's foot.
    const int column = upright.second - 20;
    const int uprightFoot =
        WhiteRun(ImageGreys(opened, column, 0, 1, VirtualDisplay::kHeight), kProbeRow).second;

    // Image > Rotate > Left: the page lies on its side, so its foot rises
    // (by 1748 - 1240 pixels at 25 %: 127 on the screen).
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+i")) << "no Image menu";
    ASSERT_TRUE(KeyOpeningAWindow("r")) << "no Rotate submenu";
    ASSERT_TRUE(KeyClosingAWindow("l"));
    int turnedFoot = uprightFoot;
    const std::string turned = ScreenshotShowing("image_editor_turned.png", [&](const std::string& shot) {
        turnedFoot = WhiteRun(ImageGreys(shot, column, 0, 1, VirtualDisplay::kHeight), kProbeRow).second;
        return turnedFoot < uprightFoot - 100;
    });
    EXPECT_LT(turnedFoot, uprightFoot - 100) << "not turned in " << turned;

    // Image > Line, then a line across the white right part of the turned
    // page, whose staves now stand at its left.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+i"));
    ASSERT_TRUE(KeyClosingAWindow("l"));
    const int from = upright.first + 250;
    const int to = from + 150;
    Shell("xdotool mousemove " + std::to_string(from) + " " + std::to_string(kProbeRow) +
          " mousedown 1");
    Shell("xdotool mousemove " + std::to_string((from + to) / 2) + " " +
          std::to_string(kProbeRow));
    Shell("xdotool mousemove " + std::to_string(to) + " " + std::to_string(kProbeRow) +
          " mouseup 1");
    // At 25 % the 4-pixel line is one or two rows of grey on white.
    const auto inkAlong = [&](const std::string& shot) {
        const std::vector<int> greys = ImageGreys(shot, from + 5, kProbeRow - 2, to - from - 10, 5);
        return std::count_if(greys.begin(), greys.end(), [](int grey) { return grey < kLineGrey; });
    };
    const std::string drawn = ScreenshotShowing(
        "image_editor_line.png", [&](const std::string& shot) { return inkAlong(shot) > (to - from) / 2; });
    EXPECT_GT(inkAlong(drawn), (to - from) / 2) << "no line in " << drawn;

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
    // ImageMagick names PackBits "RLE".
    EXPECT_EQ(Shell("identify -format '%w %h %C' " + file), "1748 1240 RLE\n");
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
