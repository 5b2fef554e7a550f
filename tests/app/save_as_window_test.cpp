// File > Save As in the real program as a person uses it: a copy in another
// format goes under a name of its own type, never over the score, and the
// score it was made from stays unsaved until it is saved as a score.

#include "app/settings_blocks.h"
#include "platform/settings_store.h"
#include "program_window.h"
#include "vovdoc/doc_open_save.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveAsWindow : public ProgramTest
{
protected:
    // The articulation question's answer stored, kept and not asked again:
    // the MIDI file is written without a question in between.
    void SetUp() override
    {
        ProgramTest::SetUp();
        platform::SetSettingsFile(SettingsFile());
        std::array<std::uint8_t, ApplicationBlock::kSize> bytes{};
        EXPECT_TRUE(
            platform::GetSettingBinary(IDS_SETTING_APPLICATION, bytes.data(), bytes.size()));
        ApplicationBlock application;
        application.Decode(bytes);
        application.m_dwFlags =
            (application.m_dwFlags & ~kFlagAskArticulations) | kFlagArticulationsKept;
        const auto encoded = application.Encode();
        EXPECT_TRUE(
            platform::WriteSettingBinary(IDS_SETTING_APPLICATION, encoded.data(), encoded.size()));
        platform::FlushSettings();
        platform::SetSettingsFile({});
    }
};

} // namespace

// A changed score saved as "MIDI Format 1" under the name "little", without
// an extension, beside its own "little.vov": the MIDI file is "little.mid",
// the score's file stays as it was (the chooser asked nothing about
// replacing it), and File > Close then asks whether to save the score's
// changes, which no MIDI file holds.
TEST_F(SaveAsWindow, AMidiCopyTakesItsOwnNameAndTheScoreStaysUnsaved)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string score = Score("little.vov");
    const std::string before = fileBytes(score);
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint little.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_TRUE(Focus(main));
    // A change: Options > Measure Numbers > Number First Measure.
    ASSERT_TRUE(KeyOpeningAWindow("alt+o")) << "no menu after alt+o";
    ASSERT_TRUE(KeyOpeningAWindow("m")) << "no menu after m";
    Shell("xdotool key f");

    ASSERT_TRUE(SaveAsMidiFormat1(main, PathOf("little"), PathOf("little.mid")))
        << "no little.mid after Save As";
    EXPECT_EQ(fileBytes(PathOf("little.mid")).substr(0, 4), "MThd");
    EXPECT_EQ(fileBytes(score), before) << "the score's file was written over";

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
    // The menu gone first: while it closes it could pass for the question.
    ASSERT_TRUE(KeyClosingAWindow("c")) << "the File menu stayed";
    const std::string question = WaitForQuestion();
    ASSERT_FALSE(question.empty()) << "File > Close asked nothing about the unsaved score";
    ScreenshotShowingDialog("save_as_midi_close_asks.png", question);
    // The question is left unanswered: the test ends the program.
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
    EXPECT_EQ(fileBytes(score), before);
}
