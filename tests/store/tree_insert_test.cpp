/*
 * Exercises inserting score parts, pages, systems and staves through cursor 0. The tests check
 * where a new node lands, that it becomes the selected one, that other cursors follow their nodes
 * to shifted indices, and what a new node starts with: format, names, voice settings and staff
 * table. A parent has to be selected before a child is inserted, and the `where` argument is read
 * relative to the sibling selected in cursor 0.
 */
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "support/score_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

constexpr SRect kRect{100, 100, 2000, 200};

} // namespace

TEST(TreeInsert, WhereDecidesThePosition)
{
    struct Row {
        const char* name;
        int selected; // stave selected in cursor 0 before the insertion, -1 none
        int where;
        int result;
        int newIndex;
    };
    // Zero inserts first, a positive value after the selected stave and a negative one before it.
    // With stave 1 selected, 0x7FFF gives index 2, while -1 gives index 1 and pushes the old stave
    // 1 to 2.
    const Row rows[] = {
        {"first", 1, 0, 1, 0},
        {"after the selected", 1, 0x7FFF, 1, 2},
        {"any positive is after", 0, 5, 1, 1},
        {"before the selected", 1, -1, 1, 1},
        {"nothing selected accepts only 0", -1, 5, 0, -1},
        {"nothing selected, first", -1, 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({.staves = 3});
        SelectScorePart(score.context, 0, 0);
        SelectPage(score.context, 0, 0);
        SelectSystem(score.context, 0, 0);
        if (row.selected >= 0)
            SelectStave(score.context, 0, row.selected);
        EXPECT_EQ(InsertStave(score.context, row.where, kRect), row.result);
        // A refused insertion must leave the three staves as they were; its newIndex of -1 is
        // never compared.
        EXPECT_EQ(GetStaveCount(score.context, 0), row.result ? 4 : 3);
        if (row.result) {
            EXPECT_EQ(GetStaveIndex(score.context, 0), row.newIndex);
        }
    }
}

TEST(TreeInsert, IntoAnEmptyParentAnyWhereIsFirst)
{
    TestScore score({.staves = 0});
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 0);
    SelectSystem(score.context, 0, 0);
    // The same 5 is refused when staves exist and none is selected; with no siblings to be
    // relative to, it is accepted.
    EXPECT_EQ(InsertStave(score.context, 5, kRect), 1);
    EXPECT_EQ(GetStaveIndex(score.context, 0), 0);
}

TEST(TreeInsert, OtherCursorsKeepTheirNodesAndIterations)
{
    TestScore score({.systems = 2, .staves = 2});
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 1));
    FirstObject(score.context, 1);
    // Moves past the first object, so that the offset checked later is not merely where a fresh
    // iteration starts.
    NextObject(score.context, 1);
    std::uint8_t* const watched = score.context->m_aCursors[1].m_pStave;
    ASSERT_TRUE(score.SelectStave(2, 0, 0, 1, 0)); // another system: untouched

    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    // Inserted before stave 0 of the system cursor 1 is in, so that cursor's stave shifts from
    // index 1 to 2 while its address stays the same.
    ASSERT_EQ(InsertStave(score.context, -1, kRect), 1);
    EXPECT_EQ(GetStaveIndex(score.context, 0), 0);
    EXPECT_EQ(GetStaveIndex(score.context, 1), 2);
    EXPECT_EQ(score.context->m_aCursors[1].m_pStave, watched);
    EXPECT_EQ(GetObjectOffset(score.context, 1), 18);
    // Leaving the stave and coming back makes the next check rest on the position remembered for
    // that stave, not on the one still in the cursor.
    SelectStave(score.context, 1, 1);
    SelectStave(score.context, 1, 2);
    EXPECT_EQ(GetObjectOffset(score.context, 1), 18) << "the iteration moved with its stave";
    EXPECT_EQ(GetStaveIndex(score.context, 2), 0);

    // With its page unselected, cursor 0 is on the score part and 0 inserts a new first page;
    // cursors 1 and 2 both shift to page 1.
    UnselectPage(score.context, 0);
    ASSERT_EQ(InsertPage(score.header, score.context, 0), 1);
    EXPECT_EQ(GetPageIndex(score.context, 1), 1);
    EXPECT_EQ(GetPageIndex(score.context, 2), 1);
    UnselectScorePart(score.context, 0);
    ASSERT_EQ(InsertScorePart(score.header, score.context, 0, "New", "N"), 1);
    EXPECT_EQ(GetScorePartIndex(score.context, 1), 1);
    EXPECT_STREQ(GetScorePartName(score.context, 0), "New");
}

TEST(TreeInsert, NewNodesCarryTheirOwnCopyOfTheEffectiveFormat)
{
    TestScore score({.pages = 0});
    SelectScorePart(score.context, 0, 0);
    ASSERT_NE(GetPageFormat(score.context, 0), nullptr);
    EXPECT_EQ(GetPageFormat(score.context, 0)->Width(), 2480) << "the score part took a copy";
    ASSERT_EQ(InsertPage(score.header, score.context, 0), 1);
    // The pointer is held across the write to the score's own format, which would show through it
    // if the page shared that format.
    PageFormat* own = GetPageFormat(score.context, 0);
    EXPECT_EQ(own->Width(), 2480);
    score.context->m_Format.m_awWords[6] = 1;
    EXPECT_EQ(own->Width(), 2480) << "a copy, not a reference";
}

TEST(TreeInsert, NamesAreCutToTheirFields)
{
    TestScore score({.scoreParts = 0});
    const std::string longName(300, 'n');
    const std::string longAbbrev(40, 'a');
    ASSERT_EQ(InsertScorePart(score.header, score.context, 0, longName.c_str(), longAbbrev.c_str()),
              1);
    // Both names are cut one short of 128 and 16, leaving room for the terminating zero.
    EXPECT_EQ(std::strlen(GetScorePartName(score.context, 0)), 127u);
    EXPECT_EQ(std::strlen(GetScorePartAbbrev(score.context, 0)), 15u);
}

TEST(TreeInsert, ANewScorePartHasDefaultVoiceMidi)
{
    TestScore score({.scoreParts = 0});
    ASSERT_EQ(InsertScorePart(score.header, score.context, 0, "P", "P"), 1);
    const ScorePart& part = *score.context->m_aCursors[0].m_pScorePart;
    for (const auto& voices : part.m_aMidi)
        for (const VoiceMidi& voice : voices) {
            // Voices that were merely zero-filled would fail here, as several defaults are not
            // zero.
            EXPECT_EQ(voice.m_bPort, 255);
            EXPECT_EQ(voice.m_bChannel, 255);
            EXPECT_EQ(voice.m_bVolume, 100);
            EXPECT_EQ(voice.m_bProgramFromTemplate, 1);
            EXPECT_EQ(voice.m_bTranspositionFromTemplate, 1);
            EXPECT_EQ(voice.m_nPan, 0);
        }
    EXPECT_EQ(score.context->m_Midi.m_bSoloPort, 255);
}

TEST(TreeInsert, ANewSystemTakesTheMasterStaffTableAndNoStaves)
{
    TestScore score({.systems = 0});
    SelectScorePart(score.context, 0, 0);
    SystemStaffTable& master = score.context->m_aCursors[0].m_pScorePart->m_Master;
    // The master is filled before the system is inserted, since the insertion is what copies it.
    master.m_nDefined = 1;
    master.m_nCount = 2;
    master.m_aEntries[1].m_bPart = 7;
    SelectPage(score.context, 0, 0);
    ASSERT_EQ(InsertSystem(score.header, score.context, 0, kRect), 1);
    // The copied table lists two entries while the system has no staves; making them is left to
    // the caller.
    EXPECT_EQ(GetStaveCount(score.context, 0), 0);
    // Compares the whole table byte for byte, entries beyond the count included.
    EXPECT_EQ(std::memcmp(GetLevelStaffTable(score.context, 0), &master, sizeof master), 0);
    EXPECT_EQ(GetSystemRect(score.context, 0)->right, kRect.right);
}
