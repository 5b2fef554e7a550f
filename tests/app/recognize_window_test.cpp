// File > Recognize chosen from the program's menu with the keyboard, as a
// user does, on an X display of the test's own.

#include "program_window.h"

#include "app/settings_blocks.h"
#include "images/recognition_options.h"
#include "platform/settings_store.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

// Alt+F opens the File menu and R its Recognize item (the one item whose
// mnemonic is R): Begin Recognition comes up on its Options tab. Alt+E
// ticks "&Endings"; Cancel stores the options all the same, with the voice
// mode 0, and the settings keep them when the program ends.
TEST_F(ProgramTest, FileRecognizeOpensBeginRecognition)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    const std::string main = WaitForWindow("^Orvanta");
    ASSERT_FALSE(main.empty());
    Shell("xdotool windowfocus --sync " + main + " key alt+f r");
    const std::string dialog = WaitForWindow("^Begin Recognition$");
    ASSERT_FALSE(dialog.empty()) << "File > Recognize did not open Begin Recognition";
    Shell("xdotool windowfocus --sync " + dialog);
    Shell("xdotool key alt+e");
    Screenshot("begin_recognition.png");
    Shell("xdotool key Escape");
    Quit(*running);

    platform::SetSettingsFile(SettingsFile());
    std::array<std::uint8_t, kVovDocumentBlockSize> block{};
    const bool stored = platform::GetSettingBinary(IDS_SETTING_VOVDOCUMENT, block.data(), block.size());
    platform::SetSettingsFile({});
    ASSERT_TRUE(stored);
    const std::optional<RecognitionOptions> options = DecodeRecognitionOptions(block);
    ASSERT_TRUE(options.has_value());
    EXPECT_NE(options->m_wFlags & kRecEndings, 0) << "the ticked box is kept";
    EXPECT_NE(options->m_wFlags & kRecTriplets, 0) << "the other options as they were";
    EXPECT_EQ(options->m_bVoiceMode, 0);
}
