// The score document's edit-mode commands and the single-letter keys the
// notation view sends for them: each changes the process's one editor
// state, its mode word and its current tool.

#include "app/score_document.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "notation_tools/stem_commands.h"
#include "view/ui/emf_view.h"
#include "vovdoc/score_object.h"

#include <array>
#include <cstdint>

namespace
{

constexpr int kIdEscape = 2;
constexpr int kIdZoomMode = 101;
constexpr int kIdInsertMode = 32834;
constexpr int kIdChangeMode = 32835;
constexpr int kIdDeleteGroupMode = 32836;
constexpr int kIdDeleteAnyMode = 32854;
constexpr int kIdEditShapeMode = 32957;
constexpr int kIdHandMode = 33207;
constexpr int kIdPropertiesMode = 33186;
constexpr int kIdSelectMode = 32855;
constexpr int kIdFlipStem = 32837;
constexpr int kKeyC = 32845;
constexpr int kKeyD = 32848;
constexpr int kKeyV = 32849;
constexpr int kKeyA = 32850;
constexpr int kKeyX = 32878;
constexpr int kKeyZ = 32879;
constexpr int kKeyF = 32880;

// The modes the Edit Mode menu selects, with their bits.
struct ModeCommand {
    int id;
    std::uint32_t mode;
};
constexpr std::array<ModeCommand, 6> kModeCommands{{
    {kIdInsertMode, kModeInsert},
    {kIdChangeMode, kModeChange},
    {kIdDeleteGroupMode, kModeDeleteGroup},
    {kIdDeleteAnyMode, kModeDeleteAny},
    {kIdHandMode, kModeHand},
    {kIdPropertiesMode, kModeProperties},
}};

CEditorState& editor()
{
    return TheEditorState();
}

bool modeOn(std::uint32_t bits)
{
    return (editor().ModeWord() & bits) != 0;
}

bool toolActive(int id)
{
    return editor().Tools().IsChecked(id) && editor().Tools().IsEnabled(id);
}

// A note tool from 1/8 to 1/128 is checked: the beam keys work only then.
bool shortNoteChecked()
{
    return editor().FindCheckedInRange(tool_id::kNoteEighth, tool_id::kNote128th) != 0;
}

void flipWord(std::uint32_t bits)
{
    editor().SetModeWord(editor().ModeWord() ^ bits);
}

void refreshCursor()
{
    editor().RefreshToolCursor(0);
}

} // namespace

void CScoreDocument::selectMode(std::uint32_t mode)
{
    editor().SetModeBits(kModeMask, mode);
    refreshCursor();
}

void CScoreDocument::afterModeChange()
{
    CScore* score = m_Model.GetScore();
    if (score == nullptr)
        return;
    ShapeState& shape = score->Interaction().Shape();
    const bool toolCurrent = editor().GetCurrentTool() != 0;
    const bool editShape = modeOn(kModeEditShape);
    if (shape.m_nState != 0) {
        if (!toolCurrent && editShape)
            return;
        if (toolCurrent)
            selectMode(kModeInsert);
        score->Interaction().ResetShape();
    } else {
        if (!editShape)
            return;
        editor().ClearToolChecks(true);
        shape.m_nState = 1;
    }
    updateAllScoreViews(kHintInvalidateArea);
}

void CScoreDocument::toggleMode(std::uint32_t mode)
{
    if (modeOn(mode)) {
        // Back to the mode kept; with none kept (or the same one) Insert,
        // never no mode at all.
        editor().SetModeBits(kModeMask, editor().SavedMode());
        if (modeOn(mode) || (editor().ModeWord() & kModeMask) == 0)
            editor().SetModeBits(kModeMask, kModeInsert);
    } else {
        editor().SetSavedMode(editor().ModeWord() & kModeMask);
        editor().SetModeBits(kModeMask, mode);
    }
    refreshCursor();
    afterModeChange();
}

// Dot (D) and Multiple Tie (V): the tool, and with it current the key
// switches between Insert and Delete by Group.
void CScoreDocument::toggleKeyTool(int tool)
{
    if (editor().GetCurrentTool() != tool) {
        editor().ClearToolChecks(false);
        editor().SelectTool(tool);
        selectMode(kModeInsert);
        return;
    }
    if (modeOn(kModeInsert | kModeDeleteGroup))
        flipWord(kModeInsert | kModeDeleteGroup);
    else
        editor().SetModeBits(kModeMask, kModeInsert);
    refreshCursor();
}

void CScoreDocument::registerModeCommands()
{
    for (const ModeCommand& command : kModeCommands) {
        OnCommand(
            command.id,
            [this, command] {
                selectMode(command.mode);
                afterModeChange();
            },
            [command](CCmdUI& ui) { ui.SetRadio(modeOn(command.mode)); });
    }
    // Select goes back to the mode before it (Insert when that was Select).
    OnCommand(
        kIdSelectMode, [this] { toggleMode(kModeSelect); },
        [](CCmdUI& ui) { ui.SetRadio(modeOn(kModeSelect)); });
    OnCommand(
        kIdZoomMode,
        [this] {
            // With Shift and Ctrl held the views are only repainted.
            if (editor().Host().ShiftAndCtrlHeld()) {
                updateAllScoreViews(kHintInvalidateArea);
                return;
            }
            toggleMode(kModeZoom);
        },
        [](CCmdUI& ui) { ui.SetRadio(modeOn(kModeZoom)); });
    OnCommand(
        kIdEditShapeMode, [this] { toggleMode(kModeEditShape); },
        [](CCmdUI& ui) { ui.SetRadio(modeOn(kModeEditShape)); });
    OnCommand(kIdEscape, [this] {
        if (modeOn(kModeEditShape))
            toggleMode(kModeEditShape);
        editor().SetModeBits(kModeMask, kModeProperties);
        editor().ClearToolChecks(true);
        refreshCursor();
    });
    OnCommand(kKeyC, [this] {
        if (!modeOn(kModeInsert | kModeChange)) {
            selectMode(kModeInsert);
            afterModeChange();
            return;
        }
        if (CEditorState::IsPlainTool(editor().GetCurrentTool())) {
            flipWord(kModeInsert | kModeChange);
        } else {
            editor().RestoreTools();
            editor().SetModeBits(kModeMask, kModeInsert);
        }
        refreshCursor();
    });
    OnCommand(kKeyX, [this] {
        if ((editor().ModeWord() & 0xFF) < kModeDeleteGroup) {
            selectMode(kModeDeleteGroup);
            afterModeChange();
            return;
        }
        flipWord(kModeDeleteGroup | kModeDeleteAny);
        refreshCursor();
    });
    OnCommand(kKeyD, [this] { toggleKeyTool(tool_id::kDot); });
    OnCommand(kKeyV, [this] { toggleKeyTool(tool_id::kMultipleTie); });
    OnCommand(kKeyZ, [] {
        if (editor().FindCheckedInRange(tool_id::kNoteDouble, tool_id::kCluster) != 0 &&
            toolActive(tool_id::kCluster))
            editor().RestoreTools();
        else
            editor().SelectTool(tool_id::kCluster);
        refreshCursor();
    });
    // A: Right, Middle and Left Beam in turn under a short note tool.
    OnCommand(kKeyA, [] {
        if (!shortNoteChecked())
            return;
        if (toolActive(tool_id::kRightBeam))
            editor().SelectTool(tool_id::kMiddleBeam);
        else if (toolActive(tool_id::kMiddleBeam))
            editor().SelectTool(tool_id::kLeftBeam);
        else
            editor().SelectTool(tool_id::kRightBeam);
        refreshCursor();
    });
    // F: under a short note tool, a checked beam tool is remembered and
    // selected again (which takes it off); without one the remembered beam
    // tool comes back, Right Beam the first time.
    OnCommand(kKeyF, [] {
        if (!shortNoteChecked())
            return;
        const int beam = editor().FindCheckedInRange(tool_id::kRightBeam, tool_id::kLeftBeam);
        if (beam != 0) {
            editor().RememberTools();
            editor().SelectTool(beam);
        } else {
            if (editor().RememberedBeam() == 0)
                editor().SetRememberedBeam(tool_id::kRightBeam);
            editor().SelectTool(editor().RememberedBeam());
        }
        refreshCursor();
    });
    // Flip Stem turns the selected stems; with no stem selected it flips the
    // note tools' stem direction.
    OnCommand(
        kIdFlipStem,
        [this] {
            if (runOnSelectedStems([](CScore& score, int) { return FlipSelectedStems(score); }, 0))
                return;
            flipWord(kModeStemBits);
            refreshCursor();
        },
        [](CCmdUI& ui) { ui.SetCheck((editor().ModeWord() & 0x1) != 0 ? 1 : 0); });
}
