// The edit-mode commands and the letter keys as state tables: the mode word
// and the checked tools before, the commands given, and the mode and tools
// after, on the process's one editor state.

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "score_document_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The beam and dot tools and the short notes the rows look at.
const std::vector<int> kWatchedTools = {
    tool_id::kNoteQuarter, tool_id::kNoteEighth, tool_id::kCluster,  tool_id::kRightBeam,
    tool_id::kMiddleBeam,  tool_id::kLeftBeam,   tool_id::kMultipleTie, tool_id::kDot};

// The result follows the order of kWatchedTools, not the order in which tools were selected, and a
// checked tool outside that list goes unseen. The tests compare whole vectors, so a row has to
// list its tools in the same order: kNoteEighth before kRightBeam, and kDot last.
std::vector<int> checkedTools()
{
    std::vector<int> checked;
    for (int id : kWatchedTools)
        if (TheEditorState().Tools().IsChecked(id))
            checked.push_back(id);
    return checked;
}

// One row is one run from a known state: modeBefore and toolsBefore are put straight into the
// editor, the commands go through the document's route in order, and the last two fields are
// compared once after the last command. Steps in between are not checked, so a cycle needs a row
// for each length.
struct ModeRow {
    const char* name;
    // Written as the whole mode word, so bits left by the row before are dropped too.
    std::uint32_t modeBefore;
    std::vector<int> toolsBefore;
    std::vector<int> commands;
    std::uint32_t modeAfter; // within the mode mask
    std::vector<int> toolsAfter;
};

TEST(ScoreDocumentModes, KeysAndModeCommandsAsStateTables)
{
    using namespace tool_id;
    // The longer rows trace a sequence. Two 32850 go Right, then Middle; the first 32880 takes
    // Middle off and the second brings back Middle, not Right. Three 32878 from Insert pass Delete
    // by Group and Delete Any and end at Delete by Group.
    const ModeRow rows[] = {
        {"A beams Right", kModeInsert, {kNoteEighth}, {32850}, kModeInsert, {kNoteEighth, kRightBeam}},
        {"A cycles Right, Middle, Left, Right", kModeInsert, {kNoteEighth}, {32850, 32850, 32850, 32850},
         kModeInsert, {kNoteEighth, kRightBeam}},
        {"A twice gives Middle", kModeInsert, {kNoteEighth}, {32850, 32850}, kModeInsert,
         {kNoteEighth, kMiddleBeam}},
        {"A three times gives Left", kModeInsert, {kNoteEighth}, {32850, 32850, 32850}, kModeInsert,
         {kNoteEighth, kLeftBeam}},
        {"A does nothing under a quarter note", kModeInsert, {kNoteQuarter}, {32850}, kModeInsert,
         {kNoteQuarter}},
        {"F brings Right Beam the first time", kModeInsert, {kNoteEighth}, {32880}, kModeInsert,
         {kNoteEighth, kRightBeam}},
        {"F takes the beam off and brings the same one back", kModeInsert, {kNoteEighth},
         {32850, 32850, 32880, 32880}, kModeInsert, {kNoteEighth, kMiddleBeam}},
        {"F does nothing under a quarter note", kModeInsert, {kNoteQuarter}, {32880}, kModeInsert,
         {kNoteQuarter}},
        {"Delete by Group from the menu", kModeInsert, {}, {32836}, kModeDeleteGroup, {}},
        {"X from Insert gives Delete by Group", kModeInsert, {}, {32878}, kModeDeleteGroup, {}},
        {"X from Delete by Group gives Delete Any", kModeDeleteGroup, {}, {32878}, kModeDeleteAny, {}},
        {"X twice returns to Delete by Group", kModeInsert, {}, {32878, 32878, 32878}, kModeDeleteGroup,
         {}},
        {"C from Delete Any gives Insert", kModeDeleteAny, {}, {32845}, kModeInsert, {}},
        {"C under a note tool switches to Change", kModeInsert, {kNoteQuarter}, {32845}, kModeChange,
         {kNoteQuarter}},
        {"D takes the Dot tool and Insert", kModeChange, {}, {32848}, kModeInsert, {kDot}},
        {"D again switches to Delete by Group", kModeChange, {}, {32848, 32848}, kModeDeleteGroup, {kDot}},
        {"V takes Multiple Tie", kModeDeleteAny, {}, {32849}, kModeInsert, {kMultipleTie}},
        {"Zoom, and Zoom again gives the mode back", kModeChange, {}, {101}, kModeZoom, {}},
        {"Zoom toggled off restores Change", kModeChange, {}, {101, 101}, kModeChange, {}},
        {"Escape selects Properties and clears the tools", kModeInsert, {kNoteEighth}, {2},
         kModeProperties, {}},
        {"Edit Mode > Hand", kModeInsert, {}, {33207}, kModeHand, {}},
        {"Edit Mode > Properties", kModeChange, {}, {33186}, kModeProperties, {}},
        {"Select keeps the mode it leaves", kModeChange, {}, {32855}, kModeSelect, {}},
        {"Select again gives that mode back", kModeChange, {}, {32855, 32855}, kModeChange, {}},
        {"Select left with no mode kept gives Insert", kModeSelect, {}, {32855}, kModeInsert, {}},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new document for each row does not reset the editor, which is shared by the whole
        // process, so the calls below do that by hand.
        ScoreDocumentFixture fixture;
        CEditorState& editor = TheEditorState();
        editor.ClearToolChecks(true);
        editor.SetModeWord(row.modeBefore);
        // The kept mode and the remembered beam would otherwise leak between rows: leaving Select
        // gives Insert only when no mode is kept, and 32880 gives Right Beam only when no beam was
        // used before.
        editor.SetSavedMode(0);
        editor.SetRememberedBeam(0);
        for (int tool : row.toolsBefore)
            editor.SelectTool(tool);
        // Confirms the starting tools really stand together before any command runs; a mismatch
        // ends the whole test, not just this row.
        ASSERT_EQ(checkedTools(), row.toolsBefore);
        // Run must report the command as routed even in the rows where it changes nothing.
        for (int command : row.commands)
            ASSERT_TRUE(fixture.Run(command)) << command;
        // kModeEditShapeKeys is masked out, so a row passes whether or not that bit is set.
        EXPECT_EQ(editor.ModeWord() & kModeMask & ~kModeEditShapeKeys, row.modeAfter);
        EXPECT_EQ(checkedTools(), row.toolsAfter);
    }
    // The editor state outlives this test, so later tests get it back with no tools checked and in
    // Insert.
    TheEditorState().ClearToolChecks(true);
    TheEditorState().SetModeWord(kModeInsert);
}

TEST(ScoreDocumentModes, FlipStemWithNothingSelectedFlipsOnlyTheEditWord)
{
    ScoreDocumentFixture fixture;
    CEditorState& editor = TheEditorState();
    // Setting the whole word also clears the stem bits, which is why the first check reads 0.
    editor.SetModeWord(kModeInsert);
    EXPECT_EQ(fixture.State(32837).GetCheck(), 0);
    ASSERT_TRUE(fixture.Run(32837));
    // The cursor's own bit (0x4) is the cursor's business.
    constexpr std::uint32_t kWatched = kModeMask | kModeStemBits;
    EXPECT_EQ(editor.ModeWord() & kWatched, kModeInsert | kModeStemBits);
    EXPECT_EQ(fixture.State(32837).GetCheck(), 1) << "the check follows bit 0";
    // The fixture cleared the modified flag after making the score, so a set flag here could only
    // come from the command.
    EXPECT_FALSE(fixture.doc.IsModified()) << "no object changed";
    // The second run has to clear the stem bits again, which shows a toggle rather than a one-way
    // set.
    ASSERT_TRUE(fixture.Run(32837));
    EXPECT_EQ(editor.ModeWord() & kWatched, kModeInsert);
    // The radio marks of the modes follow the word.
    EXPECT_EQ(fixture.State(32834).GetCheck(), 1);
    EXPECT_EQ(fixture.State(32835).GetCheck(), 0);
}

} // namespace
