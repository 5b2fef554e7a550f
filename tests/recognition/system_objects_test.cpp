// The systems and staves of a recognised page in the score: the staff-size
// classes, the line check of every staff and the removal of a staff that
// fails it, and the systems, staves, staff-table entries and margins made
// from a staff table.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/score_records/staff_sizes.h"
#include "recognition/pages/score_records/system_objects.h"
#include "support/score_fixture.h"

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// A level staff at 300 dpi: lines `spacing` apart from `top`, from x0 to x1.
StaffRecord LevelStaff(int top, int spacing, int x0 = 150, int x1 = 2300, int flags = 0)
{
    StaffRecord staff{};
    staff.Flags = flags;
    staff.XStart = x0;
    staff.XEnd = x1;
    staff.BreakCount = 3;
    for (int b = 0; b < 3; ++b) {
        staff.Breaks[b].x = x0 + b * (x1 - x0) / 2;
        for (int l = 0; l < kStaffLineCount; ++l)
            staff.Breaks[b].y[l] = top + l * spacing;
    }
    return staff;
}

std::unique_ptr<PageStaffTable> TableOf(const std::vector<StaffRecord>& staves)
{
    auto table = std::make_unique<PageStaffTable>();
    *table = {};
    for (const StaffRecord& staff : staves)
        table->Staves[table->Count++] = staff;
    return table;
}

StaffTypeTable SizesOf(const std::vector<int>& heights)
{
    StaffTypeTable sizes{};
    for (const int h : heights)
        sizes.m_aTypes[sizes.m_nCount++] = {5, static_cast<std::int16_t>(h), 0};
    return sizes;
}

// The staff sizes a page registers: which heights become new entries.
TEST(StaffSizes, ClassesOfThePagesHeights)
{
    struct Case {
        const char* name;
        std::vector<int> heights;  // of the page's staves
        std::vector<int> existing; // entries of the table before
        std::vector<int> added;
    };
    const std::vector<int> full(kMaxStaffTypes, 100);
    for (const Case& c : {Case{"40 and 43 make one class of 40", {40, 43}, {}, {40}},
                          Case{"a height 1 from an entry adds none", {41}, {40}, {}},
                          Case{"a class less than 2 from an entry adds none", {47, 49}, {49}, {}},
                          Case{"heights far apart make two classes", {40, 60, 41}, {}, {40, 60}},
                          Case{"classes less than 5 apart after rounding keep the first", {38, 44}, {}, {40}},
                          Case{"a full table takes none", {40}, full, {}}}) {
        SCOPED_TRACE(c.name);
        std::vector<StaffRecord> staves;
        for (std::size_t s = 0; s < c.heights.size(); ++s)
            staves.push_back(LevelStaff(200 + 300 * static_cast<int>(s), 10));
        auto table = TableOf(staves);
        for (std::size_t s = 0; s < c.heights.size(); ++s)
            table->Staves[s].Breaks[0].y[4] = table->Staves[s].Breaks[0].y[0] + c.heights[s];
        TestScore score;
        GetScoreContextHeader(score.context)[0] = SizesOf(c.existing);
        EXPECT_EQ(RegisterStaffSizes(score.context, *table), 1);
        const StaffTypeTable& sizes = *GetScoreContextHeader(score.context);
        std::vector<int> added;
        for (int e = static_cast<int>(c.existing.size()); e < sizes.m_nCount; ++e) {
            added.push_back(sizes.m_aTypes[e].m_nSize);
            EXPECT_EQ(sizes.m_aTypes[e].m_nLineCount, 5);
        }
        EXPECT_EQ(added, c.added);
        for (std::size_t s = 0; s < c.heights.size(); ++s)
            EXPECT_EQ(table->Staves[s].LineSpacing, (c.heights[s] + 2) / 4);
    }
}

TEST(StaffSizes, NearestEntryTheFirstOfEquals)
{
    const StaffTypeTable sizes = SizesOf({100, 40, 48, 44});
    EXPECT_EQ(FindNearestStaffSize(41, sizes), 1);
    EXPECT_EQ(FindNearestStaffSize(42, sizes), 1) << "40 and 44 equally near";
    EXPECT_EQ(FindNearestStaffSize(47, sizes), 2);
    EXPECT_EQ(FindNearestStaffSize(90, sizes), 0);
    EXPECT_EQ(FindNearestStaffSize(40, SizesOf({})), 0);
}

// The line check at 300 dpi (u = 4, gaps may be 16 off): one bad gap is
// repaired from the other three, two drop the staff.
TEST(StaffLineCheck, RepairedOrRefused)
{
    const CRecognitionPage page; // 300 dpi
    struct Case {
        const char* name;
        int line;  // moved line, -1 none
        int shift; // by this much
        int line2; // a second moved line, -1 none
        bool kept;
        int bottomAfter; // the bottom line's y afterwards
    };
    for (const Case& c : {Case{"level lines untouched", -1, 0, -1, true, 240},
                          Case{"a gap 16 off is still good", 4, 16, -1, true, 256},
                          Case{"the bottom line 20 off is put back", 4, 20, -1, true, 240},
                          Case{"two bad gaps refuse the staff", 2, 20, -1, false, 240},
                          Case{"two lines off refuse the staff", 1, 25, 4, false, 265}}) {
        SCOPED_TRACE(c.name);
        StaffRecord staff = LevelStaff(200, 10);
        staff.LineSpacing = 10;
        for (int b = 0; b < staff.BreakCount; ++b) {
            if (c.line >= 0)
                staff.Breaks[b].y[c.line] += c.shift;
            if (c.line2 >= 0)
                staff.Breaks[b].y[c.line2] += c.shift;
        }
        EXPECT_EQ(CheckStaffLines(page, staff), c.kept);
        if (c.kept) {
            EXPECT_EQ(staff.Breaks[2].y[4], c.bottomAfter);
        }
    }
}

// A dropped staff takes its two blocks along, the later ones moving up, and
// its neighbours' joins close the gap it leaves.
TEST(StaffLineCheck, ADroppedStaffLeavesWithItsBlocksAndTheChainStaysWhole)
{
    struct Case {
        const char* name;
        int dropped;
        std::vector<int> flagsAfter; // Flags of the remaining three staves
    };
    const int below = kStaffJoinBelow;
    const int above = kStaffJoinAbove;
    for (const Case& c : {Case{"the middle of a system", 1, {below, above, 0}},
                          Case{"the last of a system", 2, {below, above, 0}},
                          Case{"the first of a system", 0, {below, above, 0}},
                          Case{"a system of its own", 3, {below, below | above, above}}}) {
        SCOPED_TRACE(c.name);
        // A system of three staves, then one alone.
        auto table = TableOf({LevelStaff(200, 10, 150, 2300, below), LevelStaff(500, 10, 150, 2300, below | above),
                              LevelStaff(800, 10, 150, 2300, above), LevelStaff(1100, 10)});
        for (int s = 0; s < 4; ++s)
            table->Staves[s].BracketWord = table->Staves[s].Flags;
        auto barlines = std::make_unique<PageBarlines>();
        auto space = std::make_unique<PageBarlines>();
        for (int s = 0; s < 4; ++s) {
            barlines->blocks[s].rows[0].left = static_cast<std::int16_t>(s + 1);
            space->blocks[s].rows[0].top = static_cast<std::int16_t>(s + 10);
        }
        DropPageStaff(*table, barlines.get(), space.get(), c.dropped);
        ASSERT_EQ(table->Count, 3);
        std::vector<int> flags;
        for (int s = 0; s < 3; ++s) {
            flags.push_back(table->Staves[s].Flags);
            EXPECT_EQ(table->Staves[s].BracketWord, table->Staves[s].Flags) << "bracket of " << s;
            const int old = s < c.dropped ? s : s + 1;
            EXPECT_EQ(barlines->blocks[s].rows[0].left, old + 1);
            EXPECT_EQ(space->blocks[s].rows[0].top, old + 10);
        }
        EXPECT_EQ(flags, c.flagsAfter);
        EXPECT_EQ(barlines->blocks[3].rows[0].left, 0);
    }
}

// A page with a piano system (brace, connected) and a lone staff, in a
// score whose page is selected at cursor 0.
class SystemObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SelectScorePart(score.context, 0, 0), SL_SCOREPART);
        ASSERT_EQ(SelectPage(score.context, 0, 0), SL_PAGE);
        GetScoreContextHeader(score.context)[0] = SizesOf({100});
        StaffRecord upper = LevelStaff(300, 10, 160, 2280, kStaffJoinBelow);
        upper.Links = kStaffJoinBelow;
        upper.BraceWord = kBracketToNext;
        StaffRecord lower = LevelStaff(420, 11, 150, 2300, kStaffJoinAbove);
        lower.Links = kStaffJoinAbove;
        lower.BraceWord = kBracketToPrevious;
        table = TableOf({upper, lower, LevelStaff(800, 10, 170, 2290)});
    }

    CRecognitionPage page; // 300 dpi
    TestScore score{ScoreShape{1, 1, 0, 0}};
    std::unique_ptr<PageStaffTable> table;
};

TEST_F(SystemObjects, SystemsStavesAndTheirTables)
{
    ASSERT_EQ(BuildSystemObjects(page, score.header, score.context, *table, nullptr, nullptr), 1);
    ScoreContext* context = score.context;
    EXPECT_EQ(GetCursorLevel(context, 0), SL_PAGE);
    ASSERT_EQ(GetSystemCount(context, 0), 2);
    const StaffTypeTable& sizes = *GetScoreContextHeader(context);
    ASSERT_EQ(sizes.m_nCount, 2) << "heights 40, 44 and 40 make one class of 40";
    EXPECT_EQ(sizes.m_aTypes[1].m_nSize, 40);

    const PageFormat& format = *GetEffectivePageFormat(context, 0);
    EXPECT_EQ(format.m_awWords[8], 300) << "top margin: the highest top line";
    EXPECT_EQ(format.m_awWords[9], 0);
    EXPECT_EQ(format.LeftMargin(), 150);
    EXPECT_EQ(format.RightMargin(), 2480 - 2300);

    ASSERT_EQ(SelectSystem(context, 0, 0), SL_SYSTEM);
    const SRect piano = *GetSystemRect(context, 0);
    EXPECT_EQ(piano.left, 150);
    EXPECT_EQ(piano.right, 2300);
    EXPECT_EQ(piano.top, 300);
    // Two staves of 40 and the 80 between the first's bottom and the
    // second's top.
    EXPECT_EQ(piano.bottom, 300 + 40 + 80 + 40);
    const SystemStaffTable& entries = *GetStaffTable(context, 0);
    ASSERT_EQ(entries.m_nCount, 2);
    EXPECT_EQ(entries.m_nLeftIndent, 0);
    EXPECT_EQ(entries.m_nRightIndent, 0);
    EXPECT_EQ(entries.m_aEntries[0].m_nGapBelow, 80);
    EXPECT_EQ(entries.m_aEntries[1].m_nGapBelow, 800 - 464) << "to the next system's top line";
    EXPECT_EQ(entries.m_aEntries[0].m_bPart, 0);
    EXPECT_EQ(entries.m_aEntries[1].m_bPart, 1);
    EXPECT_EQ(entries.m_aEntries[0].m_bStaffType, 1);
    EXPECT_EQ(entries.m_aEntries[1].m_bStaffType, 1);
    EXPECT_EQ(entries.m_aEntries[0].m_wGroupBits, kGroupIn | kGroupStart | ((kGroupIn | kGroupStart) << kBraceShift));
    EXPECT_EQ(entries.m_aEntries[1].m_wGroupBits, kGroupIn | kGroupEnd | ((kGroupIn | kGroupEnd) << kBraceShift));
    ASSERT_EQ(GetStaveCount(context, 0), 2);
    ASSERT_EQ(SelectStave(context, 0, 1), SL_STAVE);
    const SRect stave = *GetStaveRect(context, 0);
    EXPECT_EQ(stave.left, 150);
    EXPECT_EQ(stave.right, 2300);
    EXPECT_EQ(stave.top, 420);
    EXPECT_EQ(stave.bottom, 460) << "as high as its size class";
    UnselectSystem(context, 0);

    ASSERT_EQ(SelectSystem(context, 0, 1), SL_SYSTEM);
    const SystemStaffTable& lone = *GetStaffTable(context, 0);
    ASSERT_EQ(lone.m_nCount, 1);
    EXPECT_EQ(lone.m_nLeftIndent, 170 - 150);
    EXPECT_EQ(lone.m_aEntries[0].m_wGroupBits, 0);
    EXPECT_EQ(lone.m_aEntries[0].m_nGapBelow, 800 - 464) << "the page's largest spacing";
    EXPECT_EQ(GetSystemRect(context, 0)->bottom, 840);
}

// A staff whose lines fail leaves before anything is made: its system has
// one stave less and the barline blocks of the staves after it move up.
TEST_F(SystemObjects, AStaffWithTwoBadGapsIsDroppedBeforeItsSystemIsMade)
{
    for (int b = 0; b < 3; ++b)
        table->Staves[0].Breaks[b].y[2] += 30;
    auto barlines = std::make_unique<PageBarlines>();
    for (int s = 0; s < 3; ++s)
        barlines->blocks[s].rows[0].left = static_cast<std::int16_t>(s + 1);
    ASSERT_EQ(
        BuildSystemObjects(page, score.header, score.context, *table, barlines.get(), nullptr), 1);
    ASSERT_EQ(table->Count, 2);
    EXPECT_EQ(barlines->blocks[0].rows[0].left, 2);
    EXPECT_EQ(barlines->blocks[1].rows[0].left, 3);
    ASSERT_EQ(GetSystemCount(score.context, 0), 2);
    ASSERT_EQ(SelectSystem(score.context, 0, 0), SL_SYSTEM);
    EXPECT_EQ(GetStaveCount(score.context, 0), 1);
    EXPECT_EQ(GetStaffTable(score.context, 0)->m_nCount, 1);
    EXPECT_EQ(GetStaffTable(score.context, 0)->m_aEntries[0].m_wGroupBits, 0)
        << "the lower staff of the piano no longer ends a group";
}

TEST_F(SystemObjects, NothingToMakeOrNoRoomFailsThePage)
{
    auto empty = TableOf({});
    EXPECT_EQ(BuildSystemObjects(page, score.header, score.context, *empty, nullptr, nullptr), 0);
    EXPECT_EQ(GetSystemCount(score.context, 0), 0);
    // A page already holding as many systems as a page can: the first
    // system is refused and nothing is written past it.
    for (int s = 0; s < kMaxSystems; ++s)
        ASSERT_EQ(AppendNode(score.header, score.context, 2), 1);
    UnselectSystem(score.context, 0);
    EXPECT_EQ(BuildSystemObjects(page, score.header, score.context, *table, nullptr, nullptr), 0);
    EXPECT_EQ(GetSystemCount(score.context, 0), kMaxSystems);
    UnselectScorePart(score.context, 0);
    EXPECT_EQ(BuildSystemObjects(page, score.header, score.context, *table, nullptr, nullptr), 0)
        << "no page selected";
}

} // namespace
