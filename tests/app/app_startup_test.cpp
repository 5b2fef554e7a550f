// Start-up and shut-down of the application object, headless, with the
// later subsystems' seams recording their calls.

#include "app/app_settings.h"
#include "app/auto_save_recovery.h"
#include "app/main_frame.h"
#include "app_fixture.h"
#include "platform/settings_store.h"
#include "platform/string_table.h"
#include "platform/timer_dll.h"
#include "vovdoc/stave_temp_files.h"

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{

constexpr int IDS_APP_CRASHED_TEXT = 36;
constexpr int IDS_UNDO_FILES_REMOVED = 60;
constexpr int IDS_CONGRATULATIONS_TEXT = 57349;

using StartUp = AppFixture;

// Leaves `count` undo files of an earlier run in the private folder.
void leaveUndoFiles(int count)
{
    const std::string folder = PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    for (int i = 0; i < count; ++i)
        std::ofstream(folder + "/OVU" + std::to_string(i) + ".TMP") << "undo";
}

} // namespace

TEST_F(StartUp, RunsItsStepsInOrder)
{
    // A run that crashed left its auto-save file and 17 undo files; the
    // machine has one MIDI input.
    LoadSettings();
    ASSERT_TRUE(WriteTestScoreToAutoSave());
    leaveUndoFiles(17);
    m_Seams.m_nMidiInputs = 1;
    m_Box.m_aAnswers = {platform::MsgAnswer::No};

    ASSERT_TRUE(Start());
    const std::vector<std::string> expected = {
        "splash",           // 1
        "timer",            // 7
        "cursors",          // 8
        "playback options", // 9
        "link option",
        "instrument names",
        "palettes",         // 11: the main frame
        "timer target",
        "scanner",          // 12
        "message " + std::to_string(IDS_APP_CRASHED_TEXT),   // 13
        "message " + std::to_string(IDS_UNDO_FILES_REMOVED), // 14
        "count inputs",     // 15
        "open inputs " + std::to_string(g_AppBlock.m_dwMidiInMask),
        "close splash",     // 18
        "about splash",     // 19: the first run
    };
    EXPECT_EQ(m_aLog, expected);
    // No: the auto-save file is gone, and nothing else was opened.
    EXPECT_FALSE(AutoSaveFileExists());
    EXPECT_EQ(App().CountDocuments(0x7), 0);
    ASSERT_NE(App().GetMainFrame(), nullptr);
    EXPECT_TRUE(App().GetMainFrame()->isVisible());

    m_aLog.clear();
    App().ExitInstance();
    EXPECT_EQ(m_aLog, (std::vector<std::string>{"free cursors", "close timer", "close inputs"}));
}

// The end closes the documents still open while the timer library is
// there: a song that plays stops its clock through it.
TEST_F(StartUp, TheEndClosesTheDocumentsBeforeTheTimerLibrary)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("open.vov")), nullptr);
    int openAtTimerClose = -1;
    m_Seams.m_fnOnCloseTimer = [&] { openAtTimerClose = App().CountDocuments(0x7); };
    App().ExitInstance();
    m_Seams.m_fnOnCloseTimer = nullptr;
    EXPECT_EQ(openAtTimerClose, 0);
}

// What start-up does not wait for, the desktop registration and the loads of
// the MIDI side, begins after the main window's first paint, never before.
TEST_F(StartUp, TheRegistrationAndTheLoadsWaitForTheFirstPaint)
{
    const std::string entry = PathOf("XDG_DATA_HOME") + "/applications/orvanta-vovfile.desktop";
    const auto loads = [this] { return std::ranges::count(m_aLog, "background loads"); };
    ASSERT_TRUE(Start({ScoreFile("score.vov")}));
    EXPECT_EQ(loads(), 0);
    EXPECT_FALSE(std::filesystem::exists(entry));
    // The paint comes with the event loop, and the work after it.
    EXPECT_TRUE(QTest::qWaitFor([&loads] { return loads() == 1; }));
    App().ExitInstance();
    EXPECT_EQ(loads(), 1);
}

TEST_F(StartUp, SixteenUndoFilesGoWithoutAMessageAndNoInputsClearTheInputField)
{
    leaveUndoFiles(16);
    g_AppBlock.m_dwMidiInPresent = 1;
    ASSERT_TRUE(platform::WriteProfileInt("Midi Devs", "OutDevs", 0b1010));
    ASSERT_TRUE(Start());
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    EXPECT_EQ(g_AppBlock.m_dwMidiInPresent, 0u);
    // A machine without MIDI input keeps the output ports the user chose.
    EXPECT_EQ(platform::GetProfileInt("Midi Devs", "OutDevs", 1), 0b1010);
    EXPECT_TRUE(std::none_of(m_aLog.begin(), m_aLog.end(),
                             [](const std::string& line) { return line.starts_with("open inputs"); }));
    EXPECT_TRUE(std::filesystem::is_empty(PrivateTempFolder()));
}

TEST_F(StartUp, AFailingTimerLibraryEndsItBeforeTheMainFrame)
{
    m_Seams.m_TimerFailure = "no clock device";
    EXPECT_FALSE(Start());
    EXPECT_EQ(App().GetMainFrame(), nullptr);
    ASSERT_EQ(m_Box.m_aShown.size(), 1u);
    EXPECT_EQ(m_Box.m_aShown[0].Text(),
              "Error during loading file: " +
                  std::string{platform::LoadString(platform::kIdsTimerLibraryName)});
    EXPECT_EQ(m_Box.m_aShown[0].detail, "no clock device");
    EXPECT_EQ(m_aLog.back(), "message " + std::to_string(platform::kIdsErrorLoadingFile));
    EXPECT_EQ(std::count(m_aLog.begin(), m_aLog.end(), "palettes"), 0);
}

TEST_F(StartUp, AMissingCursorLibraryWarnsAndGoesOn)
{
    m_Seams.m_bCursorsMissing = true;
    ASSERT_TRUE(Start());
    EXPECT_EQ(ShownIds(), std::vector<int>{IDS_CURSORS_MISSING});
    m_aLog.clear();
    App().ExitInstance();
    // Nothing was loaded, so nothing is freed.
    EXPECT_EQ(std::count(m_aLog.begin(), m_aLog.end(), "free cursors"), 0);
}

TEST_F(StartUp, ARecoveredScoreOpensInsteadOfTheCommandLine)
{
    LoadSettings();
    ASSERT_TRUE(WriteTestScoreToAutoSave());
    const std::string named = PathOf("recovered.vov");
    const std::string other = ScoreFile("other.vov");
    m_Box.m_aAnswers = {platform::MsgAnswer::Yes};
    m_Dialogs.ChooseNext({named}, 1);

    ASSERT_TRUE(Start({other}));
    ASSERT_EQ(App().CountDocuments(0x7), 1);
    EXPECT_EQ(App().GetDocTemplate(1)->GetDocuments().front()->GetPathName(), named);
}

TEST_F(StartUp, ACommandLineOfFilesThatCannotBeOpenedEndsIt)
{
    EXPECT_FALSE(Start({PathOf("missing.vov")}));
}

TEST_F(StartUp, ItsCommandLineFilesOpenEachInAWindow)
{
    const std::string first = ScoreFile("first score.vov");
    const std::string second = ScoreFile("second.vov");
    ASSERT_TRUE(Start({first, "\"" + second + "\""}));
    ASSERT_EQ(App().CountDocuments(0x7), 2);
    EXPECT_EQ(App().GetRecentFiles().Files(), (std::vector<std::string>{second, first}));
}

struct StaleSettingsRow {
    const char* name;
    int storedVersion;
    bool wiped;
};

class StaleSettings : public AppFixture, public ::testing::WithParamInterface<StaleSettingsRow>
{
};

TEST_P(StaleSettings, AreWipedOnlyForAnotherVersion)
{
    if (GetParam().storedVersion != 0)
        platform::WriteProfileInt("Settings", "INIVersion", GetParam().storedVersion);
    platform::WriteProfileString("Recent File List", "File1", "/scores/kept.vov");
    ASSERT_TRUE(platform::FlushSettings());

    ASSERT_TRUE(Start());
    EXPECT_EQ(App().GetRecentFiles().Files().empty(), GetParam().wiped);
}

INSTANTIATE_TEST_SUITE_P(StartUp, StaleSettings,
                         ::testing::Values(StaleSettingsRow{"version92", 92, true},
                                           StaleSettingsRow{"nothingStored", 0, false},
                                           StaleSettingsRow{"version93", 93, false}),
                         [](const auto& info) { return std::string{info.param.name}; });

struct RunCountRow {
    const char* name;
    int storedCount;
    std::vector<std::string> tail; // what start-up ends with
};

class RunCounter : public AppFixture, public ::testing::WithParamInterface<RunCountRow>
{
};

TEST_P(RunCounter, GreetsTheFirstAndEveryThousandthStart)
{
    LoadSettings();
    g_AppBlock.m_wRunCount = static_cast<std::uint16_t>(GetParam().storedCount);
    std::uint32_t uncounted = 0;
    ASSERT_TRUE(SaveSettings(uncounted, 0));

    ASSERT_TRUE(Start());
    EXPECT_EQ(g_AppBlock.m_wRunCount, GetParam().storedCount + 1);
    const std::vector<std::string>& tail = GetParam().tail;
    ASSERT_GE(m_aLog.size(), tail.size() + 1);
    EXPECT_EQ(std::vector<std::string>(m_aLog.end() - static_cast<std::ptrdiff_t>(tail.size() + 1),
                                       m_aLog.end()),
              [&] {
                  std::vector<std::string> expected{"close splash"};
                  expected.insert(expected.end(), tail.begin(), tail.end());
                  return expected;
              }());
    if (GetParam().storedCount == 999) {
        ASSERT_EQ(m_Box.m_aShown.size(), 1u);
        EXPECT_EQ(m_Box.m_aShown[0].Text(), "1000!\nCongratulations!");
    }
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, RunCounter,
    ::testing::Values(RunCountRow{"firstRun", 0, {"about splash"}},
                      RunCountRow{"thousandth", 999,
                                  {"message " + std::to_string(IDS_CONGRATULATIONS_TEXT),
                                   "about splash"}},
                      RunCountRow{"thousandFirst", 1000, {}}),
    [](const auto& info) { return std::string{info.param.name}; });
