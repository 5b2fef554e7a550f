/*
 * Stands in for the editor's windows in tests by keeping palettes, buttons and cursors as plain
 * data. The editor state calls the overrides, which read or change public members that a test can
 * set beforehand and inspect afterwards. Dialog answers, missing cursors and held keys are
 * scripted through those members, while cursors shown, dialogs run and mouse nudges are recorded
 * in call order or counted.
 */
#pragma once
// An editor host of plain rectangles: each palette a frame of a fixed size
// at a place, shown or not, with its button columns; the cursors shown, the
// dialogs answered by script.

#include "editing/editor_state.h"

#include <array>
#include <functional>
#include <set>
#include <vector>

class CFakeEditorHost : public IEditorHost
{
public:
    struct Bar {
        LRect rcFrame{0, 0, 60, 200};
        bool bVisible = false;
        int nColumns = 2;
    };

    // The palette number indexes the array directly, here and in the methods below, so it must lie
    // between 0 and kPaletteBarCount - 1.
    bool IsPaletteVisible(int palette) const override { return m_aBars[palette].bVisible; }
    void ShowPalette(int palette, bool show) override { m_aBars[palette].bVisible = show; }
    LRect PaletteFrame(int palette) const override { return m_aBars[palette].rcFrame; }
    void FloatPalette(int palette, SPoint topLeft) override
    {
        LRect& frame = m_aBars[palette].rcFrame;
        // Moves by the difference from the current corner, so the size is kept: a frame of {0, 0,
        // 60, 200} floated to (58, 74) becomes {58, 74, 118, 274}.
        frame.Offset(topLeft.x - frame.left, topLeft.y - frame.top);
    }
    int PaletteColumns(int palette) const override { return m_aBars[palette].nColumns; }
    void SetPaletteColumns(int palette, int columns) override { m_aBars[palette].nColumns = columns; }
    LRect WorkArea() const override { return m_rcWork; }
    // Only the check is recorded; the enabled state is dropped, so tests read that from the tool
    // table instead.
    void SetButtonState(int id, bool checked, bool /*enabled*/) override
    {
        if (checked)
            m_CheckedButtons.insert(id);
        else
            m_CheckedButtons.erase(id);
    }
    void ShowRehearsalLetters(bool letters) override { m_bLettersShown = letters; }
    bool RehearsalLetters() const override { return m_bLetters; }
    bool RecyclePalettes() const override { return m_bRecycle; }
    bool ShiftAndCtrlHeld() override { return m_bShiftCtrl; }
    bool ShowCursor(int id) override
    {
        const bool known = m_MissingCursors.count(id) == 0;
        // A cursor listed as missing is logged as -1, which lets a test tell a failed request from
        // a shown cursor.
        m_aShownCursors.push_back(known ? id : -1);
        return known;
    }
    void NudgeMouse() override { ++m_nNudges; }
    bool RunToolDialog(int tool, ToolParameters& values) override
    {
        m_aDialogs.push_back(tool);
        // The call is logged before the script runs, and without a script the dialog counts as
        // cancelled.
        return m_Dialog ? m_Dialog(tool, values) : false;
    }

    std::array<Bar, kPaletteBarCount> m_aBars{};
    LRect m_rcWork{0, 0, 1280, 1024};
    bool m_bLetters = false;
    // What the state last asked to show, kept apart from m_bLetters, the option the state reads,
    // so a test can see whether a change of the option was passed on.
    bool m_bLettersShown = false;
    bool m_bRecycle = false;
    bool m_bShiftCtrl = false;
    std::set<int> m_MissingCursors;
    std::set<int> m_CheckedButtons;
    std::vector<int> m_aShownCursors;
    std::vector<int> m_aDialogs;
    int m_nNudges = 0;
    std::function<bool(int, ToolParameters&)> m_Dialog;
};
