// The reflow at the end of a structural command: systems onto pages, pages
// enlarged for a system taller than the page, room kept for scanned images,
// and the stretch asked of staves whose width changed.

#include "layout_fixture.h"

#include "../vov/vov_test_support.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "support/scripted_message_box.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/page_layout.h"
#include "vovdoc/vovdoc_strings.h"

#include <gtest/gtest.h>

namespace
{

// Cursor 0 of the working copy on a page of score part 0.
void selectPage(CScoreCore& working, int page)
{
    ResetCursor(working.GetContext(), 0);
    working.SelectScorePart(0, 0);
    working.SelectPage(0, page);
}

// Appends a page to the working copy holding one system of the master
// table's staves.
void appendPageWithSystem(CScoreCore& working)
{
    selectPage(working, working.GetPageCount(0) - 1);
    ASSERT_EQ(InsertPage(working.GetHeader(), working.GetContext(), kSelectNext), 1);
    const SRect rect{100, 200, 2000, 400};
    ASSERT_EQ(working.InsertSystem(0, &rect), 1);
    const int staves = working.GetMasterStaffTable(0)->m_nCount;
    for (int stave = 0; stave < staves; ++stave)
        ASSERT_EQ(working.InsertStave(stave > 0 ? kSelectNext : 0, &rect), 1);
}

void setPageHeight(CScoreCore& working, int height)
{
    PageFormat format = *GetEffectivePageFormat(working.GetContext(), 0);
    format.m_awWords[7] = static_cast<std::uint16_t>(height);
    working.SetPageFormatAtLevel(format, SL_SCORE);
}

} // namespace

// Systems that fit go onto the first page, however many pages the working
// copy had.
TEST(PageLayout, SystemsThatFitStayOnOnePage)
{
    for (const int extraPages : {0, 1, 2}) {
        LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypeSolo, 1, 2));
        ASSERT_EQ(score.Transaction([&](CScoreCore& working) {
            for (int page = 0; page < extraPages; ++page)
                appendPageWithSystem(working);
        }),
                  1);
        EXPECT_EQ(score.Pages(), 1) << extraPages;
        EXPECT_EQ(score.Systems(0).size(), 2u + extraPages) << extraPages;
    }
}

// A system taller than its page is asked about once; OK keeps the page
// enlarged to the bottom margin plus the system's end.
TEST(PageLayout, ASystemTallerThanThePageEnlargesItAfterOneQuestion)
{
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypePiano, 2, 1));
    ScriptedMessageBox box;
    box.Script(platform::MsgAnswer::Ok);
    ASSERT_EQ(score.Transaction([](CScoreCore& working) {
        selectPage(working, 0);
        setPageHeight(working, 300);
    }),
              1);
    ASSERT_EQ(box.Calls().size(), 1u);
    const platform::Message& question = box.Calls()[0];
    EXPECT_EQ(question.textId, IDS_PAGE_ENLARGE);
    EXPECT_EQ(question.buttons, platform::MsgButtons::OkCancel);
    EXPECT_EQ(question.icon, platform::MsgIcon::Warning);
    EXPECT_EQ(question.args, std::vector<std::string>{"1"});
    EXPECT_NE(question.Text().find("Page number 1:"), std::string::npos);

    const PageFormat format = score.Format(0);
    const SystemStaffTable& table = score.settings.m_StaffTable;
    const int top = format.m_awWords[kTopMarginWord];
    // The end the layout gives: top, height without the last gap, last size.
    const int end = top + (100 + table.m_aEntries[0].m_nGapBelow + 100) + 100;
    EXPECT_EQ(format.Height(), format.m_awWords[kBottomMarginWord] + end);
    EXPECT_EQ(score.Pages(), 1);
    EXPECT_FALSE(score.doc.m_bTransactionFailed);
    EXPECT_TRUE(score.doc.IsModified());
}

// Cancel refuses the layout: the change is undone at once, the score is
// byte for byte what it was, and the document says the change did not
// take place.
TEST(PageLayout, CancelRollsTheTransactionBack)
{
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypePiano, 2, 2));
    const std::vector<std::uint8_t> before = WriteToBytes(score.Score());
    ScoreContext* version = score.Context();
    ScriptedMessageBox box;
    box.Script(platform::MsgAnswer::Cancel);
    EXPECT_EQ(score.Transaction([](CScoreCore& working) {
        selectPage(working, 0);
        setPageHeight(working, 300);
    }),
              0);
    EXPECT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(score.doc.m_bTransactionFailed, 1);
    EXPECT_FALSE(score.doc.IsModified());
    EXPECT_EQ(score.Context(), version);
    EXPECT_EQ(WriteToBytes(score.Score()), before);
    EXPECT_EQ(CanRedo(score.doc.GetHeader()), 0) << "the refused version is forgotten";

    // A later transaction starts cleared.
    EXPECT_EQ(score.Transaction([](CScoreCore&) {}), 1);
    EXPECT_EQ(score.doc.m_bTransactionFailed, 0);
}

// Removing the second system of a page keeps the systems below it where
// they were when the page has a scanned image, and closes the gap when it
// has none.
TEST(PageLayout, RemovingASystemOfAScannedPageKeepsTheOthersInPlace)
{
    for (const bool scanned : {true, false}) {
        LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypeSolo, 1, 4));
        if (scanned) {
            ScoreContext* context = score.Context();
            ResetCursor(context, 1);
            SelectScorePart(context, 1, 0);
            SelectPage(context, 1, 0);
            std::snprintf(GetPageName(context, 1), 256, "%s", "page1.tif");
        }
        const std::vector<SRect> before = score.Systems(0);
        ASSERT_EQ(before.size(), 4u);
        int prepared = -2;
        ASSERT_EQ(score.Transaction([&](CScoreCore& working) {
            selectPage(working, 0);
            working.SelectSystem(0, 1);
            prepared = PrepareRemoveSystem(working, 0);
            ASSERT_EQ(working.DeleteSystem(), 1);
        }),
                  1);
        EXPECT_EQ(prepared, scanned ? 0 : 1) << scanned;
        const std::vector<SRect> after = score.Systems(0);
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after[0].top, before[0].top);
        const int shift = scanned ? 0 : before[2].top - before[1].top;
        EXPECT_EQ(after[1].top, before[2].top - shift) << scanned;
        EXPECT_EQ(after[2].top, before[3].top - shift) << scanned;
    }
}

TEST(PageLayout, PrepareRemoveSystemRefusesBadCursorsAndLeavesTheLastSystem)
{
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypeSolo, 1, 2));
    EXPECT_EQ(PrepareRemoveSystem(score.Score(), 4), 2);
    EXPECT_EQ(PrepareRemoveSystem(score.Score(), -1), 2);
    ScoreContext* context = score.Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, 0);
    SelectPage(context, 1, 0);
    std::snprintf(GetPageName(context, 1), 256, "%s", "page1.tif");
    SelectSystem(context, 1, 1);
    EXPECT_EQ(PrepareRemoveSystem(score.Score(), 1), 1) << "the last system of the score part";
}

// A narrower page asks every stave to stretch its measures by the change
// of width; a page of the same width asks nothing.
TEST(PageLayout, ANarrowerPageStretchesEveryStave)
{
    for (const int narrower : {0, 200}) {
        LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypePiano, 2, 2));
        RecordingRespacing respacing;
        ASSERT_EQ(score.Transaction([&](CScoreCore& working) {
            selectPage(working, 0);
            PageFormat format = *GetEffectivePageFormat(working.GetContext(), 0);
            format.m_awWords[6] = static_cast<std::uint16_t>(format.m_awWords[6] - narrower);
            working.SetPageFormatAtLevel(format, SL_SCORE);
        }),
                  1);
        if (narrower == 0) {
            EXPECT_TRUE(respacing.calls.empty());
            continue;
        }
        ASSERT_EQ(respacing.calls.size(), 4u);
        int n = 0;
        for (int system = 0; system < 2; ++system)
            for (int stave = 0; stave < 2; ++stave, ++n) {
                EXPECT_EQ(respacing.calls[n].kind, "stretch");
                EXPECT_EQ(respacing.calls[n].stave, MakeScorePos(0, 0, system, stave));
                EXPECT_EQ(respacing.calls[n].n, -narrower);
            }
    }
}

// The first system's indent, in inches at the page's resolution: the first
// system and its staves move right by it, each stave asked to stretch by
// the change, and the page's other systems lose theirs.
TEST(PageLayout, FirstSystemIndent)
{
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypePiano, 2, 2));
    CScore& object = score.Score();
    ScoreContext* context = score.Context();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 1);
    EXPECT_EQ(object.GetFirstSystemIndent(0), -1.0) << "not the first system";
    SelectSystem(context, 0, 0);
    EXPECT_EQ(object.GetFirstSystemIndent(0), 0.0);

    RecordingRespacing respacing;
    object.ApplyFirstSystemIndent(SL_SCOREPART, 0.5);
    const int left = score.settings.m_Format.m_awWords[10];
    EXPECT_EQ(score.Systems(0)[0].left, left + 150);
    EXPECT_EQ(score.Staves(0, 0)[1].left, left + 150);
    EXPECT_EQ(score.Systems(0)[1].left, left);
    ASSERT_EQ(respacing.calls.size(), 2u) << "the second system did not change";
    EXPECT_EQ(respacing.calls[0].n, -150);
    EXPECT_EQ(respacing.calls[1].stave, MakeScorePos(0, 0, 0, 1));
    EXPECT_EQ(object.GetSystemIndent(0), 0.5);
    EXPECT_EQ(GetSystemIndex(context, 0), 0) << "cursor 0 is put back";
}

// A system holding a stave its staff table has no entry for (a damaged or
// hand-made file) cannot be measured from the table: the reflow moves it
// whole, every stave keeping its size and place within the system and
// nothing asked to stretch or scale, and the system after it comes below it.
TEST(PageLayout, ASystemWithAStaveItsTableLacksMovesWhole)
{
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypeSolo, 1, 3));
    const std::vector<SRect> before = score.Staves(0, 1);
    ASSERT_EQ(before.size(), 1u);
    const SRect extra{before[0].left, static_cast<std::int16_t>(before[0].bottom + 40),
                      before[0].right, static_cast<std::int16_t>(before[0].bottom + 120)};
    ASSERT_EQ(score.Transaction([&](CScoreCore& working) {
        selectPage(working, 0);
        ASSERT_NE(working.SelectSystem(0, 1), 0);
        ASSERT_NE(working.SelectStave(0, 0), 0);
        ASSERT_EQ(working.InsertStave(kSelectNext, &extra), 1);
    }),
              1);
    RecordingRespacing respacing;
    // A second reflow sees the system as the file would bring it.
    ASSERT_EQ(score.Transaction([](CScoreCore&) {}), 1);
    EXPECT_TRUE(respacing.calls.empty());

    ASSERT_EQ(score.Pages(), 1);
    const std::vector<SRect> systems = score.Systems(0);
    ASSERT_EQ(systems.size(), 3u);
    const std::vector<SRect> staves = score.Staves(0, 1);
    ASSERT_EQ(staves.size(), 2u);
    const int down = staves[0].top - before[0].top;
    for (std::size_t n = 0; n < staves.size(); ++n) {
        const SRect& was = n == 0 ? before[0] : extra;
        EXPECT_EQ(staves[n].left, was.left) << n;
        EXPECT_EQ(staves[n].right, was.right) << n;
        EXPECT_EQ(staves[n].top, was.top + down) << n;
        EXPECT_EQ(staves[n].bottom, was.bottom + down) << n;
    }
    EXPECT_LE(systems[1].top, staves[0].top);
    EXPECT_GE(systems[1].bottom, staves[1].bottom) << "the system reaches its lowest stave";
    EXPECT_GT(systems[2].top, systems[1].bottom) << "the next system follows below";
}
