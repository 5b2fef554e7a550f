// File > Recognize chosen from the program's menu with the keyboard, as a
// user does, on an X display of the test's own.

#include "app/settings_blocks.h"
#include "images/recognition_options.h"
#include "platform/settings_store.h"
#include "program_window.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

class RecognizeWindow : public ProgramTest
{
protected:
    // Starts the program on the test's display and chooses File > Recognize
    // with the keys: Alt+F opens the File menu and R its Recognize item (the
    // one item whose mnemonic is R). Begin Recognition is then focused.
    void openBeginRecognition()
    {
        ASSERT_FALSE(m_Display.Name().empty()) << "Xvfb did not start";
        UseDisplay(m_Display);
        m_pRunning = Run({});
        ASSERT_TRUE(Focus(WaitForMainWindow()));
        ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
        Shell("xdotool key r");
        m_strDialog = WaitForWindow("^Begin Recognition$");
        ASSERT_FALSE(m_strDialog.empty()) << "File > Recognize did not open Begin Recognition";
        ASSERT_TRUE(Focus(m_strDialog));
    }

    const VirtualDisplay m_Display;
    std::unique_ptr<CProgramProcess> m_pRunning;
    std::string m_strDialog;
};

} // namespace

// Begin Recognition comes up on its Options tab. Alt+E ticks "&Endings";
// Cancel stores the options all the same, with the voice mode 0, and the
// settings keep them when the program ends.
TEST_F(RecognizeWindow, FileRecognizeOpensBeginRecognition)
{
    ASSERT_NO_FATAL_FAILURE(openBeginRecognition());
    Shell("xdotool key alt+e");
    Screenshot("begin_recognition.png");
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left Begin Recognition open";
    Quit(*m_pRunning);

    platform::SetSettingsFile(SettingsFile());
    std::array<std::uint8_t, kVovDocumentBlockSize> block{};
    const bool stored =
        platform::GetSettingBinary(IDS_SETTING_VOVDOCUMENT, block.data(), block.size());
    platform::SetSettingsFile({});
    ASSERT_TRUE(stored);
    const std::optional<RecognitionOptions> options = DecodeRecognitionOptions(block);
    ASSERT_TRUE(options.has_value());
    EXPECT_NE(options->m_wFlags & kRecEndings, 0) << "the ticked box is kept";
    EXPECT_NE(options->m_wFlags & kRecTriplets, 0) << "the other options as they were";
    EXPECT_EQ(options->m_bVoiceMode, 0);
}

// An engraved page recognised through the menus: Begin Recognition's Add
// Files takes the page's path, Begin Recognition recognises it into a new
// score, and the System Report then says what was found; Enter ("Open VOV
// file") asks where the score goes, proposing the page's name, and the
// score is written where the user says, its five systems with it.
TEST_F(RecognizeWindow, ARecognisedPageEndsWithTheSystemReportAndItsFirstSave)
{
    const std::string page = std::string(ORVANTA_RECOGNITION_DATA) + "/groups-1.tif";
    const std::string saved = PathOf("recognised.vov");
    ASSERT_NO_FATAL_FAILURE(openBeginRecognition());
    const std::string& dialog = m_strDialog;
    Shell("xdotool key alt+a");
    const std::string chooser = WaitForWindow("^Open$");
    ASSERT_FALSE(chooser.empty()) << "Add Files to List opened no file chooser";
    ASSERT_TRUE(ChooseFile(chooser, page)) << "the file chooser stayed";
    Screenshot("begin_recognition_page.png");
    // Begin Recognition, the left one of the two buttons at the bottom, is
    // offered once the page's row is listed, after the page has been read;
    // while a progress window shows, the program takes no clicks. The
    // button is clicked, and clicked again each time a window goes (the
    // progress window, or the dialog itself), until the dialog is gone.
    // (Alt+B would reach "Heavy beams" as well.)
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + dialog);
    const std::string begin =
        std::to_string(ShellValue(geometry, "X") + ShellValue(geometry, "WIDTH") / 4) + " " +
        std::to_string(ShellValue(geometry, "Y") + ShellValue(geometry, "HEIGHT") - 22);
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    while (Shown(dialog)) {
        const std::uint64_t gone = m_pDisplay->WindowsGone();
        Shell("xdotool mousemove " + begin + " click 1");
        ASSERT_TRUE(m_pDisplay->WaitForWindowGone(gone, deadline))
            << "Begin Recognition stayed after its button was clicked";
    }

    const std::string report = WaitForWindow("^System Report");
    Screenshot("system_report.png");
    ASSERT_FALSE(report.empty()) << "no System Report after the recognition";
    ASSERT_TRUE(Focus(report));
    Shell("xdotool key Return");
    const std::string saveAs = WaitForWindow("^Save As$");
    ASSERT_FALSE(saveAs.empty()) << "Open VOV file asked nowhere to save the score";
    Screenshot("system_report_save_as.png");
    ASSERT_TRUE(ChooseFile(saveAs, saved)) << "the Save As dialog stayed";
    // The save ends with the score's window under its new name.
    EXPECT_FALSE(WaitForWindow("recognised\\.vov").empty()) << "no window shows the saved score";
    Quit(*m_pRunning);
    ASSERT_TRUE(std::filesystem::exists(saved)) << "the recognised score was not saved";

    CEMFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(saved));
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    ASSERT_NE(SelectScorePart(context, 3, 0), 0);
    EXPECT_STREQ(GetScorePartName(context, 3), "groups-1");
    ASSERT_NE(SelectPage(context, 3, 0), 0);
    EXPECT_EQ(GetSystemCount(context, 3), 5);
    ResetCursor(context, 3);
}
