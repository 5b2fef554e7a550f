/*
 * Connects the playback console's controls to the running program by filling in the callbacks of
 * one shared controls object. ProgramMidiControls sets them on its first call and hands out the
 * same object afterwards. The callbacks that need the main frame look it up when they run, so they
 * also give an answer while there is none. The Mini Console bar comes from playBar, which serves
 * both the controls and CreateMiniConsoleBar.
 */
#include "midi/app/console_link.h"

#include "app/app.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/key_route.h"
#include "app/main_frame.h"
#include "midi/app/midi_document.h"
#include "midi/console/console_controls.h"
#include "midi/console/mini_console_bar.h"
#include "midi/console/playback_console.h"
#include "view/ui/ov_color_dlg.h"

#include <QApplication>
#include <QPointer>
#include <QToolBar>

namespace
{
CMainFrame* mainFrame()
{
    const CApp* app = GetApp();
    return app != nullptr ? app->GetMainFrame() : nullptr;
}

// The bar lives in the main frame's "Mini Console" toolbar, made the first
// time a MIDI document asks for it.
CMiniConsoleBar* playBar()
{
    // A QPointer becomes null when the toolbar deletes the bar, so the next call makes a new bar
    // instead of returning a dangling pointer.
    static QPointer<CMiniConsoleBar> bar;
    if (bar != nullptr)
        return bar;
    CMainFrame* frame = mainFrame();
    QToolBar* toolbar = frame != nullptr ? frame->GetControlBar(IDR_MINI_CONSOLE) : nullptr;
    if (toolbar == nullptr)
        return nullptr;
    bar = new CMiniConsoleBar(toolbar);
    toolbar->addWidget(bar);
    // The bar is static and needs no capture. Naming it as the receiver ends the connection when
    // the bar is destroyed.
    QObject::connect(toolbar, &QToolBar::orientationChanged, bar, [](Qt::Orientation orientation) {
        if (bar != nullptr)
            bar->CalcDynamicLayout(0, kLayoutStretch | kLayoutHorizontalDock |
                                          (orientation == Qt::Horizontal ? kLayoutHorizontal : 0));
    });
    return bar;
}

void convertToScore(CMidDoc& model)
{
    const CApp* app = GetApp();
    const CDocTemplate* midi = app != nullptr ? app->GetDocTemplate(kDocKindMidi) : nullptr;
    if (midi == nullptr)
        return;
    // The console knows only the model, so its owner is found by comparing addresses. A model that
    // no listed document owns is ignored.
    for (const auto& document : midi->GetDocuments())
        if (auto* owner = dynamic_cast<CMidiDocument*>(document.get());
            owner != nullptr && &owner->GetModel() == &model) {
            owner->ConvertToScore();
            return;
        }
}
} // namespace

void CreateMiniConsoleBar()
{
    if (CMiniConsoleBar* bar = playBar())
        bar->EnableControls(false);
}

IMidiControls* ProgramMidiControls()
{
    CConsoleControls& controls = TheConsoleControls();
    // This one callback stands for the whole set. If it were filled in elsewhere first, the others
    // would stay unset.
    if (!controls.m_fnPlayBar) {
        controls.m_fnPlayBar = playBar;
        controls.m_fnMainClient = [] {
            CMainFrame* frame = mainFrame();
            return frame != nullptr ? QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size())
                                    : QRect();
        };
        controls.m_fnOwner = []() -> QWidget* { return mainFrame(); };
        controls.m_fnConvert = convertToScore;
        controls.m_fnShiftCtrlHeld = [] {
            // Asks the window system for the keys held right now; keyboardModifiers() would give
            // the state as of the last event Qt received.
            const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
            return (held & Qt::ShiftModifier) != 0 && (held & Qt::ControlModifier) != 0;
        };
        controls.m_fnBeep = [] { QApplication::beep(); };
        controls.m_fnChooseColour = [](std::uint32_t initial, QWidget* parent) {
            return COVColorDlg(initial, parent).DoModal();
        };
        controls.m_fnRouteKey = [](int key, int modifiers) {
            RoutedKey routed;
            routed.key = key;
            routed.modifiers = modifiers;
            return RouteKeyToScore(routed);
        };
    }
    return &controls;
}
