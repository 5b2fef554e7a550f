#pragma once
// CMainFrame: the program's main window. It holds the document windows in
// its document area, the seven bars (six toolbars and the Mini Console), the
// status bar and the palette bars; it keeps one arrangement of the bars per
// kind of active document and switches between them; it takes the timer
// library's playback messages for the current MIDI document; and it is where
// a command starts its route.

#include "app/cmd_target.h"
#include "app/doc_template.h"
#include "app/timer_messages.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CCommandBars;
class CDocument;
class CView;
class QLabel;
class QMdiArea;
class QToolBar;
namespace platform
{
class IMessageTarget;
}

// The bar arrangements: one per kind of active document.
inline constexpr int kLayoutNone = 0;
inline constexpr int kLayoutScore = 1;
inline constexpr int kLayoutMidi = 2;
inline constexpr int kLayoutImage = 3;
inline constexpr int kLayoutPreview = 4;
inline constexpr int kLayoutCount = 5;

// Ids of the bars.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_TEXT_CONTROLLERS = 131;
inline constexpr int IDR_IMAGE_TOOLBAR = 133;
inline constexpr int IDR_ORVANTA_TOOLBAR = 134;
inline constexpr int IDR_PRINT_PREVIEW = 901;
inline constexpr int IDR_MINI_CONSOLE = 1170;
inline constexpr int IDR_NAVIGATOR = 16395;

// The profile name the freshly built arrangement of the bars is kept under.
inline constexpr int IDS_DEFAULT_TOOLBAR_PROFILE = 184;
// The profile names of the five arrangements (1010 + 2n) and the settings
// of their valid flags (1011 + 2n).
inline constexpr int IDS_LAYOUT_PROFILE_FIRST = 1010;

// The setting of the frame's rectangle.
inline constexpr int IDS_SETTING_WINDOWRECT = 4;
// The frame stands this far in from the left of the work area, leaving room
// for the desktop's own bar.
inline constexpr int kFrameLeftInset = 58;

// Removes doubled separators, and those at either end, from a toolbar's
// visible buttons.
void TrimToolbarSeparators(QToolBar& bar);

class CMainFrame : public QMainWindow, public CCmdTarget, public IChildFrameHost
{
public:
    // `application` is the last stop of every command's route; `activeKind`
    // maps a view to its document kind (doc_kinds.h).
    CMainFrame(CCmdTarget& application, std::function<int(const CView*)> activeKind);
    ~CMainFrame() override;

    // The frame's creation: placement in the work area, the bars, the
    // status bar, the five stored arrangements, the palettes. False when a
    // bar cannot be made.
    bool Create();

    // --- Bar arrangements ------------------------------------------------
    // Switches the bars to `layout`. Nothing when it is current, or when
    // leaving the print preview (4) into its score (1) without `force`.
    void SetBarLayout(int layout, bool force);
    // A view of `kind` became active: the layout of its kind (1, 2 or 4 give
    // 1, 2, 3); 0 changes nothing.
    void ActivateDocType(int kind);
    int GetCurrentLayout() const { return m_nCurrentLayout; }
    // The bar with that id (IDR_...), or null.
    QToolBar* GetControlBar(int id) const;
    // The status bar's panes after the message pane, in order: page,
    // coordinates, size, zoom.
    QLabel* GetStatusPane(int index) const;

    // --- Documents -----------------------------------------------------------
    QMdiArea* GetDocumentArea() const { return m_pDocumentArea; }
    CChildFrame* GetActiveChild() const;
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    // Whether any document of `templates` still has a view.
    void SetTemplates(std::vector<CDocTemplate*> templates) { m_aTemplates = std::move(templates); }

    // IChildFrameHost
    CChildFrame* AddChildFrame(CView* view) override;
    void RemoveChildFrame(CChildFrame* frame) override;
    void OnDocumentClosed() override;

    // --- Commands ---------------------------------------------------------
    // The route of a command: view, document, its frame, this frame, the
    // application.
    std::vector<CCmdTarget*> CommandRoute() const;
    bool ExecuteCommand(int id);
    CCmdUI QueryCommand(int id) const;
    // Updates the menus' and toolbars' states soon (once, however often
    // asked before).
    void RequestCommandUpdate();
    CCommandBars& GetCommandBars() const { return *m_pBars; }

    // --- Timer library ---------------------------------------------------
    // Where the timer library posts its messages: they are queued to this
    // frame and handed to the current MIDI document (timer_messages.h).
    platform::IMessageTarget& TimerMessageTarget() const { return *m_pTimerTarget; }
    // The result of the last timer message handled (1, or 0 for one that
    // arrived while another was being handled).
    int LastTimerResult() const { return m_nLastTimerResult; }

    // Brings the frame to the front, restored when it was minimised.
    void BringToFront();
    // Files dropped on the frame are opened through `open`, one by one.
    void SetFileDropHandler(std::function<void(const std::string&)> open)
    {
        m_fnOpenDropped = std::move(open);
    }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct LayoutRecord {
        bool bValid = false;
        QByteArray state;
    };

    bool createBars();
    void createStatusBar();
    void registerCommands();
    void toggleBar(int id);
    // The size the document windows are placed in, and Window > Cascade.
    QSize documentAreaSize() const;
    void cascadeWindows();
    // Layouts (main_frame_layouts.cpp).
    void loadLayouts();
    void saveLayouts();
    void recordLayout();
    void applyLayout(int layout);
    void applyDefaultLayout(int layout);
    void onLastViewClosed();
    void resetPalettes();
    void resetToolsAndPalettes();
    void updateStatusPanes();
    // The program's name and, in brackets, the active document window's.
    void updateTitle();

    CCmdTarget& m_Application;
    std::function<int(const CView*)> m_fnViewKind;
    std::unique_ptr<CCommandBars> m_pBars;
    std::unique_ptr<platform::IMessageTarget> m_pTimerTarget;
    QMdiArea* m_pDocumentArea = nullptr;
    // The frame of a view that is never shown (a MIDI document's), active
    // until a shown window is activated.
    QPointer<CChildFrame> m_pHiddenActive;
    std::map<int, QToolBar*> m_aBars;
    std::array<QLabel*, 4> m_apPanes{};
    std::array<LayoutRecord, kLayoutCount> m_aLayouts;
    int m_nCurrentLayout = -1;
    std::vector<CDocTemplate*> m_aTemplates;
    CTimerMessageRouter m_TimerRouter;
    int m_nLastTimerResult = 1;
    bool m_bUpdatePending = false;
    std::function<void(const std::string&)> m_fnOpenDropped;
};
