#include "program_window.h"

#include "folder_watch.h"
#include "screen_image.h"

#include "app/settings_blocks.h"
#include "platform/resource_blob.h"
#include "platform/settings_store.h"
#include "score_files.h"
#include "platform/vov_document_block.h"
#include "vovdoc/auto_save.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

void ProgramTest::SetUp()
{
    ASSERT_TRUE(m_Folder.isValid());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const std::string folder = PathOf(name);
        ::mkdir(folder.c_str(), 0700);
        m_aEnvironment.push_back(std::string{name} + "=" + folder);
    }
    m_aEnvironment.push_back("QT_QPA_PLATFORM=offscreen");
    m_aEnvironment.push_back("ORVANTA_REPORT_FIRST_PAINT=1");
    // The first start greets the user with the About box, which stands
    // modal over everything for 15 seconds: the program of these tests has
    // started once already.
    StoreRunCount(1);
}

void ProgramTest::StoreRunCount(int count)
{
    std::array<std::uint8_t, ApplicationBlock::kSize> bytes{};
    const platform::CResourceBlob defaults(IDS_SETTING_APPLICATION, bytes.data(), bytes.size());
    ApplicationBlock application;
    application.Decode(bytes);
    application.m_wRunCount = static_cast<std::uint16_t>(count);
    const auto encoded = application.Encode();
    platform::SetSettingsFile(SettingsFile());
    EXPECT_TRUE(platform::WriteSettingBinary(IDS_SETTING_APPLICATION, encoded.data(), encoded.size()));
    platform::FlushSettings();
    platform::SetSettingsFile({});
}

std::string ProgramTest::PathOf(const std::string& name) const
{
    return m_Folder.filePath(QString::fromStdString(name)).toStdString();
}

std::string ProgramTest::Score(const std::string& name)
{
    const std::string path = PathOf(name);
    EXPECT_TRUE(WriteTestScore(path, 1));
    return path;
}

std::string ProgramTest::SettingsFile() const
{
    return PathOf("XDG_CONFIG_HOME") + "/Tervala/Orvanta 3.4 Vireo.ini";
}

std::unique_ptr<CProgramProcess> ProgramTest::Run(const std::vector<std::string>& arguments,
                                                  ProcessGroup group)
{
    auto program =
        std::make_unique<CProgramProcess>(ORVANTA_PROGRAM, arguments, m_aEnvironment, group);
    EXPECT_TRUE(program->Started());
    return program;
}

void ProgramTest::Quit(CProgramProcess& program) const
{
    program.Signal(SIGTERM);
    const std::optional<int> status = program.WaitForExit(kProgramExitTimeout);
    // What was on the screen tells why a program did not end.
    EXPECT_EQ(status, std::optional<int>(0)) << "windows left:\n" << VisibleWindows();
}

std::string ProgramTest::VisibleWindows() const
{
    return Shell("for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do "
                 "echo \"$(xdotool getwindowname $w 2>/dev/null)\" "
                 "$(xdotool getwindowgeometry $w 2>/dev/null | tr -s ' \\n' ' '); done");
}

std::vector<std::string> ProgramTest::RecentFiles() const
{
    platform::SetSettingsFile(SettingsFile());
    std::vector<std::string> files;
    for (int i = 1; i <= 4; ++i) {
        std::string file =
            platform::GetProfileString("Recent File List", "File" + std::to_string(i), "");
        if (!file.empty())
            files.push_back(std::move(file));
    }
    platform::SetSettingsFile({});
    return files;
}

void ProgramTest::UseDisplay(const VirtualDisplay& display)
{
    m_aEnvironment.push_back("QT_QPA_PLATFORM=xcb");
    m_aEnvironment.push_back("DISPLAY=" + display.Name());
    m_aEnvironment.push_back("LSAN_OPTIONS=suppressions=" ORVANTA_LSAN_X11_SUPPRESSIONS);
    m_pDisplay = std::make_unique<CXDisplayWatch>(display.Name());
    EXPECT_TRUE(m_pDisplay->Connected()) << "the test cannot watch " << display.Name();
}

namespace
{

// xdotool's `mousemove --sync` waits until the pointer has left the place it
// was at: sent to where the pointer already is, it waited 15 s for a move
// that never came (a second click on the same note) before it went on. Each
// such move therefore starts from a pixel beside its target. Moves with a
// button held (a drag) go where the press was not, and stay as they are.
std::string PointerMovesFromBeside(const std::string& command)
{
    static const std::regex syncedMove("mousemove --sync ([0-9]+) ([0-9]+)");
    const auto press = command.cbegin() + static_cast<std::ptrdiff_t>(
                                              std::min(command.find("mousedown"), command.size()));
    std::string moved;
    auto from = command.cbegin();
    for (std::sregex_iterator match(command.cbegin(), press, syncedMove), end; match != end;
         ++match) {
        const int x = std::stoi((*match)[1].str());
        const std::string y = (*match)[2].str();
        moved.append(from, (*match)[0].first);
        moved += "mousemove " + std::to_string(x > 0 ? x - 1 : x + 1) + " " + y + " " +
                 match->str();
        from = (*match)[0].second;
    }
    moved.append(from, command.cend());
    return moved;
}

} // namespace

std::string ProgramTest::Shell(const std::string& command) const
{
    return RunCommand(command.rfind("xdotool", 0) == 0 ? PointerMovesFromBeside(command) : command,
                      m_aEnvironment);
}

std::string ProgramTest::BackUpAfterEveryChange()
{
    // Auto-save mode 1 (every number of actions) with one action.
    VovDocumentBlock options{{kBuiltInVovDocument}};
    options.SetWord(2, 1);
    options.SetByte(8, kAutoSaveEveryActions);
    platform::SetSettingsFile(SettingsFile());
    EXPECT_TRUE(platform::WriteSettingBinary(IDS_SETTING_VOVDOCUMENT, options.m_abBytes.data(),
                                             options.m_abBytes.size()));
    platform::FlushSettings();
    platform::SetSettingsFile({});
    const std::string stateFolder = PathOf("XDG_STATE_HOME") + "/" +
                                    std::string{platform::kSettingsOrganisation} + "/" +
                                    std::string{platform::kSettingsApplication};
    std::filesystem::create_directories(stateFolder);
    return stateFolder + "/AutoSave.VOV";
}

void ProgramTest::BackUpEvery(int actions)
{
    VovDocumentBlock options{{kBuiltInVovDocument}};
    options.SetWord(2, static_cast<std::uint16_t>(actions));
    options.SetByte(8, kAutoSaveEveryActions);
    platform::SetSettingsFile(SettingsFile());
    EXPECT_TRUE(platform::WriteSettingBinary(IDS_SETTING_VOVDOCUMENT, options.m_abBytes.data(),
                                             options.m_abBytes.size()));
    platform::FlushSettings();
    platform::SetSettingsFile({});
}

std::string ProgramTest::UseFreshHome()
{
    const std::string home = PathOf("home");
    ::mkdir(home.c_str(), 0700);
    m_aEnvironment.push_back("HOME=" + home);
    // Empty: the program falls back to the home folder's state folder.
    m_aEnvironment.push_back("XDG_STATE_HOME=");
    return home + "/.local/state/" + std::string{platform::kSettingsOrganisation} + "/" +
           std::string{platform::kSettingsApplication} + "/AutoSave.VOV";
}

bool ProgramTest::KeyOpeningAWindow(const std::string& key) const
{
    const std::vector<std::uint32_t> before = m_pDisplay->Windows();
    Shell("xdotool key " + key);
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    for (;;) {
        const std::uint64_t seen = m_pDisplay->WindowChanges();
        for (const std::uint32_t window : m_pDisplay->Windows()) {
            if (std::find(before.begin(), before.end(), window) == before.end())
                return true;
        }
        if (!m_pDisplay->WaitForWindowChange(seen, deadline))
            return false;
    }
}

bool ProgramTest::KeyClosingAWindow(const std::string& key) const
{
    const std::uint64_t gone = m_pDisplay->WindowsGone();
    Shell("xdotool key " + key);
    return m_pDisplay->WaitForWindowGone(gone, std::chrono::steady_clock::now() + kScreenTimeout);
}

std::string ProgramTest::WaitForWindow(const std::string& name) const
{
    return waitForWindow(name, [](int) { return true; });
}

std::string ProgramTest::WaitForMainWindow() const
{
    return waitForWindow("^Orvanta", [](int width) { return width >= VirtualDisplay::kWidth / 2; });
}

std::string ProgramTest::WaitForQuestion() const
{
    return waitForWindow("^Orvanta 3.4 Vireo$",
                         [](int width) { return width > 0 && width < VirtualDisplay::kWidth / 2; });
}

std::string ProgramTest::waitForWindow(const std::string& name,
                                       const std::function<bool(int width)>& fits) const
{
    const std::regex pattern(name, std::regex::extended | std::regex::icase);
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    for (;;) {
        // The count first: a window that comes while the test looks is
        // waited for, not missed.
        const std::uint64_t seen = m_pDisplay->WindowChanges();
        for (const std::uint32_t window : m_pDisplay->Windows()) {
            if (std::regex_search(m_pDisplay->Name(window), pattern) &&
                fits(m_pDisplay->Width(window)))
                return std::to_string(window);
        }
        if (!m_pDisplay->WaitForWindowChange(seen, deadline))
            return {};
    }
}

bool ProgramTest::WaitForWindowGone(const std::string& window) const
{
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    for (;;) {
        const std::uint64_t seen = m_pDisplay->WindowChanges();
        if (!Shown(window))
            return true;
        if (!m_pDisplay->WaitForWindowChange(seen, deadline))
            return false;
    }
}

bool ProgramTest::Focus(const std::string& window) const
{
    return !window.empty() && Shell("xdotool windowfocus --sync " + window +
                                    " 2>/dev/null && echo focused") == "focused\n";
}

bool ProgramTest::Shown(const std::string& window) const
{
    return !window.empty() && m_pDisplay->Shown(static_cast<std::uint32_t>(std::stoul(window)));
}

bool ProgramTest::SaveAsMidiFormat1(const std::string& main, const std::string& typed,
                                    const std::string& written) const
{
    const std::string& path = written.empty() ? typed : written;
    // The chooser's file type box and name field, in pixels from its bottom.
    constexpr int kTypeRowFromBottom = 23;
    constexpr int kNameRowFromBottom = 53;
    if (!Focus(main) || !KeyOpeningAWindow("alt+f") || !KeyClosingAWindow("a"))
        return false;
    const std::string saveAs = WaitForWindow("^Save As$");
    if (saveAs.empty() || !Focus(saveAs))
        return false;
    const std::string box = Shell("xdotool getwindowgeometry --shell " + saveAs);
    const int centre = ShellValue(box, "X") + ShellValue(box, "WIDTH") / 2;
    const int bottom = ShellValue(box, "Y") + ShellValue(box, "HEIGHT");
    Shell("xdotool mousemove " + std::to_string(centre) + " " +
          std::to_string(bottom - kTypeRowFromBottom) + " click 5");
    Shell("xdotool click 5");
    Shell("xdotool mousemove " + std::to_string(centre) + " " +
          std::to_string(bottom - kNameRowFromBottom) + " click 1");
    Screenshot("save_as_midi.png");
    if (!ChooseFile(saveAs, typed))
        return false;
    // The program may ask whether to leave the articulations out; Enter
    // takes its first answer.
    const auto came = [&] { return std::filesystem::exists(path); };
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!WaitForFolderChange(folder, std::chrono::seconds(20), came))
        KeyClosingAWindow("Return");
    return WaitForFolderChange(folder, kScreenTimeout, came);
}

bool ProgramTest::ChooseFile(const std::string& chooser, const std::string& path) const
{
    if (!Focus(chooser))
        return false;
    // The path goes in through the clipboard: xdotool types characters that
    // its keymap lacks by remapping a key for each, and on a busy machine
    // some came out wrong, leaving a name no Return could open.
    Shell("printf '%s' '" + path + "' | xclip -selection clipboard >/dev/null 2>&1");
    Shell("xdotool key ctrl+a");
    Shell("xdotool key ctrl+v");
    // A chooser the program shows again comes as another window of the same
    // name: the Returns go on while a window of that name is on the screen,
    // or the path would stay typed in it with none pressed.
    const std::string name = m_pDisplay->Name(static_cast<std::uint32_t>(std::stoul(chooser)));
    const auto shown = [&] {
        if (Shown(chooser))
            return true;
        if (name.empty())
            return false;
        for (const std::uint32_t window : m_pDisplay->Windows()) {
            if (m_pDisplay->Name(window) == name)
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    while (shown()) {
        // A Return closes the chooser, or the completion's list over it; the
        // next one waits for a window to close, so that none reaches the
        // window under a chooser already closing.
        const std::uint64_t gone = m_pDisplay->WindowsGone();
        Shell("xdotool key Return");
        if (!m_pDisplay->WaitForWindowGone(gone, deadline)) {
            // What the chooser shows is what a person needs to see why.
            Screenshot("chooser_stayed.png");
            return false;
        }
    }
    return true;
}

std::string ProgramTest::Screenshot(const std::string& file) const
{
    std::filesystem::create_directories(ORVANTA_SCREENSHOT_DIR);
    const std::string shot = std::string{ORVANTA_SCREENSHOT_DIR} + "/" + file;
    // Read from the server by the test itself: a screenshot taken by a
    // program of its own cost more processor time than the program under
    // test on a busy machine.
    const CXDisplayWatch::Picture picture = m_pDisplay->Capture();
    const QImage image(picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                       QImage::Format_RGB32);
    KeepScreenshot(shot, image);
    // Written beside and renamed into place: a test program that reads a
    // file of the same name never reads it half-written.
    const std::string part = shot + "." + std::to_string(::getpid()) + ".part";
    if (!picture.pixels.empty() && image.save(QString::fromStdString(part), "PNG"))
        std::filesystem::rename(part, shot);
    else
        std::filesystem::remove(part);
    return shot;
}

std::string
ProgramTest::ScreenshotShowing(const std::string& file,
                               const std::function<bool(const std::string& shot)>& shows) const
{
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    for (;;) {
        // The count first: drawing during the screenshot brings another.
        const std::uint64_t seen = m_pDisplay->Drawings();
        std::string shot = Screenshot(file);
        if (shows(shot) || !m_pDisplay->WaitForDrawing(seen, deadline))
            return shot;
    }
}

std::string ProgramTest::ScreenshotShowingDialog(const std::string& file,
                                                 const std::string& window) const
{
    // The grey of a dialog's background, and the width of the margin it
    // shows at its left inside its frame, in pixels.
    constexpr int kDialogGrey = 239;
    constexpr int kMargin = 4;
    const std::string box = Shell("xdotool getwindowgeometry --shell " + window);
    const int x = ShellValue(box, "X");
    const int y = ShellValue(box, "Y");
    const int height = ShellValue(box, "HEIGHT");
    const auto allGrey = [](const std::vector<int>& greys) {
        return !greys.empty() && std::all_of(greys.begin(), greys.end(),
                                             [](int grey) { return grey == kDialogGrey; });
    };
    return ScreenshotShowing(file, [&](const std::string& shot) {
        return allGrey(ImageGreys(shot, x + 1, y + 1, kMargin, height - 2));
    });
}

int ShellValue(const std::string& output, const std::string& key)
{
    const std::size_t at = output.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + key.size() + 1);
}

std::vector<int> ImageGreys(const std::string& image, int x, int y, int width, int height)
{
    return CScreenImage(image).Greys({x, y, width, height});
}

std::pair<int, int> WhiteRun(const std::vector<int>& greys, int at)
{
    int first = at, last = at;
    while (first > 0 && greys[static_cast<std::size_t>(first - 1)] == 255)
        --first;
    while (last + 1 < static_cast<int>(greys.size()) &&
           greys[static_cast<std::size_t>(last + 1)] == 255)
        ++last;
    return {first, last};
}

int InkIn(const std::string& shot, const ShotRect& rect)
{
    return CScreenImage(shot).Ink(rect);
}

Paper PaperOf(const std::string& shot, const ShotRect& rect)
{
    const auto [red, blue] = CScreenImage(shot).MeanRedBlue(rect);
    return {red, blue};
}
