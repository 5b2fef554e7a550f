// Crash recovery as a person meets it: the real program, set to back a score
// up after every change, is killed while a changed score is open; the next
// start asks whether to get the work back and opens it under a name of the
// person's choosing, with the change in it.

#include "folder_watch.h"
#include "program_window.h"
#include "store/score_tree.h"
#include "vovdoc/auto_save.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{

// The first measure's number offset of the score in `path`; none when the
// file does not read as a score.
std::optional<int> StartMeasureOfScoreFile(const std::string& path)
{
    CEMFDoc doc;
    if (!doc.OnOpenDocument(path) || doc.GetScore() == nullptr ||
        doc.GetScore()->GetContext() == nullptr)
        return std::nullopt;
    return doc.GetScore()->GetContext()->m_nStartMeasure;
}

} // namespace

using AutoSaveWindow = ProgramTest;

// Set to back a score up after every change, the program is killed after
// Options > Measure Numbers > Number First Measure: the backup in the
// user's state folder reads as the score with the first measure's number
// switched. The next start asks question 36; Yes and a new name keep the
// backup there, the program opens it with the change, and the backup is
// gone.
TEST_F(AutoSaveWindow, AKilledProgramGivesTheChangedScoreBackAtTheNextStart)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);

    const std::string score = Score("Crashed.vov");
    const std::optional<int> before = StartMeasureOfScoreFile(score);
    ASSERT_TRUE(before.has_value());
    const int changed = *before >= 0 ? -1 : 0;

    const std::string backupBase = BackUpAfterEveryChange();
    const std::string stateFolder = std::filesystem::path(backupBase).parent_path().string();
    const auto backups = [&] { return FindAutoSaveBackups(backupBase); };

    auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Crashed.vov", kProgramStartTimeout));
    ASSERT_TRUE(backups().empty()) << "a backup before any change";
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+o")) << "no menu after alt+o";
    ASSERT_TRUE(KeyOpeningAWindow("m")) << "no menu after m";
    Shell("xdotool key f");

    ASSERT_TRUE(WaitForFolderChange(stateFolder, kProgramStartTimeout, [&] {
        return !backups().empty();
    })) << "no backup after the change";
    Screenshot("auto_save_changed.png");
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);

    const std::vector<AutoSaveBackup> left = backups();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(StartMeasureOfScoreFile(left.front().m_strBackup), std::optional<int>(changed))
        << "the backup does not hold the change";
    EXPECT_EQ(StartMeasureOfScoreFile(score), before) << "the score itself was never saved";

    // The next start, with the score on its command line again.
    running = Run({score});
    const std::string question = WaitForQuestion();
    ASSERT_FALSE(question.empty()) << "no question at the start";
    Screenshot("auto_save_question.png");
    ASSERT_TRUE(Focus(question));
    // Yes is the question's first button, the one Return presses.
    Shell("xdotool key Return");
    const std::string chooser = WaitForWindow("^Save");
    ASSERT_FALSE(chooser.empty()) << "no save dialog after Yes";
    const std::string recovered = PathOf("Recovered.vov");
    // The chooser offers the score's own name and folder, from the record
    // beside the backup; a new name keeps the original as it was.
    Screenshot("auto_save_chooser.png");
    ASSERT_TRUE(ChooseFile(chooser, recovered)) << "the save dialog stayed";

    ASSERT_TRUE(running->WaitForLine("first-paint Recovered.vov", kProgramStartTimeout))
        << "the recovered score was not opened";
    ASSERT_FALSE(WaitForWindow("Recovered").empty()) << "no window shows the recovered score";
    Screenshot("auto_save_recovered.png");
    EXPECT_EQ(StartMeasureOfScoreFile(recovered), std::optional<int>(changed));
    EXPECT_TRUE(backups().empty()) << "the backup is still there";
    for (const std::string& line : running->Lines())
        EXPECT_NE(line, "first-paint Crashed.vov")
            << "the command line opened instead of the recovery";
    Quit(*running);
}

// A session that ends while the program is still starting (here, while it
// asks about a backup left by an earlier run) ends the program once it is
// up, as it would have a moment later: the request is not lost, and the
// program exits cleanly.
TEST_F(AutoSaveWindow, AnEndRequestedWhileStartingEndsTheProgramOnceItIsUp)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    // A backup at the setting's own path, as older runs left it: the start
    // asks about it.
    std::filesystem::copy_file(Score("Left.vov"), BackUpAfterEveryChange());

    const auto running = Run({});
    const std::string question = WaitForQuestion();
    ASSERT_FALSE(question.empty()) << "no question at the start";
    running->Signal(SIGTERM);
    // No: the backup is not wanted, and the start goes on.
    ASSERT_TRUE(Focus(question));
    Shell("xdotool key Escape");
    EXPECT_EQ(running->WaitForExit(kProgramExitTimeout), std::optional<int>(0))
        << "the program did not end after its start";
}
