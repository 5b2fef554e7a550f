#pragma once
// CConsoleControls: the program's IMidiControls, the one way a MIDI document
// reaches the playback console and the Mini Console bar. It makes the
// console when shown and destroys it when hidden, passes the document's
// notifications and play positions on, and asks the program (through the
// hooks it is given) for the main frame's area, the play bar, and the
// conversion of a MIDI file into a score.

#include "midi/playback/midi_controls.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class CMiniConsoleBar;
class CPlaybackConsole;

class CConsoleControls : public IMidiControls
{
public:
    void Show(int which, bool show, bool visible) override;
    int Notify(int state, int code, int argument) override;
    void RefreshKey(std::uint16_t key, int first, int last) override;
    void NotifyRows(int code, int first, int second, int track, int slot) override;
    void ReloadDevices() override;
    void ConvertToScore(CMidDoc& document) override;
    void OnPlayPosition() override;
    void OnPlayStart() override;

    // The console; null while none is open.
    CPlaybackConsole* Console() const { return m_pConsole; }
    // Hides the console as its Close, Esc and window close do: the
    // document's flag is cleared and, with `convert`, a MIDI file no score
    // mirrors is turned into a score through the question about its changes.
    void HideConsole(bool convert);

    // The program's side.
    std::function<QRect()> m_fnMainClient;
    // The window the console belongs to (the main frame): it goes with it.
    std::function<QWidget*()> m_fnOwner;
    std::function<CMiniConsoleBar*()> m_fnPlayBar;
    std::function<void(CMidDoc&)> m_fnConvert;
    std::function<bool()> m_fnShiftCtrlHeld;
    std::function<void()> m_fnBeep;
    // The application's key routing: true when it took the key.
    std::function<bool(int key, int modifiers)> m_fnRouteKey;
    // The program's colour chooser for a voice colour (COLORREF in and out;
    // nothing on Cancel).
    std::function<std::optional<std::uint32_t>(std::uint32_t initial, QWidget* parent)>
        m_fnChooseColour;

private:
    QPointer<CPlaybackConsole> m_pConsole;
};

// The program's one set of controls.
CConsoleControls& TheConsoleControls();
