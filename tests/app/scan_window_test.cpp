// File > Scan Music > Acquire and Select Scanner chosen from the program's
// menu with the keyboard, on an X display of the test's own, with SANE's
// test backend as the only scanners (a private configuration); a scanned
// page opened in the image editor and saved from there.

#include "folder_watch.h"
#include "platform/settings_store.h"
#include "program_window.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{

// The backend that SANE loads for the test device; kept loaded for the
// whole run (see below).
constexpr const char* kTestBackend = ORVANTA_SANE_TEST_BACKEND;

// Greys taken for black and for white on the screen.
constexpr int kBlack = 40;
constexpr int kWhite = 245;
// Pixels of either that only a preview puts there (it is some 170 x 280).
constexpr long kPreviewInk = 10000;

} // namespace

namespace scan_window
{

class ScanWindow : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!std::filesystem::exists(kTestBackend))
            GTEST_SKIP() << "SANE's test backend is not installed";
    }
    // Runs the program on a display of the test's own with `devices`
    // scanners of SANE's test backend; false when Xvfb did not start.
    bool UseScreenWithScanners(int devices)
    {
        m_pScreen = std::make_unique<VirtualDisplay>();
        if (m_pScreen->Name().empty())
            return false;
        UseDisplay(*m_pScreen);
        UseTestScanners(devices);
        return true;
    }
    // The program sees `devices` scanners of SANE's test backend, which
    // scan a grid of 10 mm squares, and nothing else.
    void UseTestScanners(int devices)
    {
        const std::string sane = PathOf("sane");
        std::filesystem::create_directories(sane);
        std::ofstream{sane + "/dll.conf"} << "test\n";
        std::ofstream{sane + "/test.conf"} << "number_of_devices " << devices
                                              << "\ntest-picture \"Grid\"\n"
                                                 "geometry_max 400.0\n";
        const std::string suppressions = PathOf("lsan.supp");
        {
            std::ifstream x11{ORVANTA_LSAN_X11_SUPPRESSIONS};
            std::ofstream all{suppressions};
            all << x11.rdbuf() << "leak:libsane-test.so\n";
        }
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_aEnvironment.push_back("SANE_CONFIG_DIR=" + sane);
        m_aEnvironment.push_back("LSAN_OPTIONS=suppressions=" + suppressions);
        m_aEnvironment.push_back(std::string{"LD_PRELOAD="} + kTestBackend);
        // The preloaded backend comes before the sanitizers' runtime.
        m_aEnvironment.push_back(std::string{"ASAN_OPTIONS="} + (asan != nullptr ? asan : "") +
                                 ":verify_asan_link_order=0");
    }
    // Whether the running program has SANE's library mapped.
    static bool SaneLoaded(const CProgramProcess& running)
    {
        std::ifstream maps{"/proc/" + std::to_string(running.Pid()) + "/maps"};
        for (std::string line; std::getline(maps, line);)
            if (line.find("/libsane.so") != std::string::npos)
                return true;
        return false;
    }
    // The scanner the settings file names, as the program left it.
    std::string StoredScanner() const
    {
        platform::SetSettingsFile(SettingsFile());
        std::string stored = platform::GetProfileString("Settings", "ScannerDevice", "");
        platform::SetSettingsFile({});
        return stored;
    }
    // File > Scan Music > Acquire in `main`; the Scan dialog's window once
    // its preview of the test scanner's grid shows, empty when it did not.
    std::string AcquireWithPreview(const std::string& main) const
    {
        if (!Focus(main) || !KeyOpeningAWindow("alt+f") || !KeyOpeningAWindow("m"))
            return {};
        Shell("xdotool key a");
        const std::string dialog = WaitForWindow("^Scan$");
        if (dialog.empty())
            return {};
        // The preview control is the right third of the dialog; the grid
        // comes into it as black and white squares in about equal parts.
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + dialog);
        const int width = ShellValue(geometry, "WIDTH");
        const int height = ShellValue(geometry, "HEIGHT");
        const int left = ShellValue(geometry, "X") + width * 2 / 3;
        const int top = ShellValue(geometry, "Y");
        long black = 0;
        ScreenshotShowing("scan_dialog.png", [&](const std::string& taken) {
            const std::vector<int> pixels = ImageGreys(taken, left, top, width / 3, height);
            black = std::count_if(pixels.begin(), pixels.end(), [](int g) { return g < kBlack; });
            return black >= kPreviewInk;
        });
        return black >= kPreviewInk ? dialog : std::string{};
    }
    // Waits for a window named `name` (as WaitForWindow) that was not among
    // `before`; its id, empty when none came within kScreenTimeout.
    std::string WaitForNewWindow(const std::string& name,
                                 const std::vector<std::uint32_t>& before) const
    {
        const std::regex pattern(name, std::regex::extended | std::regex::icase);
        const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
        for (;;) {
            const std::uint64_t seen = m_pDisplay->WindowChanges();
            for (const std::uint32_t window : m_pDisplay->Windows()) {
                if (std::find(before.begin(), before.end(), window) == before.end() &&
                    std::regex_search(m_pDisplay->Name(window), pattern))
                    return std::to_string(window);
            }
            if (!m_pDisplay->WaitForWindowChange(seen, deadline))
                return {};
        }
    }
    // File > Scan Music > Select Scanner... in `main`; the chooser's window,
    // empty when none came.
    std::string OpenSelectScanner(const std::string& main) const
    {
        if (!Focus(main) || !KeyOpeningAWindow("alt+f") || !KeyOpeningAWindow("m"))
            return {};
        Shell("xdotool key s");
        return WaitForWindow("^Select Scanner$");
    }

    std::unique_ptr<VirtualDisplay> m_pScreen;
};

} // namespace scan_window

using scan_window::ScanWindow;

// The Scan dialog opens with "&Preview" ticked (the default settings), so it
// scans a preview of the test backend's grid of 10 mm squares at once and
// shows it reduced in its preview control, in black and white. Cancel ends
// it, and the program ends cleanly when asked to (the backend's reading
// thread resets SIGTERM, which the scanner source puts back).
//
// SANE unloads its backends when the library stops after each scan, and the
// test backend sometimes leaves the buffer of its reading thread behind,
// which the leak check would then report against an unknown library. The
// backend is preloaded (into the shell commands too, where it does
// nothing), so that it stays loaded and the suppression can name it.
TEST_F(ScanWindow, FileScanMusicAcquireShowsThePreviewOfTheTestScanner)
{
    ASSERT_TRUE(UseScreenWithScanners(1)) << "Xvfb did not start";

    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    // The menu offers scanning, yet nothing of SANE is loaded until a scan
    // is asked for.
    EXPECT_FALSE(SaneLoaded(*running)) << "SANE was loaded at start";
    const std::string dialog = AcquireWithPreview(main);
    ASSERT_FALSE(dialog.empty()) << "File > Scan Music > Acquire showed no preview of the grid";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + dialog);
    const int width = ShellValue(geometry, "WIDTH");
    const std::string shot = Screenshot("scan_dialog.png");
    const std::vector<int> pixels = ImageGreys(shot, ShellValue(geometry, "X") + width * 2 / 3,
                                               ShellValue(geometry, "Y"), width / 3,
                                               ShellValue(geometry, "HEIGHT"));
    const long black = std::count_if(pixels.begin(), pixels.end(), [](int g) { return g < kBlack; });
    const long white = std::count_if(pixels.begin(), pixels.end(), [](int g) { return g > kWhite; });
    EXPECT_GE(white, kPreviewInk) << shot;
    EXPECT_LT(std::abs(black - white), (black + white) / 4) << shot;
    EXPECT_TRUE(SaneLoaded(*running)) << "the scan was not made through SANE's library";

    ASSERT_TRUE(Focus(dialog));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the Scan dialog open";
    Quit(*running);
}

// Select Scanner lists both test scanners with the first chosen; the
// second, chosen with the keyboard, is the one the settings keep, and the
// next start offers it first, so that Return keeps it.
TEST_F(ScanWindow, SelectScannerKeepsTheChosenScannerAcrossAStart)
{
    ASSERT_TRUE(UseScreenWithScanners(2)) << "Xvfb did not start";
    {
        const auto running = Run({});
        const std::string main = WaitForMainWindow();
        ASSERT_FALSE(main.empty());
        const std::string chooser = OpenSelectScanner(main);
        ASSERT_FALSE(chooser.empty()) << "File > Scan Music > Select Scanner opened nothing";
        Screenshot("select_scanner.png");
        ASSERT_TRUE(Focus(chooser));
        // Down moves the closed list to the second scanner; Return is OK.
        Shell("xdotool key Down");
        ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left Select Scanner open";
        Quit(*running);
    }
    // SANE names the backend's scanners "test:0" and "test:1" (the library
    // is opened by its own name, so the preloaded backend does not stand in
    // for it).
    EXPECT_EQ(StoredScanner(), "test:1") << "the second test scanner is not the one kept";
    {
        const auto running = Run({});
        const std::string main = WaitForMainWindow();
        ASSERT_FALSE(main.empty());
        const std::string chooser = OpenSelectScanner(main);
        ASSERT_FALSE(chooser.empty()) << "Select Scanner did not open after the start";
        Screenshot("select_scanner_again.png");
        ASSERT_TRUE(Focus(chooser));
        ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left Select Scanner open";
        Quit(*running);
    }
    EXPECT_EQ(StoredScanner(), "test:1") << "the kept scanner was not offered first";
}

// A page scanned with the Scan dialog and opened with "Open Pages in Image
// Editor" of the choice that follows shows in a new image document. Its
// first Save asks for a name: Cancel writes nothing; a name whose file, once
// the format's extension is put on, already exists is asked about (the file
// dialog asked about none), and after No the name is asked again, the old
// file untouched; the next name is written as the page in PackBits TIFF.
TEST_F(ScanWindow, AScannedPageOpensInTheImageEditorAndIsSavedUnderANameTheUserAgreesTo)
{
    ASSERT_TRUE(UseScreenWithScanners(1)) << "Xvfb did not start";
    const std::string taken = PathOf("Taken.TIF");
    std::filesystem::copy_file(ORVANTA_IMAGE_PAGES "/melody.tif", taken);
    const std::string takenBefore = Shell("md5sum < " + taken);

    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const std::string dialog = AcquireWithPreview(main);
    ASSERT_FALSE(dialog.empty()) << "File > Scan Music > Acquire showed no preview of the grid";
    // "Multiple" is ticked (the default settings): after the page the
    // dialog asks for the next one, and its second button, Finish, ends
    // the scan.
    ASSERT_TRUE(Focus(dialog));
    const std::vector<std::uint32_t> before = m_pDisplay->Windows();
    Shell("xdotool key alt+s");
    const std::string nextPage = WaitForNewWindow("^Scan$", before);
    ASSERT_FALSE(nextPage.empty()) << "Scan asked for no next page";
    Screenshot("scan_next_page.png");
    ASSERT_TRUE(Focus(nextPage));
    Shell("xdotool key Tab");
    ASSERT_TRUE(KeyClosingAWindow("space"));
    ASSERT_TRUE(WaitForWindowGone(dialog)) << "the Scan dialog stayed after Finish";

    // The choice after the scan: its second button opens the pages in the
    // image editor.
    const std::string choice = WaitForWindow("^Scan$");
    ASSERT_FALSE(choice.empty()) << "no choice after the scan";
    Screenshot("scan_choice.png");
    ASSERT_TRUE(Focus(choice));
    Shell("xdotool key Tab");
    ASSERT_TRUE(KeyClosingAWindow("space")) << "the choice stayed open";

    // The page in the main window: the grid's black and white squares
    // cover much of it, where only the workspace's grey was.
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + main);
    const ShotRect client{ShellValue(geometry, "X"), ShellValue(geometry, "Y") + 100,
                          ShellValue(geometry, "WIDTH"), ShellValue(geometry, "HEIGHT") - 150};
    long black = 0;
    long white = 0;
    const std::string opened = ScreenshotShowing("scan_in_image_editor.png", [&](const std::string& shot) {
        const std::vector<int> pixels = ImageGreys(shot, client.x, client.y, client.width, client.height);
        black = std::count_if(pixels.begin(), pixels.end(), [](int g) { return g < kBlack; });
        white = std::count_if(pixels.begin(), pixels.end(), [](int g) { return g > kWhite; });
        return black >= kPreviewInk && white >= kPreviewInk;
    });
    EXPECT_GE(black, kPreviewInk) << "no scanned page in " << opened;
    EXPECT_GE(white, kPreviewInk) << opened;

    const auto savedImages = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Folder.path().toStdString())) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".TIF" || extension == ".BMP")
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto saveAs = [&] {
        if (!Focus(main))
            return std::string{};
        Shell("xdotool key ctrl+s");
        return WaitForWindow("^Save As$");
    };
    // The page was never saved: Save asks for a name, and Cancel keeps it
    // unsaved.
    std::string chooser = saveAs();
    ASSERT_FALSE(chooser.empty()) << "Save did not ask for a name";
    ASSERT_TRUE(Focus(chooser));
    ASSERT_TRUE(KeyClosingAWindow("Escape"));
    EXPECT_EQ(savedImages(), std::vector<std::string>{"Taken.TIF"}) << "Cancel wrote a file";

    // "Taken.tif", which no file is named, is written as Taken.TIF, which
    // exists: the program asks.
    chooser = saveAs();
    ASSERT_FALSE(chooser.empty()) << "Save after a Cancel did not ask for a name";
    ASSERT_TRUE(ChooseFile(chooser, PathOf("Taken.tif")));
    const std::string question = WaitForWindow("^Image$");
    ASSERT_FALSE(question.empty()) << "Taken.TIF was not asked about";
    Screenshot("scan_save_replace.png");
    ASSERT_TRUE(Focus(question));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "No left the question open";
    chooser = WaitForWindow("^Save As$");
    ASSERT_FALSE(chooser.empty()) << "after No the name was not asked again";
    EXPECT_EQ(Shell("md5sum < " + taken), takenBefore) << "Taken.TIF was written over";

    const std::string scanned = PathOf("Scanned.TIF");
    ASSERT_TRUE(ChooseFile(chooser, PathOf("Scanned")));
    EXPECT_TRUE(WaitForFolderChange(m_Folder.path().toStdString(), kScreenTimeout,
                                    [&] { return std::filesystem::exists(scanned); }))
        << "nothing saved";
    // One page, compressed with PackBits (ImageMagick's "RLE").
    EXPECT_EQ(Shell("identify -format '%C\\n' " + scanned), "RLE\n");
    EXPECT_EQ(Shell("md5sum < " + taken), takenBefore);
    EXPECT_EQ(savedImages(), (std::vector<std::string>{"Scanned.TIF", "Taken.TIF"}));
    Quit(*running);
}
