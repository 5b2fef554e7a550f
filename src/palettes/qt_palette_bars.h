#pragma once
// The eleven palettes of the editor state as floating tool windows of the
// main window: the palette seam the main frame calls, and the editor state's
// host for the palettes, the tool cursor and the tool dialogs.

#include "app/palette_seam.h"
#include "editing/editor_state.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class CPaletteWindow;
class CToolCursorLibrary;
class IToolParameterDialogs;
class QWidget;

class CQtPaletteBars : public IPaletteBars, public IEditorHost
{
public:
    // `cursors` draws the tool cursors, `dialogs` runs the tools' parameter
    // dialogs; both outlive this object. The editor state's host is this
    // object from Create until its destruction.
    CQtPaletteBars(CEditorState& state, CToolCursorLibrary& cursors, IToolParameterDialogs& dialogs);
    ~CQtPaletteBars() override;
    CQtPaletteBars(const CQtPaletteBars&) = delete;
    CQtPaletteBars& operator=(const CQtPaletteBars&) = delete;

    // Where commands of the buttons go (the main frame's router); set by
    // Create for the program's main frame, or by tests.
    void SetCommandSink(std::function<void(int)> sink) { m_fnCommand = std::move(sink); }
    // The palette window `index`; null before Create.
    CPaletteWindow* Window(int index) const;

    // IPaletteBars
    void Create(QMainWindow& frame) override;
    void SaveLayout(bool scoreDocsOpen) override;
    void Toggle(int index) override;
    bool IsVisible(int index) override;
    void ShowAll(bool show) override;
    void ForgetRemembered() override;
    void ResetPlaces(const QRect& workArea) override;
    bool IsOpenAtStartup() override;
    void SetOpenAtStartup(bool on) override;

    // IEditorHost
    bool IsPaletteVisible(int palette) const override;
    void ShowPalette(int palette, bool show) override;
    LRect PaletteFrame(int palette) const override;
    void FloatPalette(int palette, SPoint topLeft) override;
    int PaletteColumns(int palette) const override;
    void SetPaletteColumns(int palette, int columns) override;
    LRect WorkArea() const override;
    void SetButtonState(int id, bool checked, bool enabled) override;
    void ShowRehearsalLetters(bool letters) override;
    bool RehearsalLetters() const override;
    bool RecyclePalettes() const override;
    bool ShiftAndCtrlHeld() override;
    bool ShowCursor(int id) override;
    void NudgeMouse() override;
    bool RunToolDialog(int tool, ToolParameters& values) override;

    // Creates the windows under `owner` without a main frame (tests).
    void CreateWindows(QWidget* owner);

private:
    void showContextMenu(int palette, const QPoint& global);

    CEditorState& m_State;
    CToolCursorLibrary& m_Cursors;
    IToolParameterDialogs& m_Dialogs;
    std::array<QPointer<CPaletteWindow>, kPaletteBarCount> m_apWindows{};
    QPointer<QWidget> m_pOwner;
    QPointer<QMainWindow> m_pFrame;
    std::function<void(int)> m_fnCommand;
    int m_nMenuDepth = 0;
};
