/*
 * Tests the tree of score parts, pages, systems and staves as cursors see it: inherited formats,
 * stepping, copied paths, capacity limits and failed allocation. Most cases are rows of one table,
 * each a shape and a check that runs on a fresh score of that shape. A level can be selected only
 * under a selected parent, so the checks go from the top down and compare the level reached.
 * Selecting a page with a format in effect also writes the global page image size, which some
 * cases plant or read.
 */
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "support/score_fixture.h"
#include "support/scripted_message_box.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

ScoreContext* ctx(TestScore& s)
{
    return s.context;
}

// Fields left out of a shape keep their defaults: an empty one gives a score part with one page
// that holds one system.
const ScoreCase kTreeCases[] = {
    {"a new score has one version in slot 1, no score parts, cursors at 16",
     {0, 0, 0, 0},
     [](TestScore& s) {
         EXPECT_EQ(s.header->m_nActiveSlot, 1);
         EXPECT_EQ(GetActiveScoreContext(s.header), s.context);
         EXPECT_EQ(GetScorePartCount(ctx(s)), 0);
         for (int c = 0; c < kCursorCount; ++c) {
             EXPECT_EQ(GetCursorLevel(ctx(s), c), SL_SCORE);
             for (std::int16_t index : s.context->m_aCursors[c].m_anIndex)
                 EXPECT_EQ(index, -1);
         }
         EXPECT_EQ(g_nResolution, 300);
         EXPECT_EQ(g_nResUnit, 4);
         EXPECT_EQ(g_nResSixth, 50);
     }},
    {"no format anywhere: no effective format, page selection keeps the image size",
     {.pageFormat = false},
     [](TestScore& s) {
         // Three distinct values, so that any write by the page selection would show.
         g_PageImageSize = {11, 22, 33};
         ASSERT_EQ(SelectScorePart(ctx(s), 1, 0), SL_SCOREPART);
         ASSERT_EQ(SelectPage(ctx(s), 1, 0), SL_PAGE);
         EXPECT_EQ(GetEffectivePageFormat(ctx(s), 1), nullptr);
         EXPECT_EQ(g_PageImageSize.m_nWidth, 11);
         EXPECT_EQ(g_PageImageSize.m_nBytesPerRow, 33);
     }},
    {"a page without a format inherits from the score part, then the score",
     {.pageFormat = false},
     [](TestScore& s) {
         SelectScorePart(ctx(s), 1, 0);
         SelectPage(ctx(s), 1, 0);
         PageFormat score = TestPageFormat();
         // Word 6 of the format is the one Width() returns.
         score.m_awWords[6] = 1000;
         s.context->m_Format = score;
         EXPECT_EQ(GetEffectivePageFormat(ctx(s), 1)->Width(), 1000);
         PageFormat part = TestPageFormat();
         part.m_awWords[6] = 2000;
         // The nearest format wins: the page has none, so the width changes from the score's 1000
         // to the part's 2000.
         s.context->m_aCursors[1].m_pScorePart->m_Format = part;
         EXPECT_EQ(GetEffectivePageFormat(ctx(s), 1)->Width(), 2000);
         // Selected again because writing a format into the tree does not refresh the global image
         // size; selecting the page does.
         SelectPage(ctx(s), 1, 0);
         EXPECT_EQ(g_PageImageSize.m_nWidth, 2000);
         // A row holds one bit per pixel in whole 32-bit units: (2000 + 31) >> 3 is 253, and the
         // mask rounds it down to 252 bytes, or 2016 bits.
         EXPECT_EQ(g_PageImageSize.m_nBytesPerRow, ((2000 + 31) >> 3) & 0xFFFC);
     }},
    {"one score part with one page is both first and last",
     {},
     [](TestScore& s) {
         SelectScorePart(ctx(s), 1, 0);
         SelectPage(ctx(s), 1, 0);
         EXPECT_TRUE(IsFirstPage(ctx(s), 1));
         EXPECT_TRUE(IsLastPage(ctx(s), 1));
     }},
    {"SetPageTag below the page level changes nothing",
     {},
     [](TestScore& s) {
         SelectScorePart(ctx(s), 1, 0);
         // The return value is the tag that was there before, so 0 can mean either a refusal or a
         // first tag. Reading 0 on the page afterwards is what proves that nothing was stored.
         EXPECT_EQ(SetPageTag(ctx(s), 1, 77), 0);
         SelectPage(ctx(s), 1, 0);
         EXPECT_EQ(GetPageTag(ctx(s), 1), 0);
         EXPECT_EQ(SetPageTag(ctx(s), 1, 77), 0);
         EXPECT_EQ(SetPageTag(ctx(s), 1, 78), 77);
     }},
    {"0x7FFF walks the score parts and stops on the last",
     {.scoreParts = 3, .pages = 0},
     [](TestScore& s) {
         // From the unselected -1 the first step lands on index 0, so three parts allow three
         // steps; the fourth returns 0 and leaves index 2 selected.
         EXPECT_EQ(SelectScorePart(ctx(s), 1, kSelectNext), SL_SCOREPART);
         EXPECT_EQ(GetScorePartIndex(ctx(s), 1), 0);
         EXPECT_EQ(SelectScorePart(ctx(s), 1, kSelectNext), SL_SCOREPART);
         EXPECT_EQ(SelectScorePart(ctx(s), 1, kSelectNext), SL_SCOREPART);
         EXPECT_EQ(SelectScorePart(ctx(s), 1, kSelectNext), 0);
         EXPECT_EQ(GetScorePartIndex(ctx(s), 1), 2);
     }},
    {"a relative step selects the neighbour, and fails with nothing selected",
     {.staves = 4},
     [](TestScore& s) {
         ASSERT_TRUE(s.SelectStave(1, 0, 0, 0, 3));
         // The -1 is a step and not an index: from stave 3 it leads to stave 2. With no stave
         // selected there is nothing to step from.
         EXPECT_EQ(SelectStave(ctx(s), 1, -1), SL_STAVE);
         EXPECT_EQ(GetStaveIndex(ctx(s), 1), 2);
         UnselectStave(ctx(s), 1);
         EXPECT_EQ(SelectStave(ctx(s), 1, -1), 0);
         EXPECT_EQ(GetCursorLevel(ctx(s), 1), SL_SYSTEM);
     }},
    {"selecting past the last page fails and keeps the whole selection",
     {.pages = 2, .staves = 2},
     [](TestScore& s) {
         ASSERT_TRUE(s.SelectStave(1, 0, 1, 0, 1));
         // The new page must be found before the old path is given up, otherwise a failed call
         // would lose the system and stave below.
         EXPECT_EQ(SelectPage(ctx(s), 1, 2), 0);
         EXPECT_EQ(GetCursorLevel(ctx(s), 1), SL_STAVE);
         EXPECT_EQ(GetPageIndex(ctx(s), 1), 1);
         EXPECT_EQ(GetStaveIndex(ctx(s), 1), 1);
     }},
    {"another system clears the iteration; another stave and back restores it",
     {.systems = 2, .staves = 2},
     [](TestScore& s) {
         ASSERT_TRUE(s.SelectStave(1, 0, 0, 0, 0));
         FirstObject(ctx(s), 1);
         NextObject(ctx(s), 1);
         ASSERT_EQ(GetObjectOffset(ctx(s), 1), 18);
         // A stave's reading position outlasts a visit to a neighbour in the same system, so
         // coming back finds offset 18 again.
         SelectStave(ctx(s), 1, 1);
         SelectStave(ctx(s), 1, 0);
         EXPECT_EQ(GetObjectOffset(ctx(s), 1), 18);
         EXPECT_EQ(GetCurrentObject(ctx(s), 1), GetObjectStream(ctx(s), 1) + 18);
         // Leaving the system discards the remembered positions; the same stave then starts at
         // offset 0.
         SelectSystem(ctx(s), 1, 1);
         SelectSystem(ctx(s), 1, 0);
         SelectStave(ctx(s), 1, 0);
         EXPECT_EQ(GetObjectOffset(ctx(s), 1), 0);
     }},
    {"counts and indices of levels the cursor does not reach are -1",
     {},
     [](TestScore& s) {
         EXPECT_EQ(GetScorePartIndex(ctx(s), 1), -1);
         SelectScorePart(ctx(s), 1, 0);
         SelectPage(ctx(s), 1, 0);
         // A count needs the parent level selected: with a page selected the systems can be
         // counted, but the staves cannot until a system is.
         EXPECT_EQ(GetStaveCount(ctx(s), 1), -1);
         EXPECT_EQ(GetSystemCount(ctx(s), 1), 1);
         EXPECT_EQ(GetPageCount(ctx(s), 5), -1) << "no cursor 5";
     }},
    {"CopyCursorPath from a page-level cursor stops at the system",
     {.staves = 2},
     [](TestScore& s) {
         SelectScorePart(ctx(s), 1, 0);
         SelectPage(ctx(s), 1, 0);
         // The target starts deeper than the source, so the copy also has to drop the system and
         // stave that cursor 2 held.
         ASSERT_TRUE(s.SelectStave(2, 0, 0, 0, 1));
         EXPECT_EQ(CopyCursorPath(ctx(s), 1, 2), -1);
         EXPECT_EQ(GetCursorLevel(ctx(s), 2), SL_PAGE);
         EXPECT_EQ(GetPageIndex(ctx(s), 2), 0);
     }},
    {"CopyCursorPath copies the iteration of the current stave",
     {.staves = 2},
     [](TestScore& s) {
         ASSERT_TRUE(s.SelectStave(1, 0, 0, 0, 1));
         FirstObject(ctx(s), 1);
         NextObject(ctx(s), 1);
         // A complete path returns 1, where the copy that stopped early returned -1.
         EXPECT_EQ(CopyCursorPath(ctx(s), 1, 2), 1);
         EXPECT_EQ(GetStaveIndex(ctx(s), 2), 1);
         EXPECT_EQ(GetObjectOffset(ctx(s), 2), 18);
     }},
};

} // namespace

TEST(ScoreTree, EdgeCases)
{
    for (const ScoreCase& row : kTreeCases) {
        SCOPED_TRACE(row.name);
        TestScore score(row.shape);
        row.check(score);
    }
}

TEST(ScoreTree, CapacitiesAreRefused)
{
    struct Row {
        const char* name;
        ScoreShape full;
        // The number of parent levels to select before appending, and so also the kind of node
        // appended: 0 is a score part, 3 a stave.
        int depth;
    };
    const Row rows[] = {
        {"33rd score part", {.scoreParts = 32, .pages = 0}, 0},
        {"65th page", {.pages = 64, .systems = 0}, 1},
        {"37th system", {.systems = 36, .staves = 0}, 2},
        {"37th stave", {.staves = 36}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score(row.full);
        for (int depth = 0; depth < row.depth; ++depth) {
            // Three entries are enough, since the deepest parent, that of a stave, is a system.
            int (*const select[3])(ScoreContext*, int, int) = {SelectScorePart, SelectPage,
                                                               SelectSystem};
            ASSERT_NE(select[depth](score.context, 0, 0), 0);
        }
        EXPECT_EQ(AppendNode(score.header, score.context, row.depth), 0);
        // Counts of levels whose parent is not selected come back as -1 here; only the one at
        // row.depth is compared.
        const int counts[4] = {GetScorePartCount(score.context), GetPageCount(score.context, 0),
                               GetSystemCount(score.context, 0), GetStaveCount(score.context, 0)};
        EXPECT_EQ(counts[row.depth], row.depth == 0 ? 32 : row.depth == 1 ? 64 : 36);
    }
}

TEST(ScoreTree, AllocationFailureShowsTheStoreMessageAndChangesNothing)
{
    TestScore score;
    ScriptedMessageBox box;
    box.Script(platform::MsgAnswer::No);
    // AppendNode takes no cursor number and works through cursor 0. Standing on a stave beforehand
    // makes its move up to the score part visible at the end.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    // Set only after the score is built, as it fails allocations of any size.
    platform::SetBlockAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(AppendNode(score.header, score.context, 1), 0);
    EXPECT_EQ(NewScoreHeader(), nullptr);
    // An empty function lifts the failure again, so that it does not reach into later allocations.
    platform::SetBlockAllocFailure({});

    ASSERT_EQ(box.Calls().size(), 2u);
    for (const platform::Message& call : box.Calls()) {
        EXPECT_EQ(call.Text(), "Can't allocate memory for score header buffer");
        EXPECT_EQ(call.Caption(), "MESSAGE");
        EXPECT_EQ(call.buttons, platform::MsgButtons::YesNo);
    }
    EXPECT_EQ(GetPageCount(score.context, 0), 1);
    EXPECT_EQ(GetCursorLevel(score.context, 0), SL_SCOREPART)
        << "cursor 0 stays unselected down to the parent";
    EXPECT_EQ(SelectPage(score.context, 0, 0), SL_PAGE);
}

TEST(ScoreTree, ApplyPageFormatReachesEveryNodeBelow)
{
    TestScore score({.scoreParts = 2, .pages = 2, .systems = 0});
    PageFormat format = TestPageFormat();
    format.m_awWords[6] = 1234;
    // Cursor 1 has nothing selected, so the format goes to the whole score. The call moves that
    // cursor and leaves it on score part 0, so the pages are then read through cursor 2.
    EXPECT_EQ(ApplyPageFormat(score.context, 1, format), SL_SCOREPART);
    EXPECT_EQ(GetScorePartIndex(score.context, 1), 0);
    for (int p = 0; p < 2; ++p)
        for (int g = 0; g < 2; ++g) {
            SelectScorePart(score.context, 2, p);
            SelectPage(score.context, 2, g);
            EXPECT_EQ(GetPageFormat(score.context, 2)->Width(), 1234);
        }
    // Meant to fail: the pages are empty, and the cursor has to stay at page level for the last
    // call, which must succeed with nothing below it.
    SelectSystem(score.context, 2, 0);
    ASSERT_EQ(GetCursorLevel(score.context, 2), SL_PAGE) << "pages have no systems";
    EXPECT_EQ(ApplyPageFormat(score.context, 2, format), 1);
}

TEST(ScoreTree, ScorePosPacksFiveBitsOfScorePart)
{
    // Each index fills one byte, the score part the highest.
    EXPECT_EQ(MakeScorePos(1, 2, 3, 4), 0x01020304u);
    // 33 is binary 100001; its low five bits leave 1.
    EXPECT_EQ(MakeScorePos(33, 0, 0, 0), 0x01000000u);
}
