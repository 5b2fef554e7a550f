#pragma once
// CEMFViewServices: everything a score view (CEMFView) reaches outside
// itself, given to it by whoever makes it: in the program the score window
// (app/score_view.h) and its splitter (app/emf_splitter.h) give the
// notation view every one and the page-image pane those of the status
// panes, activation and Go To; tests give their own. A service left empty
// does nothing, or what its comment names. Every service is listed, with
// what the program gives it, in app/service_slots.h.

#include <QPoint>
#include <cstdint>
#include <functional>

class CEMFView;
class IChordDiagramDialogs;
class IGoToDialog;
class IRepeatsQuestion;
class IToolServices;
class QMenu;
class QString;

struct CEMFViewServices {
    // Called once, at the first paint (start-up timing and tests wait for it).
    std::function<void()> onFirstPaint;
    // Writes the text of a status pane (kPanePage..kPanePart) at once.
    std::function<void(int pane, const QString& text)> onStatusPane;
    // Activation's part outside the view: the score's MIDI binding takes
    // this view as the window of its playback notifications.
    std::function<void(CEMFView&)> onActivate;
    // The Go To dialog; null opens CGoToDlg.
    IGoToDialog* pGoToDialog = nullptr;
    // Go To's "Open target in new view": whether the document may open
    // another window now, and the opening, which gives the new window's
    // notation view (null when none opened). Unset, the choice is not offered.
    std::function<bool()> canOpenNewView;
    std::function<CEMFView*()> onOpenNewView;
    // Posts a command to the view's route (view, document, frame,
    // application), as a menu would; null: keys post nothing.
    std::function<void(int id)> onCommand;
    // Whether a command is enabled on the view's route (null: all are).
    std::function<bool(int id)> isCommandEnabled;
    // Shows a popup menu at a screen point and answers the command chosen
    // (0 none); null runs the menu.
    std::function<int(QMenu& menu, QPoint screen)> onPopup;
    // Pauses the bound MIDI document's playback before an edit changes the
    // notes it plays (null: nothing plays).
    std::function<void()> onEditPausesPlayback;
    // MIDI thru plays on (port, channel) of the part under the mouse.
    std::function<void(int port, int channel)> onMidiThruTarget;
    // What the program lends the tools of the view's clicks: the Tempo dialog
    // and the tempo notices, the "Repeats" question of the ending tools and
    // the drum-clef and tempo-controller notices. Without them those tools
    // do nothing or stay silent.
    IToolServices* pToolServices = nullptr;
    IRepeatsQuestion* pRepeatsQuestion = nullptr;
    // The guitar chord tool's dialogs; without them Insert and Change do
    // nothing.
    IChordDiagramDialogs* pChordDialogs = nullptr;
    void (*pfnDrumClefNotice)() = nullptr;
    void (*pfnTempoNotice)() = nullptr;
    // The splitter holding the view: with one row, add the image row of
    // that height above; with two, remove it (the Zoom Window takes its
    // place).
    std::function<void(int height)> onShowImageRow;
    std::function<void()> onRemoveImageRow;
    // Tells the score's MIDI binding that a playback message was handled.
    std::function<void(std::uint32_t message)> onPlaybackAck;
};
