// Moving a cursor to a position and walking one staff across systems and
// pages, by stave index and by staff id.

#include "editops/staff_positions.h"
#include "support/stave_stream_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace
{

// Staff tables of `staves` rows in every score part, row n showing part
// n + 1: its staff id, apart from the stave index.
void GiveStaffIdsFromOne(TestScore& score, int staves)
{
    // Staff ids are one more than stave indexes, so a mix-up of the two shows: id 2 is the stave
    // at index 1. The cursor is reset before each score part is selected and once more at the end,
    // so callers start with nothing selected.
    GiveStaffTables(score, staves);
    for (int p = 0; p < score.context->m_nScorePartCount; ++p) {
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, p);
        SystemStaffTable& master = score.context->m_aCursors[0].m_pScorePart->m_Master;
        for (int n = 0; n < staves; ++n)
            master.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n + 1);
    }
    ResetCursor(score.context, 0);
}

// One score part of two pages of two systems of two staves; row n of every
// staff table shows part n + 1, its staff id. System 1 of page 0 holds only
// the first staff.
struct TwoPageScore {
    TestScore score{{1, 2, 2, 2}};

    TwoPageScore()
    {
        // The ids must be in place before the master table is copied below, or the shortened
        // system would keep rows without them.
        GiveStaffIdsFromOne(score, 2);
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 1, 0));
        // The stave is let go again so that the cursor's level is the system and the table fetched
        // next is the system's own.
        UnselectStave(score.context, 0);
        SystemStaffTable* table = GetLevelStaffTable(score.context, 0);
        *table = score.context->m_aCursors[0].m_pScorePart->m_Master;
        // Row 0 with id 1 stays in use; the row with id 2 falls outside the count, which is what
        // makes this system lack that staff.
        table->m_nCount = 1;
        ResetCursor(score.context, 0);
    }

    ScoreCursor& cursor(int n) { return score.context->m_aCursors[n]; }
};

using Path = std::tuple<int, int, int, int, int>; // score part, page, system, stave, offset

Path pathOf(const StaffWalkPos& pos)
{
    return {pos.m_nScorePart, pos.m_nPage, pos.m_nSystem, pos.m_nStave, pos.m_nOffset};
}

} // namespace

// An otherwise empty stave holds two records, its begin at 0 and its end at 18, so offset 18 must
// give the "send" record.
TEST(StaffPositions, MoveCursorToSelectsThePathAndLeavesAMatchingOneAlone)
{
    TwoPageScore s;
    std::uint8_t* record = MoveCursorTo(s.score.context, 0, 0, 1, 1, 1, 18, false);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(HasTag(record, "send"));
    EXPECT_EQ(GetPageIndex(s.score.context, 0), 1);
    EXPECT_EQ(GetSystemIndex(s.score.context, 0), 1);
    EXPECT_EQ(GetStaveIndex(s.score.context, 0), 1);

    GoToObject(s.score.context, 0, 18);
    // The whole cursor is compared byte by byte, so a path that already matches must not cause any
    // reselection, even one that ends at the same place.
    ScoreCursor before = s.cursor(0);
    EXPECT_EQ(MoveCursorTo(s.score.context, 0, 0, 1, 1, 1, 18, false), record);
    EXPECT_EQ(std::memcmp(&before, &s.cursor(0), sizeof before), 0) << "nothing changes";

    // By id, 2 means the stave at index 1. Taken as an index it would lie past the two staves.
    ASSERT_NE(MoveCursorTo(s.score.context, 0, 0, 0, 0, 2, 0, true), nullptr) << "staff id 2";
    EXPECT_EQ(GetStaveIndex(s.score.context, 0), 1);
    EXPECT_EQ(GetPageIndex(s.score.context, 0), 0);

    struct Row {
        const char* name;
        int page, system, staff, offset;
        bool byId;
    };
    // Each row breaks one part of the path. Offset 19 is one beyond the last object at 18, and
    // system 1 of page 0 has a single row, so id 2 is not found there.
    const Row refused[] = {
        {"negative page", -1, 0, 0, 0, false},
        {"negative offset", 0, 0, 0, -1, false},
        {"no such system", 0, 2, 0, 0, false},
        {"offset past the last object", 0, 0, 0, 19, false},
        {"a staff id the system lacks", 0, 1, 2, 0, true},
    };
    for (const Row& row : refused)
        EXPECT_EQ(MoveCursorTo(s.score.context, 0, 0, row.page, row.system, row.staff, row.offset,
                               row.byId),
                  nullptr)
            << row.name;
}

// A fresh position starts the walk at the beginning, and each call moves both the position and the
// cursor on. Three of the four systems have staff id 2, with two records each, which makes six
// steps; page 0, system 1 is passed over.
TEST(StaffPositions, NextObjectInStaffWalksTheStaffAndSkipsSystemsWithoutIt)
{
    TwoPageScore s;
    StaffWalkPos pos;
    std::vector<Path> paths;
    for (std::uint8_t* object = NextObjectInStaff(s.score.context, 0, 0, 2, pos, true);
         object != nullptr; object = NextObjectInStaff(s.score.context, 0, 0, 2, pos, true)) {
        // The cursor has to stand on the stave the position names, or its stream plus the offset
        // would not be the returned object.
        EXPECT_EQ(object, GetObjectStream(s.score.context, 0) + pos.m_nOffset);
        paths.push_back(pathOf(pos));
    }
    const std::vector<Path> expected = {
        {0, 0, 0, 1, 0}, {0, 0, 0, 1, 18}, {0, 1, 0, 1, 0},
        {0, 1, 0, 1, 18}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 18},
    };
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(pathOf(pos), expected.back()) << "the end leaves the last position";
    EXPECT_EQ(GetSystemIndex(s.score.context, 0), 1);
}

TEST(StaffPositions, NextObjectInStaffCrossesScorePartsOnlyWhenNoneIsFixed)
{
    TestScore score{{2, 1, 1, 1}};
    GiveStaffIdsFromOne(score, 1);
    // Each score part has one stave of two records. Fixed to part 0 the walk gives 2 objects; with
    // -1 it goes on into the second part and gives 4.
    for (const int fixed : {0, -1}) {
        ResetCursor(score.context, 0);
        StaffWalkPos pos;
        int count = 0;
        while (NextObjectInStaff(score.context, 0, fixed, 1, pos, true) != nullptr)
            ++count;
        EXPECT_EQ(count, fixed < 0 ? 4 : 2) << "score part " << fixed;
    }
}

TEST(StaffPositions, FindNextObjectOfTypeFindsOrPutsThePositionBack)
{
    TwoPageScore s;
    // The writer works on the stave the cursor has selected, so the cursor must be moved to page 1
    // before the record is written.
    ASSERT_NE(MoveCursorTo(s.score.context, 0, 0, 1, 0, 1, 0, false), nullptr);
    StaveWriter writer(s.score.context, 0);
    const int dynamics = writer.Record(OT_DYNS);

    StaffWalkPos pos;
    std::uint8_t* found =
        FindNextObjectOfType(s.score.context, 0, 0, 2, pos, OT_DYNS, false, true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(pathOf(pos), Path(0, 1, 0, 1, dynamics));
    EXPECT_EQ(FindNextObjectOfType(s.score.context, 0, 0, 2, pos, OT_DYNS, true, true), found)
        << "the current object counts when asked";

    // The found record is the last of its type, so the next search runs through the rest of the
    // staff before it fails. The position must then return to the found record and not stay where
    // the search ended.
    const StaffWalkPos at = pos;
    EXPECT_EQ(FindNextObjectOfType(s.score.context, 0, 0, 2, pos, OT_DYNS, false, true), nullptr);
    EXPECT_EQ(pathOf(pos), pathOf(at)) << "nothing further: the position is put back";
}

TEST(StaffPositions, CopyStaffEntry)
{
    TwoPageScore s;
    // The filling of 9 shows which bytes the copy leaves alone.
    std::uint8_t bytes[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(CopyStaffEntry(s.score.context, 0, bytes, 6), 0) << "no stave";
    ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 0, 1));
    // The result is the number of bytes copied: six are asked for, four are given, and byte 4
    // keeps its 9.
    EXPECT_EQ(CopyStaffEntry(s.score.context, 0, bytes, 6), 4);
    EXPECT_EQ(bytes[1], 2) << "part: the staff id";
    EXPECT_EQ(bytes[2], 2) << "stave slot";
    EXPECT_EQ(bytes[4], 9) << "at most four bytes";
    ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 1, 0));
    // With a count of 0 even stave index 0 has no row, so nothing is copied.
    GetStaffTable(s.score.context, 0)->m_nCount = 0;
    EXPECT_EQ(CopyStaffEntry(s.score.context, 0, bytes, 2), 0) << "beyond the table";
}
