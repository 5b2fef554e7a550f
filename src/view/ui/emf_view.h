#pragma once
// CEMFView: the score view's window, a scroll area over the page that a
// CPageView lays out and paints. Its scroll bars count the scroll units of
// the view's scroll model; steps and wheel turns scroll by exact pixels,
// dragging a thumb by units. Beside the vertical scroll bar sit the page
// buttons (Previous Page, Next Page), the true-scrolling switch and, while
// true scrolling is on, its Vertical and Horizontal buttons in place of the
// page buttons.
//
// The document drives it with update hints (OnUpdate): 0 lays it out
// again, 1 repaints an area (the next paint goes through the memory
// surface), 3 repaints the tempo mark only; hint 2, the registration of the
// panes, belongs to the frame that holds them.
//
// The view works alone or as either pane of two: IsImagePane is set by the
// host of two panes for the upper one, which shows the scanned pages.
//
// It writes the main frame's status panes 1 to 4 (page, position, size,
// zoom) through m_onStatusPane, feeds the Zoom Window (CZoomWnd) as one of
// its sources and paints into it when asked.

#include "view/go_to.h"
#include "view/page_images.h"
#include "view/page_view.h"
#include "vovdoc/document_views.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>
#include <string>

class CEMFDoc;
class CPageRenderer;
class CNotationDrawing;
class CScoreRenderer;
class QTimer;
class QToolButton;
class QString;

// The view's commands.
inline constexpr int ID_PREVIOUS_PAGE = 32807;
inline constexpr int ID_NEXT_PAGE = 32808;
inline constexpr int ID_TRUE_SCROLL = 32809;
inline constexpr int ID_TRUE_SCROLL_VERTICAL = 32810;
inline constexpr int ID_TRUE_SCROLL_HORIZONTAL = 32811;
inline constexpr int ID_GO_TO = 32876;
// Timer 1: the document's auto-save check, every 30 seconds.
inline constexpr int kAutoSaveCheckMs = 30000;
// Timer 2: a step of scrolling while a rectangle is dragged past the edge.
inline constexpr int kAutoScrollMs = 50;

// The status panes after the message pane.
inline constexpr int kPanePage = 1;
inline constexpr int kPanePosition = 2;
inline constexpr int kPaneSize = 3;
inline constexpr int kPaneZoom = 4;
// Texts.
inline constexpr int IDS_PAGE_PANE = 24695;
// The hint box of the image pane: 81 pixels square about the mouse.
inline constexpr int kHintBoxSide = 81;

// Update hints of the document.
inline constexpr int kHintInvalidateArea = 1;
inline constexpr int kHintRegister = 2;
inline constexpr int kHintTempoOnly = 3;

class CEMFView : public QAbstractScrollArea
{
public:
    // `modeFlags` is the application's run-time mode word (may be null).
    CEMFView(CEMFDoc& document, std::uint32_t* modeFlags, QWidget* parent = nullptr);
    ~CEMFView() override;

    CPageView& PageView() { return *m_pPage; }
    CScoreRenderer& Staves() { return *m_pStaves; }

    // Called once, at the first paint (start-up timing and tests wait for it).
    std::function<void()> m_onFirstPaint;
    // Writes the text of a status pane (kPanePage..kPaneZoom) at once.
    std::function<void(int pane, const QString& text)> m_onStatusPane;
    // Activation's part outside the view: the score's MIDI binding takes
    // this view as the window of its playback notifications.
    std::function<void(CEMFView&)> m_onActivate;
    // The Go To dialog; null opens CGoToDlg.
    IGoToDialog* m_pGoToDialog = nullptr;
    // The View > Hint Box option: the image pane shows a box about the
    // mouse position while the mouse moves over the score.
    bool m_bHintBoxOption = false;
    // The other pane of a host of two, null alone.
    CEMFView* m_pOtherPane = nullptr;
    // The splitter holding the view: with one row, add the image row of
    // that height above; with two, remove it (the Zoom Window takes its
    // place).
    std::function<void(int height)> m_onShowImageRow;
    std::function<void()> m_onRemoveImageRow;

    // Makes this view the upper pane of two, which shows the page images
    // and ignores hints 1 and 3; the images are found beside `scoreFolder`
    // when not at their stored paths.
    void SetImagePane(bool imagePane, const std::string& scoreFolder = {});
    bool IsImagePane() const { return m_pPage->m_bImagePane; }

    // ---- What the document and the menus call ------------------------------------
    void OnUpdate(int hint, const ViewHintRecord* record = nullptr);
    // Zoom by index (clamped); about `point` (client pixels) when given, else
    // to the top-left corner.
    void SetZoom(int index, const QPoint* point = nullptr);
    // Commands 270..281.
    void OnZoomCommand(int id);
    void OnNextPage();
    void OnPreviousPage();
    void OnTrueScrollToggle();
    void OnTrueScrollVertical();
    void OnTrueScrollHorizontal();
    // The page position (page units) at the client's top-left, and the
    // scroll that brings one there: the document keeps its views in place
    // across a structural change with them.
    SPoint GetPagePosition() const;
    void ScrollToPagePosition(SPoint position);
    // The pixels the scroll units hide, added to a point after its
    // conversion to view coordinates.
    SPoint GetScrollOffsetExtra() const { return m_pPage->Scroll().OffsetExtra(); }
    // The five buttons, in command order 32807..32811.
    QToolButton* Button(int id) const;
    // Go To (32876, and Ctrl with either page command): the dialog's choice
    // of score part or page is shown.
    void OnGoTo();

    // ---- Status panes and activation --------------------------------------------
    void SetPagePane(int page, int count);
    void SetPositionPane(int x, int y);
    void SetSizePane(int width, int height);
    void SetZoomPane(int percent);
    void ClearPositionPane();
    // The view became the active one: panes 1, 3 and 4, then m_onActivate.
    void OnActivateView();

    // ---- Marks over the page --------------------------------------------------------
    // The image pane's hint box at (x, y, width, height), client pixels; an
    // empty one erases it. The old and the new boxes are repainted.
    void DrawHintBox(int x, int y, int width, int height);
    // The selection tracker (client pixels) and whether it shows.
    void SetTracker(const LRect& rect, bool shown);
    // A rubber band drawn once by the next paint.
    void SetRubberBand(const LRect& rect);

    // ---- Timer 2: scrolling while a rectangle is dragged past the edge ----------
    // The mouse handlers start it with the mouse position (client pixels)
    // outside the client area; the tracker rectangle, anchored where the
    // drag began, follows the point as the view scrolls towards it.
    void StartAutoScroll(QPoint client);
    // One tick: the view scrolls by the overshoot on each axis until it
    // reaches that end; then the timer stops and m_bAutoScrollDone is set.
    void OnAutoScrollTimer();
    bool m_bAutoScrollDone = true;
    bool AutoScrolling() const;

    // ---- The Zoom Window ------------------------------------------------------------
    // Whether this view paints the Zoom Window: 0 without a device context
    // or a visible window; showing the image, 1 when it holds pixels;
    // showing the score, 1 outside true scrolling with the controllers
    // hidden.
    int OnZoomQuery(bool hasDc) const;
    // Paints the Zoom Window's `client` area on `dc`: the score at the
    // view's zoom times the magnification about the followed point, or the
    // page image; `prepared` false prepares the image again. False when
    // nothing was painted.
    bool OnZoomPaint(CDC& dc, LSize client, bool prepared);
    // Commands 282..288.
    void OnZoomWindowCommand(int id);
    // The menu states of 282..288: enabled while the window exists, and
    // the check mark.
    bool ZoomCommandEnabled() const;
    bool ZoomCommandChecked(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    LSize clientSize() const;
    void syncScrollBars();
    void onScrollAction(Qt::Orientation orientation, int action);
    void onScrollValue();
    void scrollByPixels(int dx, int dy);
    void updateButtons();
    void makeButtons();
    void showStatus();
    void afterMove();
    void setPane(int pane, const QString& text);
    // Scaled pixels of a client point, and page units of them.
    SPoint pagePoint(QPoint client) const;
    void mouseOverPage(QPoint client, bool click);
    void repaintScaled(const LRect& rect);

    CEMFDoc& m_Document;
    std::unique_ptr<CScoreRenderer> m_pStaves;
    // The chords, beams, ties and slurs of the rows m_pStaves draws.
    std::unique_ptr<CNotationDrawing> m_pNotation;
    std::unique_ptr<CPageRenderer> m_pPages;
    std::unique_ptr<CPageView> m_pPage;
    std::unique_ptr<CPageImageFiles> m_pPageImages;
    std::array<QToolButton*, 5> m_apButtons{};
    QTimer* m_pAutoSaveTimer = nullptr;
    QTimer* m_pAutoScrollTimer = nullptr;
    QPoint m_ptAutoScroll;
    bool m_bSyncing = false;
    bool m_bPainted = false;
};
