#pragma once
// The one editor state of the program: the edit-mode word, the tool table of
// the 173 notation tools, the eleven palettes' remembered layout, the
// remembered tools, the tool parameters and the cursor of the current mode
// and tool. Qt-free: the palettes, cursors and dialogs are reached through
// `IEditorHost`, which the palettes library fills; tests answer it with
// rectangles.
//
// Every view, document command and editing operation reads and changes the
// mode and the current tool only through the process's editor state
// (`TheEditorState`); `EditModeWord` of edit_mode.h reads its word.

#include "editing/palette_layout.h"
#include "editing/tool_cursor_ids.h"
#include "editing/tool_table.h"
#include "platform/rect.h"

#include <array>
#include <cstdint>

// The values the parameter dialogs of three tools edit; they live for the
// run and the tools' insertions read them.
struct ToolParameters {
    // Multiple-measure Rest: the measures it stands for, 1..127.
    int nMeasureCount = 2;
    // Time Signature (free): 1..64 each.
    int nTimeNumerator = 4;
    int nTimeDenominator = 4;
    // Custom Rhythmic Group: divisions : value, 1..64 each.
    int nGroupDivisions = 3;
    int nGroupValue = 1;
};

// What the editor state asks of the windows above it. The default answers
// as a program without palettes, cursors or dialogs.
class IEditorHost
{
public:
    virtual ~IEditorHost() = default;

    // The palette bars, by index 0..10.
    virtual bool IsPaletteVisible(int /*palette*/) const { return false; }
    virtual void ShowPalette(int /*palette*/, bool /*show*/) {}
    // The palette's floating frame in screen pixels (empty when none).
    virtual LRect PaletteFrame(int /*palette*/) const { return {}; }
    // Floats the palette with its frame's top-left at `topLeft`.
    virtual void FloatPalette(int /*palette*/, SPoint /*topLeft*/) {}
    // The palette's button columns; setting them makes its rows follow.
    virtual int PaletteColumns(int /*palette*/) const { return 2; }
    virtual void SetPaletteColumns(int /*palette*/, int /*columns*/) {}
    // The desktop's work area in screen pixels.
    virtual LRect WorkArea() const { return {0, 0, 4096, 4096}; }
    // Gives every button showing tool `id` its checked and enabled state.
    virtual void SetButtonState(int /*id*/, bool /*checked*/, bool /*enabled*/) {}
    // Shows the letter rehearsal marks on the Text and Tools palette and
    // hides the number marks, or the reverse.
    virtual void ShowRehearsalLetters(bool /*letters*/) {}

    // View options and the keyboard.
    virtual bool RehearsalLetters() const { return false; }
    virtual bool RecyclePalettes() const { return false; }
    // Shift and Ctrl held (the host beeps).
    virtual bool ShiftAndCtrlHeld() { return false; }

    // Shows cursor `id` (cursor_id::kNone: the arrow); false when there is
    // no such cursor, then the arrow is shown.
    virtual bool ShowCursor(int /*id*/) { return true; }
    // Sets the pointer to where it is, so the new cursor shows at once.
    virtual void NudgeMouse() {}

    // Runs the tool's parameter dialog over `values`; true on OK (the
    // dialog has checked the values), false on Cancel.
    virtual bool RunToolDialog(int /*tool*/, ToolParameters& /*values*/) { return false; }
};

class CEditorState
{
public:
    // Insert mode, note 1/4 as the last note tool, the tools remembered.
    CEditorState();

    // Not owned; null takes the default host. The host outlives its use.
    void SetHost(IEditorHost* host);
    IEditorHost& Host() const;

    // Mode word.
    std::uint32_t ModeWord() const { return m_dwEditMode; }
    void SetModeWord(std::uint32_t word) { m_dwEditMode = word; }
    // word = (word & ~mask) | bits; returns the word.
    std::uint32_t SetModeBits(std::uint32_t mask, std::uint32_t bits);
    std::uint32_t SavedMode() const { return m_dwSavedMode; }
    void SetSavedMode(std::uint32_t mode) { m_dwSavedMode = mode; }

    // Tools.
    const CToolTable& Tools() const { return m_Tools; }
    int GetCurrentTool() const { return m_Tools.GetCurrentTool(); }
    int FindCheckedInRange(int first, int last) const
    {
        return m_Tools.FindCheckedInRange(first, last);
    }
    void ClearToolChecks(bool all) { m_Tools.ClearChecks(all); }
    // False for Dot, Double Dot, Tie, Multiple Tie and Multiple-measure Rest.
    static bool IsPlainTool(int id);
    // Makes a tool current or toggles a modifier, in nine steps; 1, or 0 for
    // an id outside 16400..16572 (then only the cursor is refreshed).
    int SelectTool(int id);
    void RememberTools();
    void RestoreTools();
    // The beam tool the F key selects again; 0 when none was remembered.
    int RememberedBeam() const { return m_nRememberedBeam; }
    void SetRememberedBeam(int id) { m_nRememberedBeam = id; }
    int LastNoteTool() const { return m_nLastNoteTool; }
    ToolParameters& Parameters() { return m_Parameters; }
    const ToolParameters& Parameters() const { return m_Parameters; }

    // Cursor: chooses the cursor of the mode and `tool` and shows it.
    void LoadToolCursor(int tool, int pressed);
    // The same for the current tool, then nudges the mouse.
    void RefreshToolCursor(int pressed);
    int CursorId() const { return m_nCursorId; }

    // Palettes, by control id 16384..16394.
    void TogglePalette(int id);
    void ShowAllPalettes(bool show);
    void ForgetPaletteToReplace() { m_nPaletteToReplace = 0; }
    void SetPaletteToReplace(int id) { m_nPaletteToReplace = id; }
    int PaletteToReplace() const { return m_nPaletteToReplace; }
    void UpdateRehearsalButtons(bool refit);

    // Layout.
    const PackedPaletteLayout& Layout() const { return m_aLayout; }
    void SetLayout(const PackedPaletteLayout& layout) { m_aLayout = layout; }
    // The default layout moved into the work area.
    void OffsetPaletteLayout();
    // With `save`, records every bar's place; else applies the layout.
    void SavePaletteLayout(bool save);
    // Reads or writes the Open at Startup bit and the packed layout.
    void SerializePaletteLayout(bool write);

private:
    void toggleTool(int id);
    void updateModifierEnabling();
    void refreshButtons();
    void runToolDialog(int id);

    std::uint32_t m_dwEditMode = 0x10;
    PackedPaletteLayout m_aLayout{};
    int m_nCursorId = 0;
    std::uint32_t m_dwSavedMode = 0;
    int m_nRememberedTool = 0;
    int m_nRememberedBeam = 0;
    int m_nRememberedDot = 0;
    int m_nLastNoteTool = tool_id::kNoteQuarter;
    int m_nPaletteToReplace = 0;
    CToolTable m_Tools;
    ToolParameters m_Parameters;
    IEditorHost* m_pHost = nullptr;
};

// The process's editor state, made at its first use (the start-up makes it
// before anything reads the mode).
CEditorState& TheEditorState();
