#pragma once
// CScoreView: the score template's view, the document framework's side of
// the score view window CEMFView, held by the splitter that fills it, which
// handles its zoom and Zoom Window commands and writes the status panes. It
// makes the window with every service the program gives a score view
// (CEMFViewServices, listed in service_slots.h). Its first paint writes
// the first-paint line (ReportFirstPaint) that start-up timing and the
// program's tests wait for. The window goes when the document closes, since
// it draws the document's score.

#include "app/view.h"
#include "vovdoc/selection_change.h"

#include <QPointer>
#include <cstdint>
#include <memory>

class CAppToolServices;
class CEMFSplitter;
class CEMFView;
class CPreviewLayout;
class CRepeatsDialogQuestion;
class CScoreDocument;
class CTextEditor;
class QImage;
class CViewCommandQueue;
class CViewMessageTarget;
struct CEMFViewServices;

class CScoreView : public CView
{
public:
    // `modeFlags` is the application's run-time mode word.
    CScoreView(CScoreDocument& document, std::uint32_t* modeFlags);
    ~CScoreView() override;

    void DetachDocument() override;
    // Status panes and the playback window follow the active view.
    void OnActivateView() override;
    // A window opening on a score whose page names a scan shows the scan in
    // a row above the notation.
    void OnInitialUpdate() override;
    // A score window (CEMFFrame).
    CChildFrame* CreateFrame() override;
    // The notation view; null once the document has closed.
    CEMFView* Window() const { return m_pWindow; }
    // The rows of the window; null once the document has closed.
    CEMFSplitter* Splitter() const { return m_pSplitter.get(); }
    // 1 or 2: the window shows the score through the score cursor of its
    // number; 0 when the document had no number free.
    int GetWindowNumber() const { return m_nWindowNumber; }

private:
    // What the notation view reaches outside it, as the program gives it:
    // the main frame's status panes and command route, the score's MIDI
    // binding and MIDI thru, the tools' dialogs and notices, Go To's new
    // window and the first-paint line. The splitter adds its image row.
    CEMFViewServices notationServices(CScoreDocument& document);
    // Previous and Next Page (32807, 32808), Go To (32876), zoom (270..281) and the Zoom Window (282..288).
    void registerCommands();
    CScoreDocument* scoreDocument() const;
    // The main window's active window is this one.
    bool isActiveWindow() const;

    // ---- The view's options (score_view_options.cpp) ----------------------------------
    void registerOptionCommands();
    void runOptionCommand(int id);
    // Options > Define Colors > Background: 32931 image pane, 32932 score pane.
    void chooseColour(int id);
    // Define Voice Colors (216) and Define Hidden Symbols Color (20781).
    void chooseVoiceColours(int templateId);
    void chooseChordFont();

    // ---- Playback and the graphical controllers (score_view_playback.cpp) ------------
    void registerPlaybackCommands();
    void playPause(bool fromStart);
    // A notification of the score's playback, shown by the notation view: a
    // note's start in a window of two rows gives the image row to the score;
    // after the flush, when playback stopped or paused, a window that gave
    // its image row to the score brings it back.
    void onPlaybackMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
    void rewind();
    void setPlayRange();
    void setControllerDisplay(int display);
    void chooseControllerContent(int content);
    void applyControllerSettings();

    // ---- The clipboard (score_view_clipboard.cpp) -----------------------------------
    void registerClipboardCommands();
    // The in-place text editor while a text is typed, else null.
    CTextEditor* openTextEditor() const;
    void afterSelectionChange(SelectionChange result);
    // The tracker's part of the page as a black-and-white picture.
    QImage trackerPicture() const;
    void copy();
    void cutOrDelete(bool cut);
    void paste(bool replace);

    // ---- Voice Color (score_view_voices.cpp) -----------------------------------------
    void registerVoiceCommands();
    void voiceColour();
    // Items 300..304: the score's current voice (5 all).
    void chooseVoiceItem(int id);
    // The Orvanta toolbar's voice buttons show the score's current voice and
    // whether it is coloured.
    void updateVoiceButtons();

    // ---- Image Information and Associate Image Files (score_view_images.cpp) ---------
    void registerImageCommands();
    void showImageInformation();
    // View > Associate Image Files...: the pages given new images keep them.
    void associateImageFiles();
    // The score's MIDI binding takes the notation view as the window of
    // its notifications (null: none).
    void setNotifyWindow(CViewMessageTarget* target);

    // What the notation view's tools ask of the program, and the ending
    // tools' "Repeats" question over this window; they outlive the view,
    // which holds them.
    std::unique_ptr<CAppToolServices> m_pToolServices;
    std::unique_ptr<CRepeatsDialogQuestion> m_pRepeatsQuestion;
    std::unique_ptr<CEMFSplitter> m_pSplitter;
    CEMFView* m_pWindow = nullptr;
    int m_nWindowNumber = 0;
    std::unique_ptr<CViewMessageTarget> m_pNotifyTarget;
    // The commands the notation view posts; owned by the view.
    QPointer<CViewCommandQueue> m_pCommands;
    // Print Preview's record, kept until Main View.
    std::unique_ptr<CPreviewLayout> m_pPreview;
    // How the score pane plays: 0 not yet, 1 as the window's one row, 2 in
    // the place of the image row, which comes back when playback ends.
    int m_nPlayPaneMode = 0;
    // The play range of Set Play Range in measures from 1; 0, 0 plays all.
    int m_nPlayFrom = 0;
    int m_nPlayTo = 0;
};
