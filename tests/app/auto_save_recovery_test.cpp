/*
 * Exercises the recovery of auto-save backups against real files in a temporary folder, with
 * scripted answers in place of the message box and the file dialogs. RecoverAutoSaveFile takes one
 * backup, proposes a name and moves the file to the chosen path; RecoverAutoSaveFiles first asks
 * one question about all backups found, then offers each in turn. Both read their paths from
 * global settings, which the fixture redirects before a test and restores after it. Answers have
 * to be queued before the call that uses them, in the order the dialogs appear.
 */
#include "app/app_settings.h"
#include "app/auto_save_recovery.h"
#include "platform/settings_test_file.h"
#include "scripted_dialogs.h"
#include "support/scripted_message_box.h"
#include "vovdoc/auto_save.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string, so a comparison with expected content also fails when the file is missing.
std::string textOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An auto-save file in a temporary folder, with the settings that name it.
class Recovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are globals shared by the whole test program. TearDown puts them back by
        // index, so the order here and there must match.
        m_Saved = {g_strAutoSaveFile, g_strLastAutoSavedFile, g_strDirSaveEMF};
        g_strAutoSaveFile = (Folder() / "AutoSave.VOV").string();
        g_strDirSaveEMF = (Folder() / "scores").string();
        std::filesystem::create_directories(g_strDirSaveEMF);
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a test looks for it.
        std::ofstream(g_strAutoSaveFile, std::ios::binary) << "the latest job";
    }
    void TearDown() override
    {
        g_strAutoSaveFile = m_Saved[0];
        g_strLastAutoSavedFile = m_Saved[1];
        g_strDirSaveEMF = m_Saved[2];
    }
    const std::filesystem::path& Folder() const { return m_Settings.Folder(); }
    // The backup of older runs: the setting's own path, without a record.
    AutoSaveBackup OlderBackup() const { return {g_strAutoSaveFile, {}, false}; }
    // The backup of document `number` with the record of its path.
    std::string LeaveBackup(int number, const std::string& documentPath, const std::string& content) const
    {
        // The number becomes part of the backup's file name, and the record beside it holds
        // nothing but the document's path. An empty path stands for a document that was never
        // saved.
        const std::string backup = NumberedBackupPath(g_strAutoSaveFile, number);
        std::ofstream(backup, std::ios::binary) << content;
        std::ofstream(BackupRecordPath(backup), std::ios::binary) << documentPath;
        return backup;
    }

    TempSettingsFile m_Settings;
    ScriptedDialogs m_Dialogs;
    ScriptedMessageBox m_Box;
    std::array<std::string, 3> m_Saved;
};

} // namespace

TEST_F(Recovery, TheJobIsKeptUnderTheChosenName)
{
    g_strLastAutoSavedFile = "/music/Sonata.vov";
    const std::filesystem::path chosen = Folder() / "Sonata (recovered).vov";
    // The chosen name is already taken by a file: the recovered job must replace its content, not
    // fail or append to it.
    std::ofstream(chosen) << "an older file of that name";
    m_Dialogs.ChooseNext({chosen.string()});
    ASSERT_TRUE(AutoSaveFileExists());

    EXPECT_EQ(RecoverAutoSaveFile(m_Dialogs, OlderBackup()), chosen.string());
    EXPECT_FALSE(AutoSaveFileExists());
    EXPECT_EQ(textOf(chosen), "the latest job");
    ASSERT_EQ(m_Dialogs.m_aRequests.size(), 1u);
    const FileDialogRequest& request = m_Dialogs.m_aRequests[0];
    EXPECT_TRUE(request.bSave);
    // OlderBackup carries no record, so the proposal comes from g_strLastAutoSavedFile, split into
    // file name and folder.
    EXPECT_EQ(request.fileName, "Sonata.vov");
    EXPECT_EQ(request.folder, "/music");
    EXPECT_EQ(request.defaultExtension, "VOV");
    ASSERT_FALSE(request.filters.empty());
    EXPECT_EQ(request.filters[0].patterns, "*.vov");
}

TEST_F(Recovery, AnUntitledJobIsProposedInTheScoreFolder)
{
    struct Row {
        const char* name;
        const char* last;
        const char* fileName;
    };
    const Row rows[] = {
        {"the default setting", "%sUNTITLED.VOV", "UNTITLED.VOV"},
        {"an untitled document", "", "Untitled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_strLastAutoSavedFile = row.last;
        m_Dialogs.CancelNext();
        // The requests pile up over the rows; clearing them lets each pass expect exactly one, at
        // index 0.
        m_Dialogs.m_aRequests.clear();
        EXPECT_EQ(RecoverAutoSaveFile(m_Dialogs, OlderBackup()), "");
        ASSERT_EQ(m_Dialogs.m_aRequests.size(), 1u);
        EXPECT_EQ(m_Dialogs.m_aRequests[0].fileName, row.fileName);
        EXPECT_EQ(m_Dialogs.m_aRequests[0].folder, g_strDirSaveEMF);
        EXPECT_EQ(textOf(g_strAutoSaveFile), "the latest job") << "Cancel keeps the job";
    }
}

TEST_F(Recovery, AJobThatCannotBeMovedStaysWhereItIs)
{
    const std::filesystem::path taken = Folder() / "taken.vov";
    // A folder with something in it stands at the chosen path, and a file cannot be moved over
    // that, so the move fails.
    std::filesystem::create_directories(taken / "inside");
    m_Dialogs.ChooseNext({taken.string()});
    EXPECT_EQ(RecoverAutoSaveFile(m_Dialogs, OlderBackup()), "");
    EXPECT_TRUE(AutoSaveFileExists());
    EXPECT_EQ(textOf(g_strAutoSaveFile), "the latest job");
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, IDS_RECOVERY_NOT_KEPT);
    // The message names the path that failed first, then the place where the job still lies.
    EXPECT_EQ(m_Box.Calls()[0].args, (std::vector<std::string>{taken.string(), g_strAutoSaveFile}));
    EXPECT_FALSE(m_Box.Calls()[0].detail.empty());

    DeleteAutoSaveFile();
    EXPECT_FALSE(AutoSaveFileExists());
    DeleteAutoSaveFile(); // nothing there: nothing happens
}

// Every document left its own backup: the question comes once, and each
// backup is offered under its document's name; Yes and a path keeps it
// there (the record goes with it), and the paths kept are what the start
// opens instead of its command line.
TEST_F(Recovery, YesOffersEachDocumentsBackupUnderItsName)
{
    // SetUp's file would count as a third backup and ask for a third file choice, so it goes
    // first.
    std::filesystem::remove(g_strAutoSaveFile);
    const std::string first = LeaveBackup(1, "/music/Sonata.vov", "sonata");
    // Number 2 is left out on purpose: the search must not stop at a gap. The empty record makes
    // this one untitled.
    const std::string second = LeaveBackup(3, "", "untitled");
    const std::filesystem::path keptFirst = Folder() / "scores" / "Sonata.vov";
    const std::filesystem::path keptSecond = Folder() / "scores" / "Untitled.vov";
    m_Box.Script(platform::MsgAnswer::Yes);
    m_Dialogs.ChooseNext({keptFirst.string()});
    m_Dialogs.ChooseNext({keptSecond.string()});

    // The kept paths come back in the order of the backup numbers, which is also the order in
    // which the choices were queued.
    EXPECT_EQ(RecoverAutoSaveFiles(m_Dialogs), (std::vector<std::string>{keptFirst.string(), keptSecond.string()}));
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, IDS_APP_CRASHED);
    EXPECT_EQ(m_Box.Calls()[0].buttons, platform::MsgButtons::YesNo);
    ASSERT_EQ(m_Dialogs.m_aRequests.size(), 2u);
    EXPECT_EQ(m_Dialogs.m_aRequests[0].fileName, "Sonata.vov");
    EXPECT_EQ(m_Dialogs.m_aRequests[0].folder, "/music");
    EXPECT_EQ(m_Dialogs.m_aRequests[1].fileName, "Untitled");
    EXPECT_EQ(m_Dialogs.m_aRequests[1].folder, g_strDirSaveEMF);
    EXPECT_EQ(textOf(keptFirst), "sonata");
    EXPECT_EQ(textOf(keptSecond), "untitled");
    for (const std::string& backup : {first, second}) {
        EXPECT_FALSE(std::filesystem::exists(backup));
        EXPECT_FALSE(std::filesystem::exists(BackupRecordPath(backup)));
    }
    EXPECT_FALSE(AutoSaveFileExists());
}

// Cancel in the save dialog keeps the backup, so the next start asks again;
// only No deletes, and then nothing is opened.
TEST_F(Recovery, CancelKeepsTheBackupForTheNextStartAndNoDeletesIt)
{
    const std::string numbered = LeaveBackup(2, "/music/Song.vov", "song");
    // Two backups exist, number 2 and SetUp's file at the setting's own path, so one Yes leads to
    // two save dialogs and needs two cancels.
    m_Box.Script(platform::MsgAnswer::Yes);
    m_Dialogs.CancelNext();
    m_Dialogs.CancelNext();
    EXPECT_TRUE(RecoverAutoSaveFiles(m_Dialogs).empty());
    EXPECT_EQ(textOf(numbered), "song");
    EXPECT_EQ(textOf(g_strAutoSaveFile), "the latest job");

    m_Box.Script(platform::MsgAnswer::No);
    EXPECT_TRUE(RecoverAutoSaveFiles(m_Dialogs).empty());
    // Calls and requests add up over the runs: one question from the first run and one from this,
    // while the two requests are still those of the first.
    EXPECT_EQ(m_Box.Calls().size(), 2u) << "the next start asks again";
    EXPECT_EQ(m_Dialogs.m_aRequests.size(), 2u) << "No offers nothing";
    EXPECT_FALSE(AutoSaveFileExists());
    EXPECT_FALSE(std::filesystem::exists(BackupRecordPath(numbered)));

    // No answer is queued for this run; the unchanged count shows that none was needed.
    EXPECT_TRUE(RecoverAutoSaveFiles(m_Dialogs).empty());
    EXPECT_EQ(m_Box.Calls().size(), 2u) << "no backup: no question";
}
