/*
 * Passes a MIDI document's requests on to two views: a play bar, fetched through a hook at each
 * use, and a console window that Show makes and retires. The console is held by a guarded pointer,
 * so calls made while none is open skip it. Hiding normally goes out through the document and
 * comes back to Show.
 */
#include "midi/console/console_controls.h"

#include "midi/console/console_track_pane.h"
#include "midi/console/console_track_row.h"
#include "midi/console/mini_console_bar.h"
#include "midi/console/playback_console.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"

#include <QApplication>

CConsoleControls& TheConsoleControls()
{
    static CConsoleControls controls;
    return controls;
}

void CConsoleControls::Show(int which, bool show, bool visible)
{
    if (which == kMidiPlayBar) {
        // The bar is only enabled or disabled here, and needs both flags true.
        if (CMiniConsoleBar* bar = m_fnPlayBar ? m_fnPlayBar() : nullptr)
            bar->EnableControls(show && visible);
        return;
    }
    if (show) {
        // One console at a time: showing it again changes nothing, whatever `visible` says.
        if (m_pConsole != nullptr)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto* console = new CPlaybackConsole(m_fnOwner ? m_fnOwner() : nullptr);
        console->m_fnHide = [this](bool convert) { HideConsole(convert); };
        console->m_fnShiftCtrlHeld = m_fnShiftCtrlHeld;
        console->m_fnBeep = m_fnBeep;
        console->m_fnRouteKey = m_fnRouteKey;
        console->m_fnChooseColour = m_fnChooseColour;
        // Set before Initialise, so a call that comes back here meanwhile already finds the
        // console.
        m_pConsole = console;
        console->Initialise(m_fnMainClient ? m_fnMainClient() : QRect());
        if (visible)
            console->show();
        QApplication::restoreOverrideCursor();
        return;
    }
    if (m_pConsole == nullptr)
        return;
    CPlaybackConsole* console = m_pConsole;
    // Cleared before hide(), so calls made during hiding find no console and a new one can be
    // opened before the old is deleted.
    m_pConsole = nullptr;
    // The console may be hiding itself from one of its own handlers: it goes
    // when the event loop comes back.
    console->hide();
    console->deleteLater();
    if (CMidDoc* doc = GetCurrentMidiDoc())
        doc->m_bConsoleVisible = false;
}

void CConsoleControls::HideConsole(bool convert)
{
    // The document carries `convert` onward; without one the console is simply closed.
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr) {
        Show(kMidiConsole, false, false);
        return;
    }
    doc->m_bConsoleVisible = false;
    doc->ShowMidiControls(kMidiConsole, false, false, convert);
}

int CConsoleControls::Notify(int state, int code, int argument)
{
    if (m_pConsole != nullptr)
        m_pConsole->OnControlsNotify(state, code, argument);
    // The bar's answer is the result, 0 without a bar; the console's is not used.
    CMiniConsoleBar* bar = m_fnPlayBar ? m_fnPlayBar() : nullptr;
    return bar != nullptr ? bar->OnControlsNotify(state, code, argument) : 0;
}

void CConsoleControls::RefreshKey(std::uint16_t key, int first, int last)
{
    RefreshRowsByKey(key, first, last);
}

// The leading :: picks the free function; without it this method would call itself endlessly.
void CConsoleControls::NotifyRows(int code, int first, int second, int track, int slot)
{
    ::NotifyRows(code, first, second, track, slot);
}

void CConsoleControls::ReloadDevices()
{
    if (m_pConsole != nullptr)
        m_pConsole->RefreshPortList();
}

void CConsoleControls::ConvertToScore(CMidDoc& document)
{
    if (m_fnConvert)
        m_fnConvert(document);
}

void CConsoleControls::OnPlayPosition()
{
    if (m_pConsole != nullptr)
        m_pConsole->OnPlayPosition();
}

void CConsoleControls::OnPlayStart()
{
    if (m_pConsole != nullptr && m_pConsole->Pane() != nullptr)
        m_pConsole->Pane()->ResendRowSettings();
}
