// The editor state: tool clicks as tables of checked and enabled bytes and
// the current tool, the remembered tools, the tool dialogs and the cursor
// shown for the mode and tool.

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editor_host_fake.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{

// Reads the checks from the tool table by asking about each id in its range, so an unexpected
// extra check makes a comparison fail too.
std::set<int> checkedTools(const CEditorState& state)
{
    std::set<int> checked;
    for (int id = kFirstTool; id <= kLastTool; ++id) {
        if (state.Tools().IsChecked(id))
            checked.insert(id);
    }
    return checked;
}

// The enabled state of Right, Middle, Left Beam and Grace Note as "RMLG",
// a '-' for each one disabled.
std::string enabledModifiers(const CEditorState& state)
{
    const char letters[] = "RMLG";
    std::string text;
    // Relies on the four modifier tools having consecutive ids from kRightBeam in the order of the
    // letters: with only the last one disabled the result is "RML-".
    for (int i = 0; i < 4; ++i)
        text += state.Tools().IsEnabled(tool_id::kRightBeam + i) ? letters[i] : '-';
    return text;
}

class EditorStateTest : public ::testing::Test
{
protected:
    // The state keeps working through this host after the call. The host is declared before the
    // state, so it is built first and destroyed last.
    EditorStateTest() { m_State.SetHost(&m_Host); }

    CFakeEditorHost m_Host;
    CEditorState m_State;
};

TEST_F(EditorStateTest, StartsInInsertModeWithNoToolAndTheQuarterNoteAsLastNote)
{
    EXPECT_EQ(m_State.ModeWord(), kModeInsert);
    EXPECT_EQ(m_State.GetCurrentTool(), 0);
    EXPECT_EQ(m_State.LastNoteTool(), tool_id::kNoteQuarter);
    EXPECT_EQ(enabledModifiers(m_State), "----");
    // Not selectable and not enabled are separate things: the parenthesis can be clicked, but it
    // is not a tool that becomes the current one.
    EXPECT_FALSE(m_State.Tools().IsSelectable(tool_id::kParenthesis));
    EXPECT_TRUE(m_State.Tools().IsEnabled(tool_id::kParenthesis));
    EXPECT_EQ(m_State.Tools().Byte(tool_id::kReserved), 0x8a);
    EXPECT_EQ(m_State.Tools().PaletteOf(16553), 3);
    EXPECT_EQ(m_State.Tools().PaletteOf(16561), 6);
}

// One sequence of clicks on a fresh state and what it must leave behind: the checked ids, the
// current tool and the modifiers in the form enabledModifiers gives.
struct ToolClicksRow {
    const char* szName;
    std::vector<int> aClicks;
    std::set<int> checked;
    int nCurrent;
    const char* szModifiers;
};

// Beams and dots are checked beside a note, and a new note decides which of them stay. After 16404
// and 16410, clicking 16403 keeps the beam checked but disables the four modifiers; after 16403
// and 16432, clicking 16402 drops the dot. Clicking the current tool again unchecks it, and a dot
// left alone then becomes current. A tool of another palette clears both note and beam. Rehearsal
// letter 16564 is the one row where the current tool differs from the checked id: it is reported
// as 16538, 26 lower.
const ToolClicksRow kToolClicks[] = {
    {"eighth then right beam checks both", {16404, 16410}, {16404, 16410}, 16404, "RMLG"},
    {"middle beam unchecks right beam", {16404, 16410, 16411}, {16404, 16411}, 16404, "RMLG"},
    {"quarter keeps the beam but disables the modifiers", {16404, 16410, 16403},
     {16403, 16410}, 16403, "----"},
    {"1/32 enables grace note", {16406}, {16406}, 16406, "RMLG"},
    {"1/64 leaves grace note disabled", {16407}, {16407}, 16407, "RML-"},
    {"1/64 with a beam enables grace note", {16407, 16412}, {16407, 16412}, 16407, "RMLG"},
    {"dot keeps the quarter current", {16403, 16432}, {16403, 16432}, 16403, "----"},
    {"half note after the dot unchecks it", {16403, 16432, 16402}, {16402}, 16402, "----"},
    {"double dot replaces dot", {16403, 16432, 16433}, {16403, 16433}, 16403, "----"},
    {"current tool clicked again leaves none", {16403, 16403}, {}, 0, "----"},
    {"a dotted note clicked again keeps the dot", {16403, 16432, 16403}, {16432}, 16432, "----"},
    {"dot does not keep a double whole note", {16400, 16432}, {16432}, 16432, "----"},
    {"parenthesis toggles beside the note", {16403, 16421}, {16403, 16421}, 16403, "----"},
    {"parenthesis twice is off again", {16403, 16421, 16421}, {16403}, 16403, "----"},
    {"a rehearsal letter is reported by its number", {16564}, {16564}, 16538, "----"},
    {"another palette's tool replaces the note", {16404, 16447}, {16447}, 16447, "----"},
    {"an id outside the table selects nothing", {16399, 16573}, {}, 0, "----"},
};

TEST_F(EditorStateTest, ToolClicksGiveTheCheckedAndEnabledToolsAndTheCurrentOne)
{
    for (const ToolClicksRow& row : kToolClicks) {
        SCOPED_TRACE(row.szName);
        // Each row gets its own host and state, since checks, buttons and the nudge count would
        // otherwise carry over from the row before.
        CFakeEditorHost host;
        CEditorState state;
        state.SetHost(&host);
        for (int id : row.aClicks)
            EXPECT_EQ(state.SelectTool(id), IsToolId(id) ? 1 : 0);
        EXPECT_EQ(checkedTools(state), row.checked);
        EXPECT_EQ(state.GetCurrentTool(), row.nCurrent);
        EXPECT_EQ(enabledModifiers(state), row.szModifiers);
        // The buttons show the table's checks.
        if (!row.aClicks.empty() && IsToolId(row.aClicks.back())) {
            // Compared only when the last click was on a table id, because a click outside the
            // table selects nothing and need not bring the buttons up to date.
            EXPECT_EQ(host.m_CheckedButtons, row.checked);
        }
        // Every click shows a cursor at once.
        EXPECT_EQ(host.m_nNudges, static_cast<int>(row.aClicks.size()));
    }
}

// All palettes of the fake start hidden, so a visible one can only have been opened by the
// selection. Tool 16448 opens palette 3, while the dot leaves palette 1 closed.
TEST_F(EditorStateTest, SelectingOpensTheToolsHiddenPaletteExceptForTheDots)
{
    m_State.SelectTool(16448);
    EXPECT_TRUE(m_Host.m_aBars[3].bVisible);
    m_State.SelectTool(tool_id::kDot);
    EXPECT_FALSE(m_Host.m_aBars[1].bVisible);
}

// Rest 16427 is remembered, and neither a tool from another palette nor the multi-measure rest
// replaces it. A later note, 16400, does.
TEST_F(EditorStateTest, NotesAndRestsBecomeTheLastNoteTool)
{
    m_State.SelectTool(16427);
    EXPECT_EQ(m_State.LastNoteTool(), 16427);
    m_State.SelectTool(16447);
    m_State.SelectTool(tool_id::kMultiMeasureRest);
    EXPECT_EQ(m_State.LastNoteTool(), 16427);
    m_State.SelectTool(16400);
    EXPECT_EQ(m_State.LastNoteTool(), 16400);
}

TEST_F(EditorStateTest, RememberAndRestoreGiveBackModeToolBeamAndDot)
{
    // SetModeBits replaces the bits under the mask with the given value, so this switches from
    // Insert to Change and leaves flags outside the mask alone.
    m_State.SetModeBits(kModeMask, kModeChange);
    for (int id : {16405, 16411, 16433})
        m_State.SelectTool(id);
    m_State.RememberTools();

    // Mode and tools are all changed before restoring, so nothing expected below can be a
    // leftover: zoom replaces Change, the checks are cleared and a rest is selected.
    m_State.SetModeBits(kModeMask, kModeZoom);
    m_State.ClearToolChecks(true);
    m_State.SelectTool(16425);
    m_State.RestoreTools();

    EXPECT_EQ(checkedTools(m_State), (std::set<int>{16405, 16411, 16433}));
    EXPECT_EQ(m_State.ModeWord() & kModeMask, kModeChange);
    // The flag marks a restore in progress and must be gone afterwards, or later selections would
    // still be handled as part of the restore.
    EXPECT_EQ(m_State.ModeWord() & kModeRestoringTools, 0u);
}

// Restoring selects the tool again, but must do so without running its dialog: the log holds one
// entry from the first selection and still holds one after the restore.
TEST_F(EditorStateTest, RestoringAToolWithADialogDoesNotAskAgain)
{
    m_Host.m_Dialog = [](int, ToolParameters&) { return true; };
    m_State.SelectTool(tool_id::kMultiMeasureRest);
    ASSERT_EQ(m_Host.m_aDialogs, std::vector<int>{tool_id::kMultiMeasureRest});
    m_State.RememberTools();
    m_State.ClearToolChecks(true);
    m_State.RestoreTools();
    EXPECT_EQ(m_State.GetCurrentTool(), tool_id::kMultiMeasureRest);
    EXPECT_EQ(m_Host.m_aDialogs.size(), 1u);
}

// The dialog edits the values it is handed, and only a true answer puts them into the state's
// parameters. The first script answers true and 5/8 is kept; the second writes 7 divisions but
// answers false, so the earlier 3 remains.
TEST_F(EditorStateTest, ToolDialogsStoreOnOkKeepOnCancelAndRunOnlyWhenChecked)
{
    m_Host.m_Dialog = [](int, ToolParameters& values) {
        values.nTimeNumerator = 5;
        values.nTimeDenominator = 8;
        return true;
    };
    m_State.SelectTool(tool_id::kFreeTimeSignature);
    EXPECT_EQ(m_State.Parameters().nTimeNumerator, 5);
    EXPECT_EQ(m_State.Parameters().nTimeDenominator, 8);
    // Unchecking the tool asks nothing.
    m_State.SelectTool(tool_id::kFreeTimeSignature);
    EXPECT_EQ(m_Host.m_aDialogs.size(), 1u);

    m_Host.m_Dialog = [](int, ToolParameters& values) {
        values.nGroupDivisions = 7;
        return false;
    };
    m_State.SelectTool(tool_id::kCustomRhythmicGroup);
    EXPECT_EQ(m_State.Parameters().nGroupDivisions, 3);
}

// A rehearsal mark has a number button and a letter button 26 ids apart, 16538 and 16564.
// Switching the option moves the check between the two, but GetCurrentTool gives 16538 for both,
// so code that asks for the current tool does not depend on the option.
TEST_F(EditorStateTest, RehearsalButtonsFollowTheLettersOptionAndMoveTheCheck)
{
    m_State.SelectTool(16538);
    m_Host.m_bLetters = true;
    m_State.UpdateRehearsalButtons(false);
    EXPECT_TRUE(m_Host.m_bLettersShown);
    EXPECT_EQ(checkedTools(m_State), std::set<int>{16564});
    EXPECT_EQ(m_State.GetCurrentTool(), 16538);

    m_Host.m_bLetters = false;
    m_State.UpdateRehearsalButtons(false);
    EXPECT_FALSE(m_Host.m_bLettersShown);
    EXPECT_EQ(checkedTools(m_State), std::set<int>{16538});
}

TEST_F(EditorStateTest, RefittingTheRehearsalPaletteTakesItsColumnsFromTheLayout)
{
    PackedPaletteLayout layout{};
    // The fake's palettes start with 2 columns, so the 3 expected below can come only from this
    // layout entry.
    layout[9] = PackPalettePlace({365, 74, 3, true});
    m_State.SetLayout(layout);
    m_State.UpdateRehearsalButtons(true);
    EXPECT_EQ(m_Host.m_aBars[9].nColumns, 3);
}

// One input to ChooseToolCursor with the expected answer. bStandard tells whether the id is a
// system cursor, so an id of 0 there is the arrow and not a lack of a result.
struct CursorRow {
    const char* szName;
    std::uint32_t dwWord;
    int nTool;
    int nBeam;
    int nPressed;
    bool bLetters;
    int nId;
    bool bStandard;
};

// A tool's cursor id is the tool id plus offsets: 256 for Change, 512 for delete by group, 2048
// for stem down in Insert, and 768, 832 or 896 for right, middle or left beam. The letters option
// adds 26. So 16408 with stem down and the left beam gives 16408 + 2048 + 896 = 19352. Stem and
// beam count only where the note can have them: 16401 takes no stem and 16403 no beam. Modes such
// as zoom, paste and select override the tool, and zoom also wins over hidden symbols.
const CursorRow kCursors[] = {
    {"insert quarter", 0x10, 16403, 0, 0, false, 16403, false},
    {"change quarter", 0x20, 16403, 0, 0, false, 16403 + 256, false},
    {"delete by group quarter", 0x40, 16403, 0, 0, false, 16403 + 512, false},
    {"lyric in insert", 0x10, 16530, 0, 0, false, 16530 + 256, false},
    {"stem down half note", 0x12, 16402, 0, 0, false, 16402 + 2048, false},
    {"stem down whole note has none", 0x12, 16401, 0, 0, false, 16401, false},
    {"stem bit outside insert", 0x22, 16402, 0, 0, false, 16402 + 256, false},
    {"eighth under right beam", 0x10, 16404, 16410, 0, false, 16404 + 768, false},
    {"eighth under middle beam", 0x10, 16404, 16411, 0, false, 16404 + 832, false},
    {"1/128 under left beam, stem down", 0x12, 16408, 16412, 0, false, 16408 + 2048 + 896, false},
    {"quarter ignores the beam", 0x10, 16403, 16410, 0, false, 16403, false},
    {"rehearsal number as letter", 0x10, 16538, 0, 0, true, 16564, false},
    {"changed rehearsal number as letter", 0x20, 16538, 0, 0, true, 16538 + 256 + 26, false},
    {"finger mark as letter", 0x40, 16545, 0, 0, true, 16545 + 512 + 26, false},
    {"rehearsal number without letters", 0x10, 16538, 0, 0, false, 16538, false},
    {"zoom", 0x810, 16403, 0, 0, false, 20603, true},
    {"paste armed", 0x1010, 16403, 0, 0, false, 165, false},
    {"paste replace armed", 0x2010, 16403, 0, 0, false, 165, false},
    {"select", 0x100, 16403, 0, 0, false, 19353, false},
    {"tracker bit", 0x200, 0, 0, 0, false, 19353, false},
    {"delete any", 0x80, 16403, 0, 0, false, 20602, false},
    {"properties", 0x100000, 16403, 0, 0, false, 0, true},
    {"voice mode", 0x410, 16403, 0, 0, false, 0, true},
    {"hand open", 0x200000, 0, 0, 0x100, false, 305, false},
    {"hand pressed", 0x200000, 0, 0, 1, false, 306, false},
    {"edit shape", 0x8000, 16403, 0, 0, false, 212, false},
    {"edit shape keys", 0x8018, 16403, 0, 0, false, 20604, false},
    {"hidden symbols without a tool", 0x10010, 0, 0, 0, false, 20607, false},
    {"hidden symbols with a tool", 0x10010, 16403, 0, 0, false, 16403, false},
    {"hidden symbols in zoom", 0x10810, 0, 0, 0, false, 20603, true},
    {"insert without a tool", 0x10, 0, 0, 0, false, 0, true},
};

TEST(ToolCursorIds, ModeToolBeamStemAndLettersChooseTheCursor)
{
    for (const CursorRow& row : kCursors) {
        SCOPED_TRACE(row.szName);
        // Here the pressed keys come before the beam, while the row lists the beam first; both are
        // int, so a swap would compile unnoticed.
        const ToolCursorChoice choice =
            ChooseToolCursor({row.dwWord, row.nTool, row.nPressed, row.nBeam, row.bLetters});
        EXPECT_EQ(choice.nId, row.nId);
        EXPECT_EQ(choice.bStandard, row.bStandard);
    }
}

TEST_F(EditorStateTest, LoadingACursorSetsTheStandardBitOnlyForTheArrowOrAMissingCursor)
{
    // Sets the standard-cursor bit in advance, so the check after the two clicks shows that
    // loading a tool cursor clears it. The 0x2 is the stem-down bit, which accounts for the 2048
    // in the expected ids.
    m_State.SetModeWord(kModeInsert | kModeStandardCursor | 0x2);
    m_State.SelectTool(16405);
    m_State.SelectTool(16410);
    EXPECT_EQ(m_State.CursorId(), 16405 + 2048 + 768);
    EXPECT_EQ(m_Host.m_aShownCursors.back(), 16405 + 2048 + 768);
    EXPECT_EQ(m_State.ModeWord() & kModeStandardCursor, 0u);

    // The host now refuses this one cursor, so the same selection that would normally clear the
    // standard-cursor bit has to set it.
    m_Host.m_MissingCursors.insert(16447);
    m_State.SelectTool(16447);
    EXPECT_EQ(m_Host.m_aShownCursors.back(), cursor_id::kNone);
    EXPECT_NE(m_State.ModeWord() & kModeStandardCursor, 0u);
}

TEST(EditModeWord, IsTheProcessEditorStatesWord)
{
    // The word belongs to the whole process, so it is saved here and put back at the end to keep
    // other tests unaffected.
    const std::uint32_t saved = EditModeWord();
    SetEditModeWord(kModeChange);
    EXPECT_EQ(TheEditorState().ModeWord(), kModeChange);
    // Written through the state and read through the free function, the reverse of the step
    // before. The mask removes Change, so DeleteAny remains alone.
    TheEditorState().SetModeBits(kModeMask, kModeDeleteAny);
    EXPECT_EQ(EditModeWord(), kModeDeleteAny);
    SetEditModeWord(saved);
}

} // namespace
