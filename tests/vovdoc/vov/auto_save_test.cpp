// Auto-save: the due rule over a clock the test turns, each document's own
// backup file with the record of its path, what saving and closing remove,
// the folder a fresh account lacks, a failing backup, and a check that comes
// while the score is being written.

#include "vov_test_support.h"

#include "platform/progress.h"
#include "store/score_access.h"
#include "platform/vov_document_block.h"
#include "support/scripted_message_box.h"
#include "vovdoc/auto_save.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// Records each backup the documents report, and each failed one.
class RecordingAutoSaveHost : public IAutoSaveHost
{
public:
    void OnAutoSaved(const std::string& documentPath) override { m_aSaved.push_back(documentPath); }
    void OnAutoSaveFailed(const std::string& folder, const std::string& reason) override
    {
        m_aFailed.push_back({folder, reason});
    }
    struct Failure {
        std::string folder;
        std::string reason;
    };
    std::vector<std::string> m_aSaved;
    std::vector<Failure> m_aFailed;
};

// Backups go to a folder of the test's; the rule and the clock are the
// test's. Each document made here runs on the fixture's clock.
class AutoSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedBlock = g_VovDocBlock;
        m_strSavedBase = AutoSaveFilePath();
        AutoSaveFilePath() = m_Folder.path + "/AutoSave.VOV";
        SetRule(15, 75, kAutoSaveWhicheverFirst);
    }
    void TearDown() override
    {
        g_VovDocBlock = m_SavedBlock;
        AutoSaveFilePath() = m_strSavedBase;
    }
    static void SetRule(int interval, int actions, int mode)
    {
        g_VovDocBlock.SetWord(0, static_cast<std::uint16_t>(interval));
        g_VovDocBlock.SetWord(2, static_cast<std::uint16_t>(actions));
        g_VovDocBlock.SetByte(8, static_cast<std::uint8_t>(mode));
    }
    // A document holding a small score (read from a file of the test's,
    // then named `path`), whose stamps start now.
    std::unique_ptr<CEMFDoc> NewDocument(const std::string& path = {})
    {
        if (m_strSource.empty()) {
            SampleScore sample({.staves = 2});
            m_strSource = m_Folder.path + "/source.vov";
            WriteFileBytes(m_strSource, WriteToBytes(sample.score));
        }
        auto doc = std::make_unique<CEMFDoc>();
        doc->m_fnMinutes = [this] { return m_nNow; };
        doc->m_pAutoSaveHost = &m_Host;
        EXPECT_TRUE(doc->OnOpenDocument(m_strSource));
        doc->GetScore()->m_dwAutoSaveMinute = m_nNow;
        doc->m_strPathName = path;
        return doc;
    }
    static bool Exists(const std::string& path) { return !path.empty() && std::filesystem::exists(path); }

    TempFolder m_Folder;
    RecordingAutoSaveHost m_Host;
    std::uint32_t m_nNow = 1000;
    VovDocumentBlock m_SavedBlock;
    std::string m_strSavedBase;
    std::string m_strSource;
};

} // namespace

// Each row is a script of changes and timer ticks; every step says whether
// it makes a backup.
TEST_F(AutoSave, TheRuleDecidesAtEachChangeAndTick)
{
    enum class Kind { Change, Tick };
    struct Step {
        Kind kind;
        int repeat;          // the same step this many times
        std::uint32_t after; // minutes that pass before each
        int backups;         // backups the steps make together
    };
    struct Row {
        const char* name;
        int interval;
        int actions;
        int mode;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"either: the 75th change within a minute", 15, 75, 2,
         {{Kind::Change, 74, 0, 0}, {Kind::Change, 1, 0, 1}, {Kind::Tick, 1, 0, 0}}},
        {"either: one change, then the first tick 15 idle minutes later", 15, 75, 2,
         {{Kind::Change, 1, 0, 0}, {Kind::Tick, 1, 14, 0}, {Kind::Tick, 1, 1, 1}, {Kind::Tick, 1, 30, 0}}},
        {"interval: no change, however long", 15, 75, 0, {{Kind::Tick, 3, 1000, 0}}},
        {"interval: changes alone are not enough", 15, 2, 0,
         {{Kind::Change, 100, 0, 0}, {Kind::Tick, 1, 15, 1}}},
        {"actions: every change and tick with 0 actions", 15, 0, 1,
         {{Kind::Change, 3, 0, 3}, {Kind::Tick, 2, 0, 2}}},
        {"actions: time does not count", 1, 3, 1,
         {{Kind::Change, 2, 60, 0}, {Kind::Change, 1, 0, 1}, {Kind::Tick, 1, 60, 0}}},
        {"never", 0, 0, 3, {{Kind::Change, 100, 60, 0}, {Kind::Tick, 1, 60, 0}}},
        {"an unknown mode is never", 0, 0, 7, {{Kind::Change, 100, 60, 0}, {Kind::Tick, 1, 60, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetRule(row.interval, row.actions, row.mode);
        m_Host.m_aSaved.clear();
        const std::unique_ptr<CEMFDoc> doc = NewDocument();
        int stepIndex = 0;
        for (const Step& step : row.steps) {
            const std::size_t before = m_Host.m_aSaved.size();
            for (int i = 0; i < step.repeat; ++i) {
                m_nNow += step.after;
                if (step.kind == Kind::Change)
                    doc->SetModifiedFlag(true);
                else
                    doc->CheckAutoSave();
            }
            EXPECT_EQ(m_Host.m_aSaved.size() - before, static_cast<std::size_t>(step.backups))
                << "step " << stepIndex;
            ++stepIndex;
        }
        EXPECT_EQ(Exists(doc->Backup().Path()), !m_Host.m_aSaved.empty());
    }
}

// The backup holds the score as it stood, and the record beside it names the
// document's file, so that recovery can offer it under that name.
TEST_F(AutoSave, TheBackupReadsAsTheScoreWithItsDocumentsPath)
{
    SetRule(15, 1, kAutoSaveEveryActions);
    const std::unique_ptr<CEMFDoc> doc = NewDocument("/music/Sonata.vov");
    std::strcpy(doc->GetScore()->GetContext()->m_szTitle, "Backed up");
    doc->SetModifiedFlag(true);
    ASSERT_EQ(m_Host.m_aSaved, std::vector<std::string>{"/music/Sonata.vov"});
    EXPECT_EQ(doc->GetScore()->m_nChangesSinceAutoSave, 0u);

    const std::vector<AutoSaveBackup> found = FindAutoSaveBackups(AutoSaveFilePath());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_strBackup, doc->Backup().Path());
    EXPECT_EQ(found[0].m_strBackup, NumberedBackupPath(AutoSaveFilePath(), 1));
    EXPECT_EQ(found[0].m_strDocumentPath, "/music/Sonata.vov");
    EXPECT_TRUE(found[0].m_bHasRecord);

    CEMFDoc reader;
    ASSERT_TRUE(reader.OnOpenDocument(found[0].m_strBackup));
    EXPECT_STREQ(reader.GetScore()->GetContext()->m_szTitle, "Backed up");
}

// Saving one document leaves the other's work to recover; closing a document
// removes only its own backup; a document whose changes are dropped (its
// flag cleared) removes its backup too.
TEST_F(AutoSave, EachDocumentRemovesOnlyItsOwnBackup)
{
    SetRule(15, 1, kAutoSaveEveryActions);
    std::unique_ptr<CEMFDoc> a = NewDocument(m_Folder.path + "/a.vov");
    std::unique_ptr<CEMFDoc> b = NewDocument(m_Folder.path + "/b.vov");
    std::unique_ptr<CEMFDoc> c = NewDocument();
    for (CEMFDoc* doc : {a.get(), b.get(), c.get()})
        doc->SetModifiedFlag(true);
    const std::string backupA = a->Backup().Path();
    const std::string backupB = b->Backup().Path();
    const std::string backupC = c->Backup().Path();
    ASSERT_TRUE(Exists(backupA) && Exists(backupB) && Exists(backupC));
    EXPECT_NE(backupA, backupB);

    ASSERT_TRUE(b->DoSave(b->m_strPathName, true));
    EXPECT_FALSE(Exists(backupB));
    EXPECT_FALSE(b->IsModified());
    EXPECT_TRUE(Exists(backupA)) << "saving B keeps A's backup";

    a.reset();
    EXPECT_FALSE(Exists(backupA));
    EXPECT_FALSE(std::filesystem::exists(BackupRecordPath(backupA)));
    EXPECT_TRUE(Exists(backupC)) << "closing A keeps C's backup";

    c->SetModifiedFlag(false);
    EXPECT_FALSE(Exists(backupC));
    EXPECT_TRUE(FindAutoSaveBackups(AutoSaveFilePath()).empty());
}

// A backup of an earlier run that the user kept is never overwritten by a
// document of this run.
TEST_F(AutoSave, ABackupOfAnEarlierRunKeepsItsNumber)
{
    SetRule(15, 1, kAutoSaveEveryActions);
    const std::string earlier = NumberedBackupPath(AutoSaveFilePath(), 1);
    WriteFileBytes(earlier, {'o', 'l', 'd'});
    const std::unique_ptr<CEMFDoc> doc = NewDocument();
    doc->SetModifiedFlag(true);
    EXPECT_EQ(doc->Backup().Path(), NumberedBackupPath(AutoSaveFilePath(), 2));
    EXPECT_EQ(ReadFileBytes(earlier), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// A fresh account has no state folder: the first backup makes the folders
// it needs, private to the user, and is written there.
TEST_F(AutoSave, TheFirstBackupMakesItsFolderPrivate)
{
    SetRule(15, 1, kAutoSaveEveryActions);
    const std::string state = m_Folder.path + "/state";
    const std::string folder = state + "/Tervala/Orvanta 3.4 Vireo";
    AutoSaveFilePath() = folder + "/AutoSave.VOV";
    const std::unique_ptr<CEMFDoc> doc = NewDocument("/music/Fresh.vov");
    doc->SetModifiedFlag(true);
    ASSERT_EQ(m_Host.m_aSaved, std::vector<std::string>{"/music/Fresh.vov"});
    EXPECT_TRUE(m_Host.m_aFailed.empty());
    EXPECT_TRUE(Exists(doc->Backup().Path()));
    EXPECT_EQ(BackupFolder(), folder);
    for (const std::string& made : {state, state + "/Tervala", folder}) {
        SCOPED_TRACE(made);
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all);
    }
}

// A backup that cannot be written (here a file stands where its folder
// belongs) shows no box of its own: the host hears the folder and the
// reason at each attempt, and the stamps stay, so the rule stays due. A
// later attempt waits a minute rather than come with every change; once
// the folder can be made, the backup is written.
TEST_F(AutoSave, AFailingBackupIsToldToTheHostAndTriedAgainLater)
{
    ScriptedMessageBox box;
    SetRule(15, 2, kAutoSaveEveryActions);
    const std::string folder = m_Folder.path + "/blocked";
    WriteFileBytes(folder, {'x'});
    AutoSaveFilePath() = folder + "/AutoSave.VOV";
    const std::unique_ptr<CEMFDoc> doc = NewDocument();
    doc->SetModifiedFlag(true);
    doc->SetModifiedFlag(true);
    ASSERT_EQ(m_Host.m_aFailed.size(), 1u) << "the second change makes the rule due";
    EXPECT_EQ(m_Host.m_aFailed[0].folder, folder);
    EXPECT_NE(m_Host.m_aFailed[0].reason.find("not a folder"), std::string::npos)
        << m_Host.m_aFailed[0].reason;
    EXPECT_TRUE(box.Calls().empty()) << "no box at a failed backup";
    EXPECT_TRUE(m_Host.m_aSaved.empty());
    EXPECT_EQ(doc->GetScore()->m_nChangesSinceAutoSave, 2u);
    EXPECT_EQ(doc->GetScore()->m_dwAutoSaveMinute, 1000u);

    // Within the minute, changes and ticks do not try again.
    for (int i = 0; i < 20; ++i)
        doc->SetModifiedFlag(true);
    EXPECT_EQ(doc->CheckAutoSave(), 0);
    EXPECT_EQ(m_Host.m_aFailed.size(), 1u);

    m_nNow += kBackupRetryMinutes;
    EXPECT_EQ(doc->CheckAutoSave(), 0) << "still failing";
    EXPECT_EQ(m_Host.m_aFailed.size(), 2u) << "tried again a minute later";

    std::filesystem::remove(folder);
    m_nNow += kBackupRetryMinutes;
    EXPECT_EQ(doc->CheckAutoSave(), 1) << "the folder is made now";
    EXPECT_EQ(doc->GetScore()->m_nChangesSinceAutoSave, 0u);
    EXPECT_EQ(doc->GetScore()->m_dwAutoSaveMinute, m_nNow);
    EXPECT_EQ(m_Host.m_aSaved.size(), 1u);
    EXPECT_TRUE(box.Calls().empty());
    doc->SetModifiedFlag(true);
    doc->SetModifiedFlag(true);
    EXPECT_EQ(m_Host.m_aSaved.size(), 2u) << "working again, the rule alone decides";
}

namespace
{

// A progress window that runs the document's timer check whenever the
// writer lets events run, as the view's timer can.
class TickingProgress : public platform::IProgressWindow
{
public:
    explicit TickingProgress(CEMFDoc& doc) : m_Doc(doc) { m_pPrevious = platform::SetProgressWindow(this); }
    ~TickingProgress() override { platform::SetProgressWindow(m_pPrevious); }
    TickingProgress(const TickingProgress&) = delete;
    TickingProgress& operator=(const TickingProgress&) = delete;

    void Open(bool) override { ++m_nOpened; }
    void Close() override {}
    void ShowMessage(const std::string&) override {}
    void ShowBar(int, int, int) override {}
    void Pump() override
    {
        ++m_nTicks;
        m_nBackups += m_Doc.CheckAutoSave();
    }

    int m_nOpened = 0;
    int m_nTicks = 0;
    int m_nBackups = 0;

private:
    CEMFDoc& m_Doc;
    platform::IProgressWindow* m_pPrevious;
};

} // namespace

TEST_F(AutoSave, NoBackupIsMadeWhileTheScoreIsBeingWritten)
{
    SetRule(0, 0, kAutoSaveEveryActions);
    const std::unique_ptr<CEMFDoc> doc = NewDocument(m_Folder.path + "/score.vov");
    TickingProgress progress(*doc);
    EXPECT_TRUE(doc->DoSave(doc->m_strPathName, true));
    ASSERT_GT(progress.m_nTicks, 0) << "the writer let events run";
    EXPECT_EQ(progress.m_nBackups, 0);
    EXPECT_TRUE(m_Host.m_aSaved.empty());
    EXPECT_TRUE(FindAutoSaveBackups(AutoSaveFilePath()).empty());
    EXPECT_FALSE(doc->IsFileBusy());
    EXPECT_EQ(doc->CheckAutoSave(), 1) << "after the save, checks run again";
}

// A backup goes on behind the user's work: it opens no progress display,
// which would take the keyboard (keys typed meanwhile would be lost) and
// could be cancelled, and lets no events run.
TEST_F(AutoSave, ABackupShowsNoProgress)
{
    SetRule(15, 1, kAutoSaveEveryActions);
    const std::unique_ptr<CEMFDoc> doc = NewDocument();
    TickingProgress progress(*doc);
    doc->SetModifiedFlag(true);
    EXPECT_EQ(m_Host.m_aSaved.size(), 1u);
    EXPECT_EQ(progress.m_nOpened, 0);
    EXPECT_EQ(progress.m_nTicks, 0);
}

TEST(AutoSaveFiles, NumbersGoBeforeTheExtension)
{
    EXPECT_EQ(NumberedBackupPath("/state/AutoSave.VOV", 3), "/state/AutoSave-3.VOV");
    EXPECT_EQ(NumberedBackupPath("/state/backup", 12), "/state/backup-12");
    EXPECT_EQ(BackupRecordPath("/state/AutoSave-3.VOV"), "/state/AutoSave-3.VOV.path");
    EXPECT_TRUE(FindAutoSaveBackups("").empty());
}

// A backup killed in the middle of its writing leaves the previous backup
// whole: a child process backs a score up again and again, telling the test
// before each backup; the test kills it at once after a chosen number of
// them, then reads the backup.
TEST_F(AutoSave, AKillDuringABackupLeavesThePreviousOneWhole)
{
    SampleScore sample({.pages = 8, .systems = 4, .staves = 4}, 30);
    const std::string backup = NumberedBackupPath(AutoSaveFilePath(), 1);
    for (const int backupsBeforeKill : {2, 3, 5}) {
        SCOPED_TRACE(backupsBeforeKill);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            for (;;) {
                const char started = 's';
                if (::write(pipeEnds[1], &started, 1) != 1 || sample.score.AutoSave(backup, nullptr, 0) == 0)
                    ::_exit(1);
            }
        }
        ::close(pipeEnds[1]);
        // The first backup is complete once the second starts.
        char started = 0;
        for (int i = 0; i < backupsBeforeKill; ++i)
            ASSERT_EQ(::read(pipeEnds[0], &started, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeEnds[0]);
        EXPECT_TRUE(WIFSIGNALED(status));

        ReadTarget target;
        ASSERT_EQ(target.Read(ReadFileBytes(backup)), VovError::None);
        EXPECT_EQ(ReadFileBytes(backup), WriteToBytes(sample.score)) << "the backup is whole";
    }
}
