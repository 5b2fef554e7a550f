// The score view's option commands as a table: each command's effect on the
// drawing options and its mark afterwards, the marks of the other choices
// of its group, the other pane of a window following, and what the page
// shows after Show Active Staff and a colour mode.

#include "window_fixture.h"

#include "view/score_renderer.h"
#include "view/ui/emf_view_commands.h"
#include "store/score_cursor.h"

#include <gtest/gtest.h>

namespace
{

using view_test::WindowFixture;

struct Row {
    const char* name;
    int id;
    // What the command leaves in the options.
    std::uint16_t optionWord;
    std::uint8_t chordFlags;
    std::uint8_t measureNumbers;
    std::uint16_t pageNumbers;
    bool rehearsalLetters;
    bool hintBox;
    // Commands of the same group that show no mark afterwards.
    std::vector<int> unmarked;
};

// From the defaults: option word 0x82F0 less the active staff, chord flags
// 3, measure numbers 2, page numbers 0.
constexpr std::uint16_t kWord = 0x82F0 & ~kViewShowActiveStaff;

const Row kRows[] = {
    {"Show Symbols", 211, kWord, 1, 2, 0, false, false, {210, 212}},
    {"Show Fretboards", 212, kWord, 2, 2, 0, false, false, {210, 211}},
    {"Long Minor off: the short-minor bit set", 213, kWord, 0x13, 2, 0, false, false, {}},
    {"Rehearsal letters", 339, kWord, 3, 2, 0, true, false, {338}},
    {"Measure numbers on every staff", 32860, kWord, 3, 1, 0, false, false, {32858, 32859}},
    {"No measure numbers", 32858, kWord, 3, 0, 0, false, false, {32859, 32860}},
    {"Page numbers without the first page", 33180, kWord, 3, 2, 1, false, false, {33179, 33181}},
    {"Page numbers at the right", 33184, kWord, 3, 2, 8, false, false, {33182, 33183}},
    {"Part names and abbreviations", 32943, kWord | 0xC, 3, 2, 0, false, false, {32940, 32941}},
    {"Part numbers", 32941, (kWord & ~0xC) | 0x4, 3, 2, 0, false, false, {32942, 32943}},
    {"Colour by voice", 116, (kWord & ~3) | 1, 3, 2, 0, false, false, {115, 117}},
    {"Colour by part", 117, (kWord & ~3) | 2, 3, 2, 0, false, false, {115, 116}},
    {"Voice Visibility from black turns colour by voice on", 33189, (kWord & ~3) | 1, 3, 2, 0,
     false, false, {}},
    {"Show Active Staff", 32918, kWord | kViewShowActiveStaff, 3, 2, 0, false, false, {}},
    {"Draw rectangles", 32902, kWord ^ kViewDrawRectangles, 3, 2, 0, false, false, {}},
    {"Cross-measure beams broken again", 63002, kWord ^ 0x80, 3, 2, 0, false, false, {}},
    {"Hint Box", 337, kWord, 3, 2, 0, false, true, {}},
};

} // namespace

TEST(ViewOptionCommands, EachSetsItsOptionAndItsMark)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        WindowFixture f;
        CEMFView& view = *f.view;
        view.Staves().m_Options = ViewDrawOptions();
        view.Staves().m_Options.m_wOptions = kWord;
        ASSERT_TRUE(OnViewOptionCommand(view, row.id));
        const ViewDrawOptions& options = view.Staves().m_Options;
        EXPECT_EQ(options.m_wOptions, row.optionWord);
        EXPECT_EQ(options.m_bChordFlags, row.chordFlags);
        EXPECT_EQ(options.m_bMeasureNumbers, row.measureNumbers);
        EXPECT_EQ(options.m_wPageNumbers, row.pageNumbers);
        EXPECT_EQ(view.Staves().m_bRehearsalLetters, row.rehearsalLetters);
        EXPECT_EQ(view.m_bHintBoxOption, row.hintBox);
        const ViewCommandState state = ViewOptionCommandState(view, row.id);
        EXPECT_TRUE(state.m_bEnabled);
        // Unmarked afterwards: Voice Visibility has no mark, Long Minor is
        // checked while the bit is clear, and unbroken beams were on by
        // default.
        const bool unmarkedAfter = row.id == 33189 || row.id == 213 || row.id == 63002;
        EXPECT_EQ(state.m_nCheck, unmarkedAfter ? 0 : 1);
        for (const int other : row.unmarked)
            EXPECT_EQ(ViewOptionCommandState(view, other).m_nCheck, 0) << other;
    }
}

TEST(ViewOptionCommands, TogglesComeBackAndVoiceVisibilitySwitchesToBlack)
{
    WindowFixture f;
    CEMFView& view = *f.view;
    const std::uint16_t word = view.Staves().m_Options.m_wOptions;
    for (const int id : {32918, 32902, 63002, 213, 337}) {
        SCOPED_TRACE(id);
        const int before = ViewOptionCommandState(view, id).m_nCheck;
        OnViewOptionCommand(view, id);
        EXPECT_NE(ViewOptionCommandState(view, id).m_nCheck, before);
        OnViewOptionCommand(view, id);
        EXPECT_EQ(ViewOptionCommandState(view, id).m_nCheck, before);
    }
    EXPECT_EQ(view.Staves().m_Options.m_wOptions, word);

    OnViewOptionCommand(view, 117);
    OnViewOptionCommand(view, 33189);
    EXPECT_EQ(view.Staves().m_Options.ColourMode(), kColourBlack) << "any colour goes to black";
    EXPECT_EQ(ViewOptionCommandState(view, 115).m_nCheck, 1);
    EXPECT_FALSE(OnViewOptionCommand(view, 57607)) << "not an option command";
    EXPECT_FALSE(ViewOptionCommandState(view, 57607).m_bEnabled);
}

TEST(ViewOptionCommands, BothPanesOfAWindowFollow)
{
    WindowFixture f;
    CEMFView image(f.drawing.doc, &f.modes);
    image.SetImagePane(true);
    f.view->m_pOtherPane = &image;
    image.m_pOtherPane = f.view.get();
    OnViewOptionCommand(*f.view, 32859);
    OnViewOptionCommand(image, 32858);
    EXPECT_EQ(f.view->Staves().m_Options.m_bMeasureNumbers, kMeasureNumbersNone);
    EXPECT_EQ(image.Staves().m_Options.m_bMeasureNumbers, kMeasureNumbersNone);
    f.view->m_pOtherPane = nullptr;
}

TEST(ViewOptionCommands, ShowActiveStaffGreysTheOtherStaves)
{
    WindowFixture f;
    const QImage before = f.Screen();
    OnViewOptionCommand(*f.view, 32918);
    f.view->viewport()->repaint();
    const QImage after = f.Screen();
    EXPECT_NE(before, after) << "the staves that are not active draw grey";
    OnViewOptionCommand(*f.view, 32918);
    f.view->viewport()->repaint();
    EXPECT_EQ(f.Screen(), before);
}

// Select All marks the shown score part: its node, every page and every
// system.
TEST(ViewOptionCommands, SelectAllMarksTheShownScorePart)
{
    WindowFixture f(2);
    OnSelectAll(*f.view, f.drawing.Score());
    ScoreContext* context = f.drawing.Context();
    ResetCursor(context, 2);
    ASSERT_NE(SelectScorePart(context, 2, 0), 0);
    EXPECT_NE(context->m_aCursors[2].m_pScorePart->m_bFlags & kNodeSelected, 0);
    for (int page = 0; SelectPage(context, 2, page) != 0; ++page) {
        SCOPED_TRACE(page);
        EXPECT_NE(context->m_aCursors[2].m_pPage->m_abKept[0] & kNodeSelected, 0);
        for (int system = 0; SelectSystem(context, 2, system) != 0; ++system)
            EXPECT_NE(context->m_aCursors[2].m_pSystem->m_abKept[0] & kNodeSelected, 0);
    }
}
