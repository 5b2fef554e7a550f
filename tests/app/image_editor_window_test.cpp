// The image editor in the real program on a display of the test's own: a
// page engraved by LilyPond and written as CCITT Group 4 TIFF by
// Ghostscript is opened through File > Open and shows on the screen; Image >
// Rotate > Left turns it; a line drawn with Image > Line and Save As make a
// file whose size is the turned page's and whose only change from the page
// turned by ImageMagick is the line. A PDF of two pages engraved by
// LilyPond, opened the same way or named on the command line, is turned
// into a TIFF file beside it whose first page shows; a colour BMP opens as
// a grey page. The session's end while the pages of a long file are read
// ends the program once they are. The screenshots are left in
// screenshots/image_editor_*.png.

#include "folder_watch.h"
#include "program_window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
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

namespace image_editor_window
{

// The page shown in a screenshot: the widest run of white across the probe
// row (its left and right edges) and the ink above it, where the staves are.
struct PageOnScreen {
    std::pair<int, int> paper{0, -1};
    int staffInk = 0;
    int Width() const { return paper.second - paper.first; }
};

PageOnScreen pageIn(const std::string& shot)
{
    PageOnScreen page;
    page.paper = widestWhite(ImageGreys(shot, 0, kProbeRow, VirtualDisplay::kWidth, 1));
    if (page.Width() > 0)
        page.staffInk = InkIn(shot, {page.paper.first, 80, page.Width(), 200});
    return page;
}

class ImageEditorWindow : public ProgramTest
{
protected:
    // Starts the program on a display of the test's own and chooses `file`
    // in File > Open; false when a step found no window.
    bool StartAndChoose(const std::string& file)
    {
        m_pDisplay = std::make_unique<VirtualDisplay>();
        if (m_pDisplay->Name().empty())
            return false;
        UseDisplay(*m_pDisplay);
        m_pRunning = Run({});
        m_strMain = WaitForMainWindow();
        if (m_strMain.empty() || !Focus(m_strMain))
            return false;
        Shell("xdotool key ctrl+o");
        const std::string chooser = WaitForWindow("^Open$");
        return !chooser.empty() && ChooseFile(chooser, file);
    }

    // Opens `file` with File > Open; false unless the window titled `title`
    // painted.
    bool OpenWithFileOpen(const std::string& file, const std::string& title)
    {
        return StartAndChoose(file) &&
               m_pRunning->WaitForLine("first-paint " + title, kScreenTimeout);
    }

    // Writes `pages` copies of an engraved A4 page at 300 dpi into the TIFF
    // `file` with tiffcp; false unless the file holds them all.
    bool WritePageCopies(const std::string& file, int pages) const
    {
        const std::string page = ORVANTA_RECOGNITION_DATA "/groups-1.tif";
        std::string copies;
        for (int i = 0; i < pages; ++i)
            copies += page + " ";
        Shell("tiffcp " + copies + file);
        return std::strtol(
                   Shell("tiffinfo " + file + " 2>/dev/null | grep -c '^TIFF Directory'").c_str(),
                   nullptr, 10) == pages;
    }

    std::unique_ptr<VirtualDisplay> m_pDisplay;
    std::unique_ptr<CProgramProcess> m_pRunning;
    std::string m_strMain;
};

} // namespace image_editor_window

using image_editor_window::ImageEditorWindow;
using image_editor_window::PageOnScreen;
using image_editor_window::pageIn;

TEST_F(ImageEditorWindow, OpenTurnDrawAndSaveAPage)
{
    const std::string page = PathOf("Melody.tif");
    std::filesystem::copy_file(ORVANTA_IMAGE_PAGES "/melody.tif", page);
    ASSERT_TRUE(OpenWithFileOpen(page, "Melody.tif")) << "the page's window never painted";
    const auto& running = m_pRunning;
    const std::string& main = m_strMain;
    // The page: white paper across the probe row, and the staves' ink
    // above it.
    PageOnScreen shown;
    const std::string opened = ScreenshotShowing("image_editor_opened.png", [&](const std::string& shot) {
        shown = pageIn(shot);
        return shown.Width() > 250 && shown.staffInk > 2000;
    });
    EXPECT_GT(shown.Width(), 250) << "the page at 25 % is 310 pixels wide";
    EXPECT_GT(shown.staffInk, 2000) << "no staves in " << opened;
    const std::pair<int, int> upright = shown.paper;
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

TEST_F(ImageEditorWindow, OpeningAPdfShowsItsPagesTurnedIntoATiffFile)
{
    const std::string pdf = PathOf("Duet.pdf");
    std::filesystem::copy_file(ORVANTA_IMAGE_PAGES "/two_pages.pdf", pdf);
    const std::string tiff = PathOf("Duet.tif");
    long pageWidth = 0;
    // Dark pixels of the first page's one staff of six notes at 25 %.
    constexpr int kOneStaffInk = 800;
    ASSERT_TRUE(OpenWithFileOpen(pdf, "Duet.tif")) << "the converted pages never painted";
    // Both pages, black and white, at 350 dpi: as wide as Ghostscript
    // renders the PDF's first page at that resolution.
    EXPECT_EQ(Shell("identify -format '%z\\n' " + tiff), "1\n1\n");
    const std::string rendered = PathOf("rendered.tif");
    Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -r350 -sDEVICE=tiffg4 -dFirstPage=1 -dLastPage=1 "
          "-sOutputFile=" + rendered + " " + pdf);
    const std::string width = Shell("identify -format '%w' " + tiff + "[0]");
    EXPECT_EQ(width, Shell("identify -format '%w' " + rendered));
    pageWidth = std::strtol(width.c_str(), nullptr, 10) / 4;
    // The first page in the window.
    PageOnScreen shown;
    const std::string shot = ScreenshotShowing("image_editor_pdf.png", [&](const std::string& taken) {
        shown = pageIn(taken);
        return shown.Width() > pageWidth - 10 && shown.staffInk > kOneStaffInk;
    });
    EXPECT_GT(shown.Width(), pageWidth - 10) << "the page at 25 % is " << pageWidth << " pixels wide";
    EXPECT_GT(shown.staffInk, kOneStaffInk) << "no staff in " << shot;
    Quit(*m_pRunning);
}

// A PDF named on the command line opens as the TIFF file its pages are
// turned into, and the program stays with it: the PDF's own document never
// opens, which must not count as a command line of which nothing opened.
TEST_F(ImageEditorWindow, APdfNamedOnTheCommandLineOpensAsItsTiffAndTheProgramStays)
{
    const std::string pdf = PathOf("Duet.pdf");
    std::filesystem::copy_file(ORVANTA_IMAGE_PAGES "/two_pages.pdf", pdf);
    m_pDisplay = std::make_unique<VirtualDisplay>();
    ASSERT_FALSE(m_pDisplay->Name().empty()) << "Xvfb did not start";
    UseDisplay(*m_pDisplay);
    m_pRunning = Run({pdf});
    ASSERT_TRUE(m_pRunning->WaitForLine("first-paint Duet.tif", kScreenTimeout))
        << "the converted pages never painted";
    m_strMain = WaitForMainWindow();
    ASSERT_FALSE(m_strMain.empty()) << "the program ended with the pages open";
    EXPECT_FALSE(WaitForWindow("\\[Duet\\.tif]$").empty()) << "no window for the pages";
    PageOnScreen shown;
    const std::string shot = ScreenshotShowing("image_editor_pdf_argument.png", [&](const std::string& taken) {
        shown = pageIn(taken);
        return shown.Width() > 250 && shown.staffInk > 800;
    });
    EXPECT_GT(shown.staffInk, 800) << "no staff in " << shot;
    Quit(*m_pRunning);
}

// A colour BMP page (24 bits a pixel, as ImageMagick writes one) opens
// through File > Open and shows; the editor holds it as an 8-bit grey page,
// which Save As (PackBits TIFF proposed for one page) writes: libtiff's
// tiffinfo reads one 8-bit sample a pixel.
TEST_F(ImageEditorWindow, AColourBmpPageOpensAsGrey)
{
    const std::string page = PathOf("Melody.bmp");
    Shell("convert " ORVANTA_IMAGE_PAGES "/melody.tif -type TrueColor BMP3:" + page);
    // The bits a pixel of the BMP's header (biBitCount, bytes 28 and 29).
    ASSERT_EQ(std::strtol(Shell("od -An -tu2 -j28 -N2 " + page).c_str(), nullptr, 10), 24)
        << "not a colour BMP";
    ASSERT_TRUE(OpenWithFileOpen(page, "Melody.bmp")) << "the page's window never painted";
    PageOnScreen shown;
    const std::string opened = ScreenshotShowing("image_editor_bmp.png", [&](const std::string& shot) {
        shown = pageIn(shot);
        return shown.Width() > 250 && shown.staffInk > 2000;
    });
    EXPECT_GT(shown.Width(), 250) << "the page at 25 % is 310 pixels wide";
    EXPECT_GT(shown.staffInk, 2000) << "no staves in " << opened;

    ASSERT_TRUE(Focus(m_strMain));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f"));
    ASSERT_TRUE(KeyClosingAWindow("a"));
    const std::string saveAs = WaitForWindow("^Save As$");
    ASSERT_FALSE(saveAs.empty()) << "no Save As dialog";
    ASSERT_TRUE(ChooseFile(saveAs, PathOf("Grey")));
    const std::string file = PathOf("Grey.TIF");
    EXPECT_TRUE(WaitForFolderChange(m_Folder.path().toStdString(), kScreenTimeout,
                                    [&] { return std::filesystem::exists(file); }))
        << "nothing saved";
    const std::string info = Shell("tiffinfo " + file + " 2>/dev/null");
    EXPECT_NE(info.find("Image Width: 1240 Image Length: 1748"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 1"), std::string::npos) << info;
    Quit(*m_pRunning);
}

// The session ends (SIGTERM) while File > Open reads a file of many pages
// under its progress window, which offers Cancel: the end comes once the
// read is done, and the program ends cleanly. (The progress window's input
// blocker took the main window's close for the user's and dropped it: the
// program stayed.)
TEST_F(ImageEditorWindow, AnEndWhileAFileIsReadComesOnceTheReadIsDone)
{
    // A4 pages at 300 dpi, as many as the editor opens without a word: the
    // read outlasts the signal's delivery many times over.
    const std::string file = PathOf("Long.tif");
    ASSERT_TRUE(WritePageCopies(file, 32));
    ASSERT_TRUE(StartAndChoose(file));
    // The progress window bears the program's name, as a question does.
    const std::string progress = WaitForQuestion();
    ASSERT_FALSE(progress.empty()) << "no progress window while the pages are read";
    m_pRunning->Signal(SIGTERM);
    Screenshot("image_editor_reading_at_the_end.png");
    EXPECT_EQ(m_pRunning->WaitForExit(kProgramExitTimeout), std::optional<int>{0})
        << "the program did not end after the read";
}

// The session ends (SIGTERM) while the editor's notice that a file holds more
// pages than it opens is on the screen: the notice has only OK, which the
// end answers, and the program ends, whether the file came through File >
// Open or on the command line, while the program starts. (Escape and the
// close box leave such a notice open, so the end waited for it for ever.)
TEST_F(ImageEditorWindow, AnEndAnswersANoticeWithItsOnlyButton)
{
    // One page more than the editor opens.
    const std::string file = PathOf("Longer.tif");
    ASSERT_TRUE(WritePageCopies(file, 33));
    for (const bool onTheCommandLine : {false, true}) {
        SCOPED_TRACE(onTheCommandLine ? "on the command line" : "through File > Open");
        if (onTheCommandLine) {
            m_pRunning = Run({file});
        } else {
            ASSERT_TRUE(StartAndChoose(file));
        }
        // The notice bears the editor's caption.
        const std::string notice = WaitForWindow("^Image$");
        ASSERT_FALSE(notice.empty()) << "no notice of the pages left out";
        Screenshot(onTheCommandLine ? "image_editor_pages_cut_at_the_start.png"
                                    : "image_editor_pages_cut_at_the_end.png");
        m_pRunning->Signal(SIGTERM);
        EXPECT_EQ(m_pRunning->WaitForExit(kProgramExitTimeout), std::optional<int>{0})
            << "the notice kept the program from ending";
    }
}
