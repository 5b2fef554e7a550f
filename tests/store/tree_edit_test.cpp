/*
 * Exercises edits to a score's tree of score parts, pages, systems and staves: matching a system's
 * staves to a staff table, deleting nodes, copying score parts into another version, and sorting
 * staves. A test selects a path from the top down in a cursor, runs an edit on what that cursor
 * holds, then reads indices and levels through other cursors to see that they still fit the tree.
 * Versions in the header's ring can share stave blocks, so several tests compare
 * platform::BlockCount before and after to show which blocks were freed. Counts are therefore
 * taken after all setup and just before the edit.
 */
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/staff_sync.h"
#include "store/stave_order.h"
#include "store/tree_copy.h"
#include "store/tree_delete.h"
#include "store/tree_free.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "support/score_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// A system table of staves for the given parts.
SystemStaffTable tableOfParts(std::initializer_list<int> parts)
{
    // The braces zero the table, so m_nCount starts at 0 and serves the loop as both the next
    // index and the running count: {1, 2, 4} ends with a count of 3 and part 4 in entry 2.
    SystemStaffTable table{};
    table.m_nDefined = 1;
    for (int part : parts) {
        StaffEntry& entry = table.m_aEntries[table.m_nCount++];
        entry.m_bPart = static_cast<std::uint8_t>(part);
        // The slot starts out equal to the part number, not the position, which lets the sorting
        // test see whether slots are renumbered.
        entry.m_bStaveSlot = static_cast<std::uint8_t>(part);
        entry.m_nGapBelow = 100;
    }
    return table;
}

// Returns a copy of the handle list, so a list taken before an edit can be compared with one taken
// after it. The cursor must have a system selected, as its pointer is read unchecked.
std::vector<HBLOCK> staveHandles(ScoreContext* context, int cursor)
{
    const ScoreSystem* system = context->m_aCursors[cursor].m_pSystem;
    return {system->m_ahStaves, system->m_ahStaves + system->m_nStaveCount};
}

// A new version in ring slot 2 (the journal makes these; tests build one).
ScoreContext* addRingVersion(ScoreHeader* header)
{
    const HBLOCK handle = NewScoreContext();
    // The lock is not released here, because the header keeps the raw address in m_apVersions
    // beside the handle in m_ahVersions, and both must name the same block.
    auto* version = static_cast<ScoreContext*>(platform::BlockLock(handle));
    header->m_ahVersions[2] = handle;
    header->m_apVersions[2] = version;
    header->m_nNewestSlot = 2;
    for (int cursor = 0; cursor < kCursorCount; ++cursor)
        ResetCursor(version, cursor);
    return version;
}

// Records a single-stave edit on the stave selected in cursor 0 and undoes
// it, so that the journal holds a step that could be redone.
void leaveRedoStep(ScoreHeader* header, ScoreContext* context)
{
    // The mark is restored twice: after the baseline, so that the edit is recorded on the caller's
    // stave, and after the undo, so that the caller gets its selection back. A failed ASSERT
    // leaves only this helper and the calling test runs on.
    CursorMark mark;
    SaveCursor(context, 0, mark);
    ASSERT_EQ(InitUndoBaseline(header), 1);
    RestoreCursor(context, 0, mark);
    // Nothing changes the stave between the two recordings; the pair alone makes a step that Undo
    // can take back.
    ASSERT_EQ(JournalEdit(header, UA_STAVE), 1);
    ASSERT_EQ(JournalCurrentStave(header), 1);
    ASSERT_EQ(Undo(header, nullptr), UA_STAVE);
    ASSERT_EQ(CanRedo(header), 1);
    RestoreCursor(context, 0, mark);
}

} // namespace

TEST(StaffSync, ReplacesThePartsThatDiffer)
{
    // The page starts without systems, so that the system inserted below takes its staff table
    // from the master prepared first.
    TestScore score({.systems = 0});
    SelectScorePart(score.context, 0, 0);
    SystemStaffTable& master = score.context->m_aCursors[0].m_pScorePart->m_Master;
    master = tableOfParts({1, 2, 4});
    master.m_aEntries[2].m_nGapBelow = 250;
    SelectPage(score.context, 0, 0);
    ASSERT_EQ(InsertSystem(score.header, score.context, 0, {0, 0, 100, 100}), 1);
    SystemStaffTable& own = score.context->m_aCursors[0].m_pSystem->m_StaffTable;
    // Syncing the table with itself finds no difference and makes no staves, although the table
    // lists three parts and the system has none. The sync goes by the two tables, not by the
    // staves present.
    ASSERT_EQ(SyncSystemStaves(score.header, score.context, &own, &own), 1);
    UnselectStave(score.context, 0);
    ASSERT_EQ(GetStaveCount(score.context, 0), 0) << "a new system has no staves of its own";
    own.m_nCount = 0; // its staves come from the caller: start empty, then sync
    SystemStaffTable parts124 = tableOfParts({1, 2, 4});
    parts124.m_aEntries[2].m_nGapBelow = 250;
    // With own's count at 0, all three wanted parts are missing from it, so three staves are
    // inserted.
    ASSERT_EQ(SyncSystemStaves(score.header, score.context, &own, &parts124), 1);
    UnselectStave(score.context, 0);
    const std::vector<HBLOCK> before = staveHandles(score.context, 0);
    ASSERT_EQ(before.size(), 3u);

    // This table has a gap of 100 in each entry, so the 250 expected below can only be the value
    // that own held before.
    SystemStaffTable parts134 = tableOfParts({1, 3, 4});
    ASSERT_EQ(SyncSystemStaves(score.header, score.context, &own, &parts134), 1);
    const std::vector<HBLOCK> after = staveHandles(score.context, 0);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]) << "part 1 keeps its stave";
    EXPECT_NE(after[1], before[1]) << "part 3 gets a new stave where part 2's was";
    EXPECT_EQ(after[2], before[2]) << "part 4 keeps its stave";
    EXPECT_EQ(own.m_nCount, 3);
    EXPECT_EQ(own.m_aEntries[1].m_bPart, 3);
    EXPECT_EQ(own.m_aEntries[2].m_nGapBelow, 250) << "the gap below the last staff stays";
    EXPECT_EQ(GetStaveIndex(score.context, 0), 2) << "then the stave after the inserted one";
}

// Going from parts {1, 2} to {1, 3} has to delete part 2's stave while a step that could be redone
// is still recorded. The sync must drop that step and still finish, leaving two staves and two
// table entries.
TEST(StaffSync, ADeletionWithRedoStepsDropsThemAndKeepsTableAndStavesInStep)
{
    TestScore score({.staves = 0});
    ASSERT_EQ(SelectScorePart(score.context, 0, 0) && SelectPage(score.context, 0, 0) &&
                  SelectSystem(score.context, 0, 0),
              true);
    SystemStaffTable& own = score.context->m_aCursors[0].m_pSystem->m_StaffTable;
    SystemStaffTable parts12 = tableOfParts({1, 2});
    ASSERT_EQ(SyncSystemStaves(score.header, score.context, &own, &parts12), 1);
    // The helper needs a stave in cursor 0, and no stave is selected explicitly here: it works on
    // the one the sync left selected.
    leaveRedoStep(score.header, score.context);
    UnselectStave(score.context, 0);

    SystemStaffTable parts13 = tableOfParts({1, 3});
    EXPECT_EQ(SyncSystemStaves(score.header, score.context, &own, &parts13), 1);
    EXPECT_EQ(CanRedo(score.header), 0) << "the step that named the old staves is gone";
    UnselectStave(score.context, 0);
    ASSERT_EQ(GetStaveCount(score.context, 0), 2);
    EXPECT_EQ(own.m_nCount, 2);
    EXPECT_EQ(own.m_aEntries[1].m_bPart, 3);
}

TEST(TreeDelete, UserDeletionsKeepEveryCursorOnAValidNode)
{
    TestScore score({.systems = 3, .staves = 2});
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 2, 1)); // on the system to be deleted
    ASSERT_TRUE(score.SelectStave(2, 0, 0, 0, 1)); // elsewhere on the page
    // RemoveSystem takes no cursor number and works on cursor 0, so that one is set to the system
    // to go, index 2 of 0 to 2.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 2, 0));
    const std::size_t blocks = platform::BlockCount();

    ASSERT_EQ(RemoveSystem(score.header, score.context), 1);
    EXPECT_EQ(GetSystemCount(score.context, 0), 2);
    EXPECT_EQ(platform::BlockCount(), blocks - 3) << "the system and its two staves";
    for (int cursor : {0, 1}) {
        // Index 2 no longer exists among two systems, so both cursors fall back to index 1 and to
        // its first stave, though cursor 1 had been on stave 1.
        EXPECT_EQ(GetSystemIndex(score.context, cursor), 1) << "on the new last system";
        EXPECT_EQ(GetStaveIndex(score.context, cursor), 0);
    }
    EXPECT_EQ(GetSystemIndex(score.context, 2), 0);
    EXPECT_EQ(GetStaveIndex(score.context, 2), 1) << "a cursor elsewhere keeps its stave";
}

TEST(TreeDelete, CursorsOnLaterSiblingsKeepTheirNodes)
{
    TestScore score({.pages = 3, .systems = 1, .staves = 1});
    ASSERT_TRUE(score.SelectStave(1, 0, 2, 0, 0));
    // The address is kept because the index alone proves little: after page 0 goes, the third page
    // moves from index 2 to 1 but must remain the same node.
    const ScorePage* third = score.context->m_aCursors[1].m_pPage;
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 0);
    ASSERT_EQ(RemovePage(score.header, score.context), 1);
    EXPECT_EQ(GetPageIndex(score.context, 1), 1);
    EXPECT_EQ(score.context->m_aCursors[1].m_pPage, third);
    EXPECT_EQ(GetCursorLevel(score.context, 1), SL_STAVE);
    // Cursor 0 stays at index 0, which now names the page that was second.
    EXPECT_EQ(GetPageIndex(score.context, 0), 0);
}

TEST(TreeDelete, DeletingAPageTakesItsSystemsAndStaves)
{
    TestScore score({.pages = 2, .systems = 3, .staves = 2});
    const std::size_t blocks = platform::BlockCount();
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 1);
    ASSERT_EQ(RemovePage(score.header, score.context), 1);
    // One page, its three systems and their six staves make ten blocks.
    EXPECT_EQ(platform::BlockCount(), blocks - 1 - 3 - 6);
    EXPECT_EQ(GetPageCount(score.context, 0), 1);
}

TEST(TreeDelete, TheOnlyScorePartStays)
{
    TestScore score;
    SelectScorePart(score.context, 0, 0);
    const std::size_t blocks = platform::BlockCount();
    // A refused deletion returns 0 and must free nothing, hence the block count beside the count
    // of score parts.
    EXPECT_EQ(DeleteScorePart(score.header, score.context), 0);
    EXPECT_EQ(platform::BlockCount(), blocks);
    EXPECT_EQ(GetScorePartCount(score.context), 1);
}

TEST(TreeDelete, StepsThatCouldBeRedoneGoFirst)
{
    struct Row {
        const char* name;
        int (*remove)(ScoreHeader*, ScoreContext*);
        // Level of the node that the row deletes. Unselecting one level deeper leaves cursor 0 on
        // that node; unselecting the level itself afterwards leaves it on the parent, whose
        // children can then be counted, one left of two.
        int depth;
    };
    const Row rows[] = {
        {"a stave", DeleteStave, CD_STAVE},
        {"a system", RemoveSystem, CD_SYSTEM},
        {"a page", RemovePage, CD_PAGE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh score, as its deletion and its dropped steps would spoil the next
        // row.
        TestScore score({.pages = 2, .systems = 2, .staves = 2});
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
        leaveRedoStep(score.header, score.context);
        UnselectAtDepth(score.context, 0, row.depth + 1);
        EXPECT_EQ(row.remove(score.header, score.context), 1);
        EXPECT_EQ(CanRedo(score.header), 0);
        UnselectAtDepth(score.context, 0, row.depth);
        EXPECT_EQ(GetChildCountAtDepth(score.context, 0, row.depth), 1);
    }
}

TEST(TreeVersions, ACopiedSystemSharesItsStavesUntilTheLastUserGoes)
{
    TestScore score({.systems = 1, .staves = 2});
    ScoreContext* copy = addRingVersion(score.header);
    CopyScoreSettings(copy, score.context);
    // CopyScorePartTree gets no index for its source: the part to copy is the one selected in
    // cursor 3 of the source version.
    SelectScorePart(score.context, 3, 0);
    ASSERT_EQ(CopyScorePartTree(score.header, copy, 0, score.context), 1);

    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    const HBLOCK shared = score.context->m_aCursors[1].m_ahBlock[CD_STAVE];
    // One user is the original system and the other is its copy.
    EXPECT_EQ(CountStaveUsers(score.header, shared), 2);
    ResetCursor(copy, 0);
    SelectScorePart(copy, 0, 0);
    SelectPage(copy, 0, 0);
    SelectSystem(copy, 0, 0);
    EXPECT_EQ(copy->m_aCursors[0].m_pSystem->m_ahStaves[0], shared) << "shared, not copied";

    const std::size_t blocks = platform::BlockCount();
    ASSERT_EQ(DeleteSystem(score.header, copy), 1);
    EXPECT_EQ(platform::BlockCount(), blocks - 1) << "only the system block goes";
    EXPECT_EQ(CountStaveUsers(score.header, shared), 1);
    // Cursor 1 still holds the shared stave through the original version, so reading an object
    // here would show if deleting the copy's system had damaged it.
    ASSERT_NE(FirstObject(score.context, 1), nullptr);
    EXPECT_TRUE(HasTag(GetCurrentObject(score.context, 1), "sbeg")) << "the data is intact";

    // Once a version is the last user, freeing it frees the staves too.
    UnselectSystem(score.context, 1);
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    ASSERT_EQ(DeleteSystem(score.header, score.context), 1);
    // The first 1 is the copy's system block, already gone; the 3 are this system's block and its
    // two staves, which now have no other user.
    EXPECT_EQ(platform::BlockCount(), blocks - 1 - 3);
}

TEST(TreeVersions, KeepStavesFlagSparesEveryStave)
{
    TestScore score({.systems = 1, .staves = 2});
    const std::size_t blocks = platform::BlockCount();
    score.header->m_wJournalFlags |= kJournalKeepStaves;
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    // The handles are taken before the deletion, since the system block that lists them is freed
    // by it.
    const std::vector<HBLOCK> staves = staveHandles(score.context, 0);
    ASSERT_EQ(DeleteSystem(score.header, score.context), 1);
    EXPECT_EQ(platform::BlockCount(), blocks - 1);
    for (HBLOCK stave : staves)
        platform::BlockFree(stave); // nobody else will
}

TEST(TreeVersions, CopiedNodesCarryTheirFields)
{
    TestScore score({.pages = 2, .systems = 2, .staves = 1});
    std::strcpy(score.context->m_szTitle, "Title");
    SelectScorePart(score.context, 0, 0);
    ScorePart& part = *score.context->m_aCursors[0].m_pScorePart;
    part.m_bHeaderVisibility = 5;
    // A nonzero value is set so that the 0 expected in the copy shows the byte was left out.
    part.m_bFlags3 = 0x7F;
    part.m_aMidi[3][2].m_bVolume = 64;
    SelectPage(score.context, 0, 1);
    std::strcpy(score.context->m_aCursors[0].m_pPage->m_szName, "page2.tif");
    score.context->m_aCursors[0].m_pPage->m_wTag = 9;

    ScoreContext* copy = addRingVersion(score.header);
    CopyScoreSettings(copy, score.context);
    EXPECT_STREQ(copy->m_szTitle, "Title");
    SelectScorePart(score.context, 3, 0);
    ASSERT_EQ(CopyScorePartTree(score.header, copy, 0, score.context), 1);
    ResetCursor(copy, 1);
    SelectScorePart(copy, 1, 0);
    const ScorePart& copied = *copy->m_aCursors[1].m_pScorePart;
    EXPECT_EQ(copied.m_bHeaderVisibility, 5);
    EXPECT_EQ(copied.m_bFlags3, 0) << "the flag byte after the visibility is not copied";
    EXPECT_EQ(copied.m_aMidi[3][2].m_bVolume, 64);
    EXPECT_EQ(GetPageCount(copy, 1), 2);
    SelectPage(copy, 1, 1);
    EXPECT_STREQ(GetPageName(copy, 1), "page2.tif");
    EXPECT_EQ(GetPageTag(copy, 1), 9);
    EXPECT_EQ(GetSystemCount(copy, 1), 2);
    SelectSystem(copy, 1, 1);
    EXPECT_EQ(GetStaveCount(copy, 1), 1);
}

TEST(TreeVersions, DuplicateBlock)
{
    // A nonzero start shows that the call itself clears the handle when there is nothing to copy.
    HBLOCK handle = 123;
    std::uint8_t* address = nullptr;
    EXPECT_EQ(DuplicateBlock(handle, address, 0, nullptr, 10), 1);
    EXPECT_EQ(handle, 0u) << "nothing to copy is success with no block";

    const HBLOCK source = platform::BlockAlloc(8);
    std::memcpy(platform::BlockLock(source), "abcdefgh", 8);
    // Unlocked before the copy, so the source's lock count of 0 checked below shows that the call
    // leaves no lock on it.
    platform::BlockUnlock(source);
    ASSERT_EQ(DuplicateBlock(handle, address, source, nullptr, 8), 1);
    EXPECT_EQ(std::memcmp(address, "abcdefgh", 8), 0);
    EXPECT_EQ(platform::BlockLockCount(handle), 1) << "the copy stays locked";
    EXPECT_EQ(platform::BlockLockCount(source), 0);
    platform::BlockFree(handle);
    // The handle still holds the value of the block just freed, so the 0 checked next shows that a
    // failure clears it too.
    EXPECT_EQ(DuplicateBlock(handle, address, source, nullptr, 9), 0) << "more than it holds";
    EXPECT_EQ(handle, 0u);
    platform::BlockFree(source);
}

TEST(TreeDelete, ADeletedScorePartGivesBackItsChannelUses)
{
    // Two score parts are needed because the last one cannot be deleted.
    TestScore score({.scoreParts = 2, .pages = 1, .systems = 0});
    SelectScorePart(score.context, 0, 1);
    VoiceMidi& voice = score.context->m_aCursors[0].m_pScorePart->m_aMidi[0][0];
    voice.m_bPort = 0;
    voice.m_bChannel = 3;
    voice.m_bInUse = 1;
    // The voice fields are written directly, so the matching use of port 0, channel 3 is counted
    // by hand; the deletion must take it from 1 to 0.
    score.context->m_Midi.m_abUsage[0][3] = 1;
    ASSERT_EQ(DeleteScorePart(score.header, score.context), 1);
    EXPECT_EQ(score.context->m_Midi.m_abUsage[0][3], 0);
}

namespace
{

// Which of the staves deleted by `deletes` freed their block, and the
// blocks left at the end, from a score whose version in ring slot 2 shares
// the staves of the first version's one system of three staves.
struct StaveDeleteRun {
    // One entry per delete, in call order.
    std::vector<bool> freed;
    std::size_t blocksLeft = 0;
};

// Runs the same seven deletes in both modes. With sharedCount a CSharedStaveUsers object lives
// across all of them; without it none exists.
StaveDeleteRun deleteSharedStaves(bool sharedCount)
{
    StaveDeleteRun run;
    TestScore score({.systems = 1, .staves = 3});
    ScoreContext* copy = addRingVersion(score.header);
    CopyScoreSettings(copy, score.context);
    SelectScorePart(score.context, 3, 0);
    EXPECT_EQ(CopyScorePartTree(score.header, copy, 0, score.context), 1);
    const auto selectSystem = [](ScoreContext* version) {
        ResetCursor(version, 0);
        return SelectScorePart(version, 0, 0) != 0 && SelectPage(version, 0, 0) != 0 &&
               SelectSystem(version, 0, 0) != 0;
    };
    // Deletes the version's first stave and judges by a drop in the block count whether its block
    // was freed. A failed ASSERT returns before the push, leaving the list short.
    const auto deleteFirst = [&](ScoreContext* version) {
        ASSERT_TRUE(selectSystem(version));
        ASSERT_NE(SelectStave(version, 0, 0), 0);
        const std::size_t before = platform::BlockCount();
        ASSERT_EQ(DeleteStave(score.header, version), 1);
        run.freed.push_back(platform::BlockCount() < before);
    };
    std::unique_ptr<CSharedStaveUsers> shared;
    if (sharedCount)
        shared = std::make_unique<CSharedStaveUsers>(*score.header);
    deleteFirst(score.context); // stave 1 of 3: the copy still has it
    deleteFirst(copy);          // the same stave: its last user
    deleteFirst(copy);          // stave 2: the first version still has it
    // A stave new to the copy is its alone.
    EXPECT_TRUE(selectSystem(copy));
    EXPECT_NE(SelectStave(copy, 0, 0), 0);
    // The -1 puts the new stave before the selected first one, so it becomes index 0 and is what
    // the next deleteFirst takes.
    EXPECT_EQ(InsertStave(copy, -1, SRect{0, 0, 0, 0}), 1);
    deleteFirst(copy);
    // The ring changes: a third version shares the first version's staves.
    ScoreContext* third = nullptr;
    {
        const HBLOCK handle = NewScoreContext();
        third = static_cast<ScoreContext*>(platform::BlockLock(handle));
        score.header->m_ahVersions[3] = handle;
        score.header->m_apVersions[3] = third;
        // The third version joins the ring while the shared count is alive, so a count that
        // ignored the newcomer would free stave 2 too early.
        score.header->m_nNewestSlot = 3;
        for (int cursor = 0; cursor < kCursorCount; ++cursor)
            ResetCursor(third, cursor);
        CopyScoreSettings(third, score.context);
        SelectScorePart(score.context, 3, 0);
        EXPECT_EQ(CopyScorePartTree(score.header, third, 0, score.context), 1);
    }
    deleteFirst(score.context); // stave 2: the copy and the third version hold it
    deleteFirst(copy);          // stave 2: the third version holds it
    deleteFirst(third);         // stave 2: its last user
    shared.reset();
    run.blocksLeft = platform::BlockCount();
    return run;
}

} // namespace

// The count shared by a range of deletes frees exactly the blocks the walk of
// every version frees, across new staves and a changed ring.
TEST(TreeVersions, ASharedCountOfStaveUsersFreesWhatTheWalkFrees)
{
    const StaveDeleteRun walked = deleteSharedStaves(false);
    const StaveDeleteRun counted = deleteSharedStaves(true);
    // The fourth delete frees the stave only the copy had. The fifth takes stave 2 from the first
    // version while the third still lists it. The sixth takes stave 3, by then the copy's first,
    // which both others list. The seventh takes stave 2 from the third version, its last user.
    EXPECT_EQ(walked.freed, (std::vector<bool>{false, true, false, true, false, false, true}));
    EXPECT_EQ(counted.freed, walked.freed);
    EXPECT_EQ(counted.blocksLeft, walked.blocksLeft);
}

// Staves stand in the system in the order of their tops on the page, their
// staff entries with them; a cursor on one of them leaves it.
TEST(StaveOrder, StavesAreSortedByTheirTops)
{
    TestScore score({.systems = 1, .staves = 0});
    ASSERT_EQ(SelectScorePart(score.context, 0, 0) && SelectPage(score.context, 0, 0) &&
                  SelectSystem(score.context, 0, 0),
              true);
    const std::int16_t tops[] = {500, 100, 300, 100};
    for (std::int16_t top : tops)
        ASSERT_EQ(InsertStave(score.context, kSelectNext,
                              SRect{0, top, 2000, static_cast<std::int16_t>(top + 80)}),
                  1);
    UnselectStave(score.context, 0);
    SystemStaffTable& table = score.context->m_aCursors[0].m_pSystem->m_StaffTable;
    // Parts are numbered in order of insertion, so after the sort they tell where each entry came
    // from.
    table = tableOfParts({0, 1, 2, 3});
    const std::vector<HBLOCK> before = staveHandles(score.context, 0);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 2));

    ASSERT_EQ(SortStavesByPosition(score.context, 0), 1);
    const std::vector<HBLOCK> after = staveHandles(score.context, 0);
    EXPECT_EQ(after, (std::vector<HBLOCK>{before[1], before[3], before[2], before[0]}))
        << "the two staves at 100 keep their order";
    std::vector<int> parts;
    std::vector<int> slots;
    for (int n = 0; n < table.m_nCount; ++n) {
        parts.push_back(table.m_aEntries[n].m_bPart);
        slots.push_back(table.m_aEntries[n].m_bStaveSlot);
    }
    EXPECT_EQ(parts, (std::vector<int>{1, 3, 2, 0}));
    // Parts travel with their entries but slots are rewritten to the new positions; slots that
    // travelled along would read 1, 3, 2, 0.
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
    // The stave at 300 has index 2 before and after the sort, so a cursor is taken off its stave
    // even when that stave keeps its place.
    EXPECT_EQ(GetCursorLevel(score.context, 1), SL_SYSTEM) << "cursor 1 left its stave";
    EXPECT_EQ(SortStavesByPosition(score.context, 0), 0) << "sorted already";
    EXPECT_EQ(staveHandles(score.context, 0), after);
}
