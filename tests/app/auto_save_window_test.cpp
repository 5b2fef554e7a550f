// Crash recovery as a person meets it: the real program, set to back a score
// up after every change, is killed while a changed score is open; the next
// start asks whether to get the work back and opens it under a name of the
// person's choosing, with the change in it. On a fresh account, whose state
// folder does not exist yet, the same holds for a new score.

#include "dialogs/auto_save_dlg.h"
#include "dialogs/new_doc_dialog.h"
#include "folder_watch.h"
#include "program_window.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_tree.h"
#include "vovdoc/auto_save.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// The staves of every system of `doc`'s score.
int scoreStaves(CEMFDoc& doc)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    int staves = 0;
    ResetCursor(context, 3);
    for (int part = 0; SelectScorePart(context, 3, part) != 0; ++part) {
        for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
            for (int system = 0; SelectSystem(context, 3, system) != 0; ++system)
                staves += GetStaveCount(context, 3);
            UnselectSystem(context, 3);
        }
        UnselectPage(context, 3);
    }
    ResetCursor(context, 3);
    return staves;
}

// The staves of the score in `path`; 0 when the file does not read as a
// score.
int scoreStaves(const std::string& path)
{
    CEMFDoc doc;
    if (!doc.OnOpenDocument(path) || doc.GetScore() == nullptr)
        return 0;
    return scoreStaves(doc);
}

// The staves of the score File > New makes from the stored record.
int newScoreStaves()
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    return CreateFromNewDocDialog(doc, record) == 1 ? scoreStaves(doc) : 0;
}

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

// On a fresh account nothing exists below the home folder: the first backup
// makes the state folder, private to the user. A new score (Ctrl+N), six
// staves inserted below the first (Edit > Staff > Insert Below) with Auto
// Save at its lowest setting (a few changes more, until a backup holds
// them all), then the program is killed; the next start asks question 36,
// and the score it gives back holds the inserted staves.
TEST_F(AutoSaveWindow, AFreshAccountsWorkComesBackAfterAKill)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string backupBase = UseFreshHome();
    BackUpEvery(kAutoSaveMinActions);
    const std::string stateFolder = std::filesystem::path(backupBase).parent_path().string();
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(stateFolder).parent_path()));
    const int before = newScoreStaves();
    ASSERT_GT(before, 0);
    // The staves a backup adds to the new score's.
    const auto backedUpStaves = [&] {
        const std::vector<AutoSaveBackup> backups = FindAutoSaveBackups(backupBase);
        return backups.size() == 1 ? scoreStaves(backups.front().m_strBackup) - before : 0;
    };

    auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+n");
    // The New Document dialog comes first; Return takes its settings.
    const std::string newDocument = WaitForWindow("^New Orvanta Document$");
    ASSERT_FALSE(newDocument.empty()) << "Ctrl+N opened no New Document dialog";
    ASSERT_TRUE(Focus(newDocument));
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the New Document dialog open";
    bool painted = false;
    while (const std::optional<std::string> line = running->NextLine(kProgramStartTimeout)) {
        if (line->rfind("first-paint ", 0) == 0) {
            painted = true;
            break;
        }
    }
    ASSERT_TRUE(painted) << "no score window painted after Ctrl+N";

    // The program's windows on the screen: each command waits until its
    // menus are gone again, so that the next one counts the menu it opens.
    const auto shownWindows = [&] { return static_cast<int>(m_pDisplay->Windows().size()); };
    const auto menusGone = [&](int windows) {
        const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
        for (;;) {
            const std::uint64_t seen = m_pDisplay->WindowChanges();
            if (shownWindows() == windows)
                return true;
            if (!m_pDisplay->WaitForWindowChange(seen, deadline))
                return false;
        }
    };
    const int windows = shownWindows();
    ASSERT_GT(windows, 0);

    constexpr int kEdits = 6;
    for (int edit = 0; edit < kEdits; ++edit) {
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
        ASSERT_TRUE(KeyOpeningAWindow("f")) << "no menu after f";
        Shell("xdotool key b");
        ASSERT_TRUE(menusGone(windows)) << "the menus stayed after edit " << edit;
    }
    // A command may count as more than one change: the backup came at the
    // fifth change, perhaps before the last staves. Options > Measure
    // Numbers > Number First Measure, a change of its own, until a backup
    // holds them all (five changes at the most).
    for (int toggle = 0; toggle < kAutoSaveMinActions && backedUpStaves() < kEdits; ++toggle) {
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(KeyOpeningAWindow("alt+o")) << "no menu after alt+o";
        ASSERT_TRUE(KeyOpeningAWindow("m")) << "no menu after m";
        Shell("xdotool key f");
        ASSERT_TRUE(menusGone(windows)) << "the menus stayed after Number First Measure";
    }
    int staves = 0;
    ASSERT_TRUE(WaitForFolderToFill(stateFolder, kProgramStartTimeout,
                                    [&] {
                                        staves = backedUpStaves();
                                        return staves == kEdits;
                                    }))
        << "no backup of the new score with its " << kEdits << " staves in " << stateFolder << " ("
        << staves << " backed up)";
    Screenshot("auto_save_fresh_account.png");
    struct stat folder = {};
    ASSERT_EQ(::stat(stateFolder.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the state folder is the user's alone";
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);

    running = Run({});
    const std::string question = WaitForQuestion();
    ASSERT_FALSE(question.empty()) << "no question at the start";
    Screenshot("auto_save_fresh_account_question.png");
    ASSERT_TRUE(Focus(question));
    Shell("xdotool key Return");
    const std::string chooser = WaitForWindow("^Save");
    ASSERT_FALSE(chooser.empty()) << "no save dialog after Yes";
    const std::string recovered = PathOf("Recovered.vov");
    ASSERT_TRUE(ChooseFile(chooser, recovered)) << "the save dialog stayed";
    ASSERT_TRUE(running->WaitForLine("first-paint Recovered.vov", kProgramStartTimeout))
        << "the recovered score was not opened";
    EXPECT_FALSE(WaitForMainWindow().empty());
    Screenshot("auto_save_fresh_account_recovered.png");
    Quit(*running);
    EXPECT_EQ(scoreStaves(recovered) - before, kEdits) << "the staves inserted";
}
