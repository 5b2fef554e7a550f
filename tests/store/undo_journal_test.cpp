#include "platform/block_write_stamps.h"
#include "store/memory_stave_files.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_block.h"
#include "store/stave_files.h"
#include "store/tree_copy.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "support/score_fixture.h"
#include "support/stave_images.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

std::vector<std::uint8_t> staveBytes(ScoreContext* context, int cursor)
{
    const std::uint8_t* block = context->m_aCursors[cursor].m_pStave;
    return {block, block + GetStaveHeader(context, cursor)->m_nSize};
}

// One single-stave edit as the score object brackets it: record the stave and
// the cursors, change the stave, record it again.
void editStave(ScoreHeader* header, ScoreContext* context, int type)
{
    SetUndoGate(header, 1);
    ASSERT_EQ(JournalEdit(header, UA_STAVE), 1);
    GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
    ASSERT_NE(NewObject(context, 0, g_VovObjTypes[type].m_bSize, type), nullptr);
    ASSERT_EQ(JournalCurrentStave(header), 1);
    SetUndoGate(header, 0);
}

// The whole active version, stave by stave, as bytes.
std::vector<std::uint8_t> scoreImage(ScoreHeader* header)
{
    std::vector<std::uint8_t> all;
    ScoreContext* context = GetActiveScoreContext(header);
    ResetCursor(context, 2);
    while (SelectScorePart(context, 2, 0x7FFF))
        while (SelectPage(context, 2, 0x7FFF))
            while (SelectSystem(context, 2, 0x7FFF)) {
                all.push_back(0xEE); // system boundary
                while (SelectStave(context, 2, 0x7FFF)) {
                    const std::vector<std::uint8_t> b = staveBytes(context, 2);
                    all.insert(all.end(), b.begin(), b.end());
                }
            }
    ResetCursor(context, 2);
    return all;
}

// One whole-score edit as the score object brackets it: the score recorded,
// a record added to the stave cursor 0 holds, the score recorded again.
void editWholeScore(ScoreHeader* header, ScoreContext* context, int type)
{
    ASSERT_EQ(JournalScoreSnapshot(header), 1);
    GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
    ASSERT_NE(NewObject(context, 0, g_VovObjTypes[type].m_bSize, type), nullptr);
    ASSERT_EQ(JournalScoreSnapshot(header), 1);
}

struct JournalScore : TestScore {
    explicit JournalScore(ScoreShape shape = {}) : TestScore(shape)
    {
        EXPECT_EQ(InitUndoBaseline(header), 1);
        SetUndoGate(header, 0);
    }
};

// A stave-file store that keeps its files in memory and can refuse saving or
// loading.
struct FailingFiles : IStaveFileStore {
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool failLoads = false;
    bool failSaves = false;
    int next = 0;
    IStaveFileStore* previous = SetStaveFileStore(this);
    ~FailingFiles() override { SetStaveFileStore(previous); }
    std::string Save(std::vector<std::uint8_t> bytes) override
    {
        if (failSaves)
            return {};
        const std::string name = "test" + std::to_string(next++);
        files[name] = bytes;
        return name;
    }
    bool Load(const std::string& name, std::vector<std::uint8_t>& bytes) override
    {
        if (failLoads || !files.count(name))
            return false;
        bytes = files[name];
        return true;
    }
    void Remove(const std::string& name) override { files.erase(name); }
};

// Makes a structural step as the document's transaction does: the command
// works on a scratch copy, a new version is built from it, sharing staves.
ScoreContext* structuralStep(ScoreHeader* header, void (*command)(ScoreHeader*, ScoreContext*))
{
    ScoreContext* scratch = PrepareScratch(header);
    EXPECT_NE(scratch, nullptr);
    EXPECT_EQ(CopyActiveToScratch(header), 1);
    SyncScratchCursors(header);
    command(header, scratch);
    ScoreContext* version = JournalNewVersion(header);
    EXPECT_NE(version, nullptr);
    CopySettingsFromScratch(header);
    for (int part = 0; part < GetScorePartCount(scratch); ++part) {
        ResetCursor(scratch, 3);
        SelectScorePart(scratch, 3, part);
        ResetCursor(version, 0);
        if (part > 0)
            SelectScorePart(version, 0, part - 1);
        EXPECT_EQ(CopyScorePartTree(header, version, part ? 0x7FFF : 0, scratch), 1);
    }
    FreeScratch(header);
    SyncActiveCursors(header);
    return version;
}

void appendStave(ScoreHeader*, ScoreContext* scratch)
{
    ResetCursor(scratch, 0);
    SelectScorePart(scratch, 0, 0);
    SelectPage(scratch, 0, 0);
    SelectSystem(scratch, 0, 0);
    SelectStave(scratch, 0, GetStaveCount(scratch, 0) - 1);
    EXPECT_EQ(InsertStave(scratch, 0x7FFF, {0, 0, 10, 10}), 1);
}

} // namespace

TEST(UndoJournal, NothingToUndoAfterTheBaseline)
{
    JournalScore score;
    EXPECT_EQ(CanUndo(score.header), 0);
    EXPECT_EQ(CanRedo(score.header), 0);
    EXPECT_EQ(Undo(score.header, nullptr), 0);
    EXPECT_EQ(Redo(score.header, nullptr), 0);
}

TEST(UndoJournal, AStaveEditUndoesToItsExactBytesAndRedoes)
{
    JournalScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const std::vector<std::uint8_t> before = staveBytes(score.context, 0);
    editStave(score.header, score.context, OT_CLEF);
    const std::vector<std::uint8_t> after = staveBytes(score.context, 0);
    ASSERT_NE(before, after);

    ScoreContext* active = nullptr;
    EXPECT_EQ(Undo(score.header, &active), UA_STAVE);
    EXPECT_EQ(active, score.context);
    EXPECT_EQ(staveBytes(score.context, 0), before);
    EXPECT_EQ(CanRedo(score.header), 1);
    EXPECT_EQ(CanUndo(score.header), 0);
    EXPECT_NE(Redo(score.header, &active), 0);
    EXPECT_EQ(staveBytes(score.context, 0), after);
    EXPECT_EQ(CanRedo(score.header), 0);
}

TEST(UndoJournal, UndoOfAnEditThatGrewTheStaveShrinksItBack)
{
    JournalScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const std::vector<std::uint8_t> before = staveBytes(score.context, 0);
    SetUndoGate(score.header, 1);
    ASSERT_EQ(JournalEdit(score.header, UA_STAVE), 1);
    GoToObject(score.context, 0, 18);
    for (int i = 0; i < 60; ++i)
        ASSERT_NE(NewObject(score.context, 0, 18, OT_CLEF), nullptr);
    ASSERT_EQ(JournalCurrentStave(score.header), 1);
    ASSERT_EQ(GetStaveHeader(score.context, 0)->m_nSize, 2048);
    ASSERT_EQ(Undo(score.header, nullptr), UA_STAVE);
    EXPECT_EQ(platform::BlockSize(score.context->m_aCursors[0].m_ahBlock[CD_STAVE]), 1024u);
    EXPECT_EQ(staveBytes(score.context, 0), before);
}

TEST(UndoJournal, ANewEditDropsTheUndoneStepsAndTheirSnapshots)
{
    JournalScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    editStave(score.header, score.context, OT_CLEF);
    editStave(score.header, score.context, OT_DYNS);
    const std::size_t blocks = platform::BlockCount();
    ASSERT_EQ(Undo(score.header, nullptr), UA_STAVE);
    ASSERT_EQ(Undo(score.header, nullptr), UA_STAVE);
    editStave(score.header, score.context, OT_TMSG);
    EXPECT_EQ(CanRedo(score.header), 0);
    EXPECT_EQ(platform::BlockCount(), blocks - 2) << "four snapshots dropped, two made";
}

TEST(UndoJournal, FullRingsForgetTheirOldestEntries)
{
    JournalScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const std::size_t blocks = platform::BlockCount();
    // Each edit holds three actions and two snapshots; 70 edits overflow both
    // the 150 actions and the 128 snapshots.
    for (int i = 0; i < 70; ++i) {
        editStave(score.header, score.context, OT_BRTH);
        if (HasFatalFailure())
            return;
        const int actions =
            (score.header->m_Actions.m_nNewest - score.header->m_Actions.m_nOldest + kActionRing) %
            kActionRing;
        const int snapshots = (score.header->m_Snapshots.m_nNewest -
                               score.header->m_Snapshots.m_nOldest + kSnapshotRing) %
                              kSnapshotRing;
        ASSERT_LT(actions, kActionRing);
        ASSERT_LT(snapshots, kSnapshotRing);
    }
    EXPECT_LE(platform::BlockCount(), blocks + kSnapshotRing) << "dropped copies were freed";
    int undone = 0;
    while (Undo(score.header, nullptr) != 0)
        ++undone;
    EXPECT_GE(undone, 40);
    EXPECT_LT(undone, 70) << "the oldest edits are forgotten";
}

TEST(UndoJournal, AStructuralVersionUndoesToItsOwnStaveContents)
{
    JournalScore score({.staves = 2});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const std::vector<std::uint8_t> before = staveBytes(score.context, 0);
    ScoreContext* version = structuralStep(score.header, appendStave);
    ASSERT_EQ(GetActiveScoreContext(score.header), version);
    ResetCursor(version, 0);
    SelectScorePart(version, 0, 0);
    SelectPage(version, 0, 0);
    SelectSystem(version, 0, 0);
    EXPECT_EQ(GetStaveCount(version, 0), 3);
    // The new version shares stave 0 with the old one and changes it.
    SelectStave(version, 0, 0);
    GoToObject(version, 0, 18);
    NewObject(version, 0, 18, OT_CLEF);

    ScoreContext* active = nullptr;
    ASSERT_EQ(Undo(score.header, &active), UA_VERSION);
    ASSERT_EQ(active, score.context);
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    EXPECT_EQ(GetStaveCount(score.context, 1), 2);
    EXPECT_EQ(staveBytes(score.context, 1), before);
    ASSERT_NE(Redo(score.header, &active), 0);
    EXPECT_EQ(active, version);
}

TEST(UndoJournal, AVersionThatCannotBeLoadedRefusesTheUndo)
{
    FailingFiles files;
    JournalScore score({.staves = 2});
    ScoreContext* version = structuralStep(score.header, appendStave);
    files.failLoads = true;
    ScoreContext* active = nullptr;
    EXPECT_EQ(Undo(score.header, &active), 0);
    EXPECT_EQ(active, version) << "the score stays as it was";
    EXPECT_EQ(GetActiveScoreContext(score.header), version);
    files.failLoads = false;
    EXPECT_EQ(Undo(score.header, &active), UA_VERSION);
}

TEST(UndoJournal, DroppingTheOldestVersionFreesItAndItsFile)
{
    FailingFiles files;
    JournalScore score;
    // Nine structural steps: the ring of eight versions must let go of the
    // oldest ones, each with its file.
    for (int i = 0; i < 9; ++i) {
        structuralStep(score.header, appendStave);
        if (HasFatalFailure())
            return;
    }
    int versions = 0;
    for (int slot = 0; slot < kVersionRing; ++slot)
        versions += score.header->m_apVersions[slot] != nullptr;
    EXPECT_LE(versions, kVersionRing - 1);
    int versionFiles = 0;
    for (const char* path : score.header->m_aszVersionFiles)
        versionFiles += path[0] != '\0';
    EXPECT_LE(files.files.size(), static_cast<std::size_t>(versionFiles + kTempFileRing));
}

// Each version keeps one file: saving a version again, as an Undo from the
// newest version and a new version after an Undo do, replaces its file.
TEST(UndoJournal, SteppingBetweenVersionsKeepsOneFilePerVersion)
{
    FailingFiles files;
    JournalScore score({.staves = 2});
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    const std::vector<std::uint8_t> before = staveBytes(score.context, 1);
    ResetCursor(score.context, 1);
    const std::size_t opened = files.files.size();
    ScoreContext* version = structuralStep(score.header, appendStave);
    EXPECT_EQ(files.files.size(), opened + 1) << "the first version's file";
    ASSERT_EQ(Undo(score.header, nullptr), UA_VERSION);
    EXPECT_EQ(files.files.size(), opened + 2) << "and the second's";
    for (int round = 0; round < 3; ++round) {
        ASSERT_NE(Redo(score.header, nullptr), 0);
        ASSERT_EQ(Undo(score.header, nullptr), UA_VERSION);
        EXPECT_EQ(files.files.size(), opened + 2) << "round " << round;
    }
    // A new version after the Undo drops the undone one with its file and
    // saves the active one again.
    version = structuralStep(score.header, appendStave);
    EXPECT_EQ(files.files.size(), opened + 1);
    ScoreContext* active = nullptr;
    ASSERT_EQ(Undo(score.header, &active), UA_VERSION);
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    EXPECT_EQ(GetStaveCount(score.context, 1), 2);
    EXPECT_EQ(staveBytes(score.context, 1), before);
    ResetCursor(score.context, 1);
    ASSERT_NE(Redo(score.header, &active), 0);
    EXPECT_EQ(active, version);
}

// A version that cannot be saved again refuses the Undo and keeps its file.
TEST(UndoJournal, AVersionThatCannotBeSavedAgainKeepsItsFile)
{
    FailingFiles files;
    JournalScore score({.staves = 2});
    ScoreContext* version = structuralStep(score.header, appendStave);
    ASSERT_EQ(Undo(score.header, nullptr), UA_VERSION);
    ASSERT_NE(Redo(score.header, nullptr), 0);
    const std::string kept = score.header->m_aszVersionFiles[score.header->m_nActiveSlot];
    ASSERT_NE(kept, "");
    const std::map<std::string, std::vector<std::uint8_t>> stored = files.files;
    files.failSaves = true;
    ScoreContext* active = nullptr;
    EXPECT_EQ(Undo(score.header, &active), 0);
    EXPECT_EQ(active, version);
    EXPECT_EQ(score.header->m_aszVersionFiles[score.header->m_nActiveSlot], kept);
    EXPECT_EQ(files.files, stored);
    files.failSaves = false;
    EXPECT_EQ(Undo(score.header, &active), UA_VERSION);
    EXPECT_EQ(files.files.count(kept), 0u) << "replaced by the new save";
}

TEST(UndoJournal, WholeScoreEditsGoBackAndForth)
{
    JournalScore score({.staves = 2});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
    const std::vector<std::uint8_t> before = staveBytes(score.context, 0);
    ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
    NewObject(score.context, 0, 18, OT_CLEF);
    ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
    const std::vector<std::uint8_t> after = staveBytes(score.context, 0);
    ASSERT_EQ(Undo(score.header, nullptr), UA_SCORE);
    EXPECT_EQ(staveBytes(score.context, 0), before);
    ASSERT_NE(Redo(score.header, nullptr), 0);
    EXPECT_EQ(staveBytes(score.context, 0), after);
}

// The score is recorded before the steps that could be redone are dropped,
// and a store compares it with the snapshot it read last. After an Undo, what
// happened before the next whole-score edit and what that edit touches (two
// staves of different pages) come back exactly, in the store that keeps
// blocks once and in one that keeps a run of bytes; the undone edit is gone.
TEST(UndoJournal, AWholeScoreEditAfterAnUndoGoesBackAndForthToItsExactStaves)
{
    struct Between {
        const char* name;
        // Changes the score between the Undo and the next whole-score edit;
        // true when it is a step of its own to undo.
        bool (*change)(JournalScore&);
    };
    const Between betweens[] = {
        {"nothing", [](JournalScore&) { return false; }},
        {"a stave edit on the second page",
         [](JournalScore& score) {
             EXPECT_TRUE(score.SelectStave(0, 0, 1, 0, 0));
             editStave(score.header, score.context, OT_DYNS);
             return true;
         }},
        {"a stave grown without a record of its own",
         [](JournalScore& score) {
             EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
             EXPECT_GT(GrowStave(score.context, 0), 0);
             return false;
         }},
    };
    struct Store {
        const char* name;
        bool blocksOnce;
    };
    const Store stores[] = {{"blocks kept once", true}, {"one run of bytes", false}};
    // Adds a record to a stave of each page: the first page's first stave
    // and the second page's last, or the other way round.
    const auto editTwoPages = [](JournalScore& score, bool crossed, int type) {
        ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
        for (const auto& [page, stave] : {std::pair{0, crossed ? 1 : 0}, {1, crossed ? 0 : 1}}) {
            ASSERT_TRUE(score.SelectStave(0, 0, page, 0, stave));
            GoToObject(score.context, 0, GetStaveHeader(score.context, 0)->m_nLastObject);
            ASSERT_NE(NewObject(score.context, 0, g_VovObjTypes[type].m_bSize, type), nullptr);
        }
        ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
    };
    for (const Store& kind : stores)
        for (const Between& between : betweens) {
            SCOPED_TRACE(std::string(kind.name) + ", " + between.name);
            CMemoryStaveFiles memory;
            FailingFiles flat;
            const platform::CServiceSlot<IStaveFileStore*>::CScope installed(
                StaveFileStoreSlot(), kind.blocksOnce ? static_cast<IStaveFileStore*>(&memory)
                                                      : static_cast<IStaveFileStore*>(&flat));
            JournalScore score({.pages = 2, .staves = 2});
            const std::vector<std::uint8_t> opened = scoreImage(score.header);
            editTwoPages(score, false, OT_CLEF);
            if (HasFatalFailure())
                return;
            ASSERT_EQ(Undo(score.header, nullptr), UA_SCORE);
            ASSERT_EQ(scoreImage(score.header), opened);
            const bool ownStep = between.change(score);
            const std::vector<std::uint8_t> changed = scoreImage(score.header);
            editTwoPages(score, true, OT_FING);
            if (HasFatalFailure())
                return;
            const std::vector<std::uint8_t> edited = scoreImage(score.header);

            ASSERT_EQ(Undo(score.header, nullptr), UA_SCORE);
            EXPECT_EQ(scoreImage(score.header), changed);
            if (ownStep) {
                ASSERT_NE(Undo(score.header, nullptr), 0);
                EXPECT_EQ(scoreImage(score.header), opened);
                ASSERT_NE(Redo(score.header, nullptr), 0);
                EXPECT_EQ(scoreImage(score.header), changed);
            }
            ASSERT_NE(Redo(score.header, nullptr), 0);
            EXPECT_EQ(scoreImage(score.header), edited);
            EXPECT_EQ(Redo(score.header, nullptr), 0) << "the undone edit came back";
            EXPECT_EQ(scoreImage(score.header), edited);
            if (kind.blocksOnce)
                EXPECT_EQ(memory.FileCount(), 2u) << "the undone edit left a snapshot behind";
            else
                EXPECT_EQ(flat.files.size(), 2u) << "the undone edit left a snapshot behind";
        }
}

// A whole-score snapshot takes the staves nothing wrote since the snapshot
// saved or read last from it, unread. Every write between an edit's two
// snapshots, however made, goes with Undo and comes back with Redo, exactly,
// also when the edit follows an Undo, whose read is then what the snapshot
// starts from.
TEST(UndoJournal, AWholeScoreStepTakesEveryWriteBetweenItsSnapshotsBackAndForth)
{
    struct Case {
        const char* name;
        // Writes the score between the snapshots; `held` is the second
        // page's first stave, which cursor 1 has held since before them.
        void (*write)(JournalScore&, std::uint8_t* held);
    };
    const Case cases[] = {
        {"a record added through a cursor",
         [](JournalScore& s, std::uint8_t*) {
             ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 1));
             GoToObject(s.context, 0, GetStaveHeader(s.context, 0)->m_nLastObject);
             ASSERT_NE(NewObject(s.context, 0, g_VovObjTypes[OT_CLEF].m_bSize, OT_CLEF), nullptr);
         }},
        {"a byte written through a cursor that held the stave over the first snapshot",
         [](JournalScore&, std::uint8_t* held) { StaveHeaderOf(held)->m_nFromAbove += 1; }},
        {"a byte written under a lock taken after the first snapshot",
         [](JournalScore& s, std::uint8_t*) {
             ASSERT_TRUE(s.SelectStave(0, 0, 1, 0, 1));
             const HBLOCK stave = s.context->m_aCursors[0].m_ahBlock[CD_STAVE];
             ResetCursor(s.context, 0);
             auto* block = static_cast<std::uint8_t*>(platform::BlockLock(stave));
             StaveHeaderOf(block)->m_nFromBelow = 3;
             platform::BlockUnlock(stave);
         }},
        {"a stave grown",
         [](JournalScore& s, std::uint8_t*) {
             ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 0));
             EXPECT_GT(GrowStave(s.context, 0), 0);
         }},
    };
    for (const bool afterUndo : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(afterUndo ? "after an Undo: " : "") + c.name);
            CMemoryStaveFiles memory;
            const platform::CServiceSlot<IStaveFileStore*>::CScope installed(StaveFileStoreSlot(),
                                                                             &memory);
            JournalScore score({.pages = 2, .staves = 2});
            if (afterUndo) {
                ASSERT_TRUE(score.SelectStave(0, 0, 1, 0, 0));
                editWholeScore(score.header, score.context, OT_DYNS);
                if (HasFatalFailure())
                    return;
                ASSERT_EQ(Undo(score.header, nullptr), UA_SCORE);
            }
            ResetCursor(score.context, 0);
            ASSERT_TRUE(score.SelectStave(1, 0, 1, 0, 0));
            std::uint8_t* held = score.context->m_aCursors[1].m_pStave;
            const std::vector<StaveImage> before = StaveImagesOf(*score.context);
            ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
            c.write(score, held);
            if (HasFatalFailure())
                return;
            ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
            ResetCursor(score.context, 0);
            ResetCursor(score.context, 1);
            const std::vector<StaveImage> after = StaveImagesOf(*score.context);
            ASSERT_NE(after, before);

            ASSERT_EQ(Undo(score.header, nullptr), UA_SCORE);
            EXPECT_EQ(StaveImagesOf(*score.context), before);
            ASSERT_NE(Redo(score.header, nullptr), 0);
            EXPECT_EQ(StaveImagesOf(*score.context), after);
            ASSERT_EQ(Undo(score.header, nullptr), UA_SCORE);
            EXPECT_EQ(StaveImagesOf(*score.context), before);
        }
    }
}

// Opening a score records no whole-score snapshot (it would copy every stave
// of the score at each open); whole-score edits still go back and forth to
// the exact bytes, also once their ring has dropped its oldest entries, and
// across stave edits between them.
TEST(UndoJournal, TheBaselineWritesNoSnapshotYetWholeScoreEditsUndoPastAFullRing)
{
    FailingFiles files;
    JournalScore score({.systems = 2, .staves = 2});
    EXPECT_TRUE(files.files.empty()) << "the baseline wrote a whole-score snapshot";
    std::vector<std::vector<std::uint8_t>> history;
    // 12 whole-score edits of two snapshots each overflow the ring of 16.
    for (int edit = 0; edit < 12; ++edit) {
        history.push_back(scoreImage(score.header));
        ASSERT_TRUE(score.SelectStave(0, 0, 0, edit % 2, edit % 3 % 2));
        if (edit % 3 == 2)
            editStave(score.header, score.context, OT_DYNS);
        else
            editWholeScore(score.header, score.context, edit % 2 == 0 ? OT_CLEF : OT_FING);
        if (HasFatalFailure())
            return;
    }
    const std::vector<std::uint8_t> last = scoreImage(score.header);
    std::size_t undone = 0;
    for (auto it = history.rbegin(); it != history.rend() && Undo(score.header, nullptr) != 0;
         ++it, ++undone)
        ASSERT_EQ(scoreImage(score.header), *it) << "undo " << undone;
    EXPECT_GE(undone, 6u) << "the newest edits stay undoable";
    EXPECT_LT(undone, history.size()) << "the oldest whole-score edits are forgotten";
    const std::vector<std::uint8_t> floor = scoreImage(score.header);
    EXPECT_EQ(Undo(score.header, nullptr), 0);
    EXPECT_EQ(scoreImage(score.header), floor) << "a refused undo changes nothing";
    history.push_back(last);
    for (std::size_t step = history.size() - undone; step < history.size(); ++step) {
        ASSERT_NE(Redo(score.header, nullptr), 0) << "redo to " << step;
        ASSERT_EQ(scoreImage(score.header), history[step]) << "redo to " << step;
    }
    EXPECT_EQ(Redo(score.header, nullptr), 0);
}

// A whole-score edit whose before-snapshot could not be written has nothing
// to go back to: its undo is refused and the score stays as it is, the stave
// edit made before it included (it was once taken back to the opened score).
TEST(UndoJournal, AWholeScoreEditWithoutItsBeforeSnapshotIsNotUndone)
{
    FailingFiles files;
    JournalScore score({.staves = 2});
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    editStave(score.header, score.context, OT_CLEF);
    files.failSaves = true;
    EXPECT_EQ(JournalScoreSnapshot(score.header), 0);
    files.failSaves = false;
    ASSERT_NE(NewObject(score.context, 0, g_VovObjTypes[OT_FING].m_bSize, OT_FING), nullptr);
    ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
    const std::vector<std::uint8_t> edited = scoreImage(score.header);
    EXPECT_EQ(Undo(score.header, nullptr), 0);
    EXPECT_EQ(scoreImage(score.header), edited);
}

TEST(UndoJournal, CancellingABegunEditRemovesItsEntries)
{
    FailingFiles files;
    JournalScore score;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    const std::size_t filesBefore = files.files.size();
    ASSERT_EQ(JournalScoreSnapshot(score.header), 1);
    EXPECT_EQ(files.files.size(), filesBefore + 1);
    CancelJournalEntry(score.header);
    EXPECT_EQ(files.files.size(), filesBefore) << "the begun edit's file is deleted";

    const std::size_t blocks = platform::BlockCount();
    SetUndoGate(score.header, 1);
    ASSERT_EQ(JournalEdit(score.header, UA_STAVE), 1);
    CancelJournalEntry(score.header);
    EXPECT_EQ(platform::BlockCount(), blocks) << "the before-snapshot is freed";
    EXPECT_EQ(CanUndo(score.header), 0);
}

// Code that holds a version finds its score by it, whichever score is
// current: every version of the ring and the scratch one belong to their
// header, and a version of no open score to none.
TEST(UndoJournal, EveryVersionFindsItsHeader)
{
    FailingFiles files;
    JournalScore first;
    JournalScore second;
    ScoreContext* older = GetActiveScoreContext(first.header);
    ScoreContext* newer = structuralStep(first.header, appendStave);
    ScoreContext* scratch = PrepareScratch(first.header);
    ASSERT_NE(scratch, nullptr);
    ScoreContext unknown{};
    const CCurrentScoreScope current(second.header);
    struct Row {
        const char* name;
        const ScoreContext* version;
        ScoreHeader* header;
    };
    const Row rows[] = {
        {"an older version", older, first.header},
        {"the active version", newer, first.header},
        {"the scratch version", scratch, first.header},
        {"another score's version", second.context, second.header},
        {"a version of no score", &unknown, nullptr},
        {"no version", nullptr, nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindHeaderOfVersion(row.version), row.header) << row.name;
    EXPECT_EQ(GetCurrentScoreHeader(), second.header) << "the lookup switches nothing";
    FreeScratch(first.header);
}

TEST(UndoJournalModel, RandomEditsUndoToEverySnapshotTakenBeforeThem)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        JournalScore score({.systems = 2, .staves = 3});
        std::vector<std::vector<std::uint8_t>> history;
        auto image = [&score] { return scoreImage(score.header); };
        for (int step = 0; step < 30; ++step) {
            history.push_back(image());
            ScoreContext* context = GetActiveScoreContext(score.header);
            const int kind = static_cast<int>(random() % 4);
            if (kind == 3 && step < 6) {
                structuralStep(score.header, appendStave);
                continue;
            }
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, 0);
            SelectSystem(context, 0, static_cast<int>(random() % 2));
            SelectStave(context, 0, static_cast<int>(random() % 3));
            const int objects = GetStaveHeader(context, 0)->m_nLastObject;
            SetUndoGate(score.header, 1);
            ASSERT_EQ(JournalEdit(score.header, UA_STAVE), 1);
            if (kind == 2 && objects > 18) {
                GoToObject(context, 0, 18);
                DeleteObjectSpace(context, 0, GetObjectSize(GetCurrentObject(context, 0)));
            } else {
                GoToObject(context, 0, objects);
                NewObject(context, 0, 18, kind == 0 ? OT_CLEF : OT_FING);
            }
            ASSERT_EQ(JournalCurrentStave(score.header), 1);
            SetUndoGate(score.header, 0);
        }
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            ASSERT_NE(Undo(score.header, nullptr), 0) << "undo " << (it - history.rbegin());
            ASSERT_EQ(image(), *it) << "undo " << (it - history.rbegin());
        }
        EXPECT_EQ(CanUndo(score.header), 0);
    }
}
