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
// zoom) through its onStatusPane service, feeds the Zoom Window (CZoomWnd) as one of
// its sources and paints into it when asked.

#include "view/go_to.h"
#include "view/page_images.h"
#include "view/page_view.h"
#include "view/ui/emf_view_services.h"
#include "view/ui/view_tracker.h"
#include "store/score_tree.h"
#include "vovdoc/document_views.h"
#include "vovdoc/score_interaction.h"
#include "vovdoc/score_view.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <array>
#include <memory>
#include <string>
#include <vector>

class CEMFDoc;
class CTextTool;
class IViewDrags;
struct ToolViewExtras;
class CViewTextServices;
class CPageRenderer;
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
// Timer 2: a step of scrolling while a rectangle is dragged past the edge,
// at the shortest period the system's timers keep (a period of 0 would spin).
inline constexpr int kAutoScrollMs = 10;

// The mouse handlers' key-state flags.
inline constexpr int MK_LBUTTON = 0x1;
inline constexpr int MK_RBUTTON = 0x2;
inline constexpr int MK_SHIFT = 0x4;
inline constexpr int MK_CONTROL = 0x8;

// Edit > Edit Shape, which a double click in Edit Shape mode posts to leave it.
inline constexpr int ID_EDIT_SHAPE = 32957;
// The Text tool.
inline constexpr int kTextToolId = 16529;

// The Properties popup of a right click: menu 22502, its "System" submenu.
inline constexpr int IDR_PROPERTIES_POPUP = 22502;
inline constexpr int ID_SYSTEM_INSERT_ABOVE = 32827;
inline constexpr int ID_SYSTEM_INSERT_BELOW = 32830;
inline constexpr int ID_SYSTEM_REMOVE = 32833;

// The points of one pointer position (see CEMFView::ConvertPoint).
struct MousePoints {
    // Scaled document pixels: the client point plus the scroll position.
    SPoint view{0, 0};
    // The offset of the page under the point in a strip of pages (view
    // units); (0, 0) with true scrolling off.
    SPoint pageOffset{0, 0};
    // The view point made relative to that page.
    SPoint page{0, 0};
    // The page point in page units, clamped to the page.
    SPoint score{0, 0};
    // The point the editing routines take: score x, and the page y turned
    // into document units by cursor 0's staff row (not clamped).
    SPoint edit{0, 0};
    // The size of the page (page units).
    LSize pageSize;
};

// The status panes after the message pane.
inline constexpr int kPanePage = 1;
inline constexpr int kPanePosition = 2;
inline constexpr int kPaneSize = 3;
inline constexpr int kPaneZoom = 4;
// Texts.
inline constexpr int IDS_PAGE_PANE = 24695;
// The hint box of the image pane: 81 pixels square about the mouse.
inline constexpr int kHintBoxSide = 81;

// The playback messages of the score's MIDI document: wParam the byte offset
// of the played 'not~' or 'vrte' in its staff, lParam its packed position
// with a lyric's line + 1 in the top three bits.
inline constexpr std::uint32_t kMsgPlayNoteStart = 0x601;
inline constexpr std::uint32_t kMsgPlayNoteEnd = 0x602;
inline constexpr std::uint32_t kMsgPlayEventStart = 0x603;
inline constexpr std::uint32_t kMsgPlayEventEnd = 0x604;
inline constexpr std::uint32_t kMsgPlayFlush = 0x605;
inline constexpr std::uint32_t kMsgPlayLyric = 0x607;

// Update hints of the document.
inline constexpr int kHintInvalidateArea = 1;
inline constexpr int kHintRegister = 2;
inline constexpr int kHintTempoOnly = 3;

class CEMFView : public QAbstractScrollArea, public IScoreView, private ITrackerCanvas
{
public:
    // `modeFlags` is the application's run-time mode word (may be null);
    // `services` what the view reaches outside itself (none by default).
    CEMFView(CEMFDoc& document, std::uint32_t* modeFlags, CEMFViewServices services = {},
             QWidget* parent = nullptr);
    ~CEMFView() override;

    CPageView& PageView() { return *m_pPage; }
    CScoreRenderer& Staves() { return *m_pStaves; }

    // What the view reaches outside itself (emf_view_services.h). Its maker
    // gives them at construction; one that wires a view already made (a
    // test) changes them here.
    CEMFViewServices& Services() { return m_Services; }
    const CEMFViewServices& Services() const { return m_Services; }
    // The View > Hint Box option: the image pane shows a box about the
    // mouse position while the mouse moves over the score.
    bool m_bHintBoxOption = false;
    // The other pane of a host of two, null alone.
    CEMFView* m_pOtherPane = nullptr;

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
    // ---- Showing a place of the score (emf_view_show.cpp) ---------------------------
    // The option word the page drawing takes: 1 fills the system cursor 0
    // selects with the highlight colour, so that a dialog that walks the
    // systems shows where it stands; 0 draws plainly. Repainted when
    // `redraw`.
    void SetOptionAndRedraw(int option, bool redraw);
    int GetDisplayMode() const { return m_pPage->m_nOptionWord; }
    // Lays this view and, split, the other pane out again on cursor 0's
    // page and scrolls each so that (x, y), page units, is at its top-left
    // (on the page's band in true scrolling). A pane without a scroll bar to
    // move stays where the layout put it.
    void ShowDocPoint(int x, int y);
    // The position the Error Check remembers in the score: its stave shown
    // one staff height below the top, cursor 0 on its page. False, nothing
    // moved, when the score no longer holds that stave.
    bool ShowRememberedPosition();
    // The system cursor 0 selects, its current stave (or the system's top)
    // at the top of the view. False without a current system.
    bool ShowCurrentSystem();
    // The five buttons, in command order 32807..32811.
    QToolButton* Button(int id) const;
    // Go To (32876, and Ctrl with either page command): the dialog's choice
    // of score part, page or measure is shown, in a new window when the
    // dialog asks for one and the document may still open it.
    void OnGoTo();

    // ---- Status panes and activation --------------------------------------------
    void SetPagePane(int page, int count);
    void SetPositionPane(int x, int y);
    void SetSizePane(int width, int height);
    void SetZoomPane(int percent);
    void ClearPositionPane();
    // The view became the active one: panes 1, 3 and 4, then onActivate.
    void OnActivateView();

    // ---- Marks over the page --------------------------------------------------------
    // The image pane's hint box at (x, y, width, height), client pixels; an
    // empty one erases it. The old and the new boxes are repainted.
    void DrawHintBox(int x, int y, int width, int height);

    // ---- The text typed in place, from the commands (emf_view_commands.cpp) ------
    // The typed text changed by a cut, delete or paste: the text (or lyric)
    // laid out again and its area repainted.
    void OnTypedTextChanged();
    // Ends the typing of a text: its record keeps what was typed, the edit
    // is committed and its area repainted. Nothing while no text is typed.
    void EndTypedText();

    // ---- Mouse and keys (emf_view_mouse.cpp, emf_view_keys.cpp) -----------------
    // The handlers of the view's mouse messages: key-state flags (MK_*) and
    // the point in client pixels.
    void OnLButtonDown(int flags, QPoint client);
    void OnMouseMove(int flags, QPoint client);
    void OnLButtonUp(int flags, QPoint client);
    void OnLButtonDblClk(int flags, QPoint client);
    void OnRButtonDown(int flags, QPoint client);
    void OnRButtonUp(int flags, QPoint client);
    void OnRButtonDblClk(int flags, QPoint client);
    // Keys by virtual-key code with the modifiers held (Qt's); `repeat` for
    // an auto-repeated key. Each answers whether the key goes on to the
    // default processing.
    bool OnKeyDown(int key, int modifiers, bool repeat);
    bool OnKeyUp(int key, int modifiers);
    // A typed character (Windows-1252) for the text being edited.
    void OnChar(int character);
    // The Qt key of an event as its virtual-key code (the number pad's
    // digits and minus as their own keys); 0 for a key without one.
    static int VirtualKeyOf(int qtKey, int modifiers);

    // The view, page, score and edit points of a client point; at a press
    // the view point is kept as the press point too.
    MousePoints ConvertPoint(QPoint client, bool press);
    // In true scrolling, the offset of the strip's page under `point` (view
    // units) and the point made relative to it; the view's cursor goes to
    // that page. (0, 0), the point unchanged, with true scrolling off.
    SPoint GetPageOffsetAt(SPoint* point);
    // A page point in page units (the view's ratio undone), each coordinate
    // held to 0 .. size - 1.
    SPoint ClampToPage(SPoint page, int width, int height) const;
    // The span tools: hairpins, legato, trill, the line hairpins and ottavas.
    static bool IsSpanTool(int tool);
    // Clears the marks (unless Ctrl is held and the rectangle is narrower
    // or lower than 8 units) and marks what the rectangle (page units of
    // the view's cursor page) takes, over every page it spans in true
    // scrolling. `rect` comes back as the area to repaint, empty when
    // nothing changed. Whether the last page examined got marks.
    int SelectInRect(int cursor, LRect& rect, int mode);
    // Cursor 0 follows the staff under the score point; 1 when it moved,
    // with `rect` the area to repaint (empty: all of the view).
    int TrackActiveStaff(SPoint score, LRect& rect);
    // The current tool over the rectangle (page units); 1 when it changed
    // the score, which is then repainted in every view and set modified.
    int ApplyToolInRect(int flags, LRect rect, SPoint pageOffset);

    // The ledger lines shown under a note tool's pointer (view points): the
    // page paints them over the score; the old ones are repainted away.
    void ShowLedgerLines(std::vector<LRect> lines);

    // ---- Playback (emf_view_playback.cpp) ----------------------------------------
    // One playback message (kMsgPlay*), acknowledged through the
    // onPlaybackAck service once handled.
    void OnPlaybackMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
    // A note or event started or ended, or a syllable was sung: the score's
    // played notes take it, the view follows it and repaints its stem or
    // syllable (magenta while held). A note ending on another page than the
    // one shown drops that page's notes and repaints nothing.
    void ShowPlayedNote(int recordOffset, std::uint32_t packed, bool started);
    // The flush: every queued note is let go and repainted, the played notes
    // emptied, and cursor 0 left where the music stopped.
    void OnNoteQueue();
    // ---- IScoreView ----------------------------------------------------------------
    // A context for measuring at the window's resolution.
    std::unique_ptr<CDC> GetClientDC() override;
    bool IsMarkingKeyDown() const override { return m_bMarkKey; }

    // ---- Mouse state ------------------------------------------------------------
    SPoint m_ptDown{0, 0};
    SPoint m_ptMouse{0, 0};
    SPoint m_ptHandRef{0, 0};
    CTracker m_tracker;
    int m_nMouseAction = 0;
    // The view rectangle about the object whose shape drag just started.
    LRect m_rcDragArea;
    // Set while the marking key (M or the number pad's minus) is held.
    bool m_bMarkKey = false;
    // The press that started the gesture was the right button's: the tool
    // applied at its release works the other way (a note's stem turns).
    bool m_bRightPress = false;
    // The edit mode's cursor-state bits of the last move.
    std::uint32_t m_nLastCursorBits = 0;
    // The text tool the view's clicks use.
    CTextTool& TextTool() { return *m_pTextTool; }
    // The interaction under way in this view: its own while it edits the
    // score (the score answers it); a view that does not (the page-image
    // pane) shares the one of the view that does.
    CScoreInteraction& Interaction();
    const CScoreInteraction& Interaction() const;

    // ---- Timer 2: scrolling while a rectangle is dragged past the edge ----------
    // The mouse handlers start it with the mouse position (client pixels)
    // outside the client area; the tracker's moving corner follows the
    // point as the view scrolls towards it.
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    // Tab and Shift+Tab stay with the text being typed.
    bool focusNextPrevChild(bool next) override;

private:
    // The renderer shows the syllable being typed on its grey box.
    void showTypedLyric();
    // Playback: the origin of pos's page in the strip (scaled pixels; 0, 0
    // outside true scrolling), kept for the page of the last played note;
    // the boxes of a played stem (with its chord) and syllable, scaled page
    // units; their repaint at the page's origin; the scroll that keeps the
    // played note in sight.
    SPoint playedPageOrigin(ScorePos pos);
    LRect playedStemRect(int cursor, int chord, int stem);
    LRect playedSyllableRect(int cursor, int chord, int line);
    void repaintPlayed(LRect rect, SPoint origin);
    void followPlayed(bool movedOn, const LRect& stem, SPoint origin);
    LSize clientSize() const;
    void syncScrollBars();
    void onScrollAction(Qt::Orientation orientation, int action);
    void onScrollValue();
    void scrollByPixels(int dx, int dy);
    // The other pane of two scrolls to this one's position.
    void scrollOtherPane();
    void updateButtons();
    void makeButtons();
    void showStatus();
    void afterMove();
    void setPane(int pane, const QString& text);
    // Scaled pixels of a client point, and page units of them.
    SPoint pagePoint(QPoint client) const;
    void mouseOverPage(QPoint client, bool click);
    void repaintScaled(const LRect& rect);
    // Room about the edited text's rectangle when it is repainted.
    static constexpr int kTextRepaintMargin = 10;
    // ITrackerCanvas: the overlays of the tracker, in view points.
    void InvertOutline(const LRect& rect) override;
    void InvertDragFrame(const LRect& rect) override;
    // Mouse helpers (emf_view_mouse.cpp, emf_view_select.cpp).
    bool dragHeld() const;
    // Whether one of the view's drag records (m_pDrags) is under way.
    bool recordDragActive() const;
    bool systemHoldsMarks() const;
    LRect scaledPageRect(const LRect& rect) const;
    ToolViewExtras toolExtras();
    void pausePlaybackForEdit();
    void releaseRectangle(int flags, const MousePoints& points);
    void pointMidiThruAtActiveStaff();
    bool extendTextSelection();
    // Scrolls one axis towards a point outside the client: by the
    // overshoot, or nothing (true: that end is reached) at the end it
    // points past.
    static bool scrollTowards(int point, const ScrollAxis& axis, int& delta);
    bool controllersTakeMouse() const;
    bool pressDispatch(int flags, const MousePoints& points);
    // SelectInRect over the pages of a strip: `keep` the marks, `select`
    // what the rectangle takes.
    int selectInStrip(int cursor, LRect& rect, bool keep, bool select, int mode);
    bool beginShapeDrag(const MousePoints& points);
    void rubberBandMove(const MousePoints& points, QPoint client);
    bool autoScrollStep(QPoint client);
    void hover(const MousePoints& points);
    // The ledger lines of a note at the pointer, for cursor 0's staff row.
    void pointerLedgerLines(const MousePoints& points);
    // A rectangle of page units moved by the page offset and repainted in
    // every view of the document.
    void repaintAllViews(LRect rect, bool erase);
    // A rectangle of view points repainted here.
    void repaintView(const LRect& rect);
    void setModified();
    SPoint unscaledOffset(SPoint offset) const;
    bool textBeingEdited() const;
    void repaintTextEditor();
    bool textKeyDown(int key, int modifiers);
    void runSystemPopup(QPoint client);
    void scrollLines(Qt::Orientation orientation, int action);

    CEMFDoc& m_Document;
    CEMFViewServices m_Services;
    // The view's own interaction, attached to the score while this view
    // edits it; it outlives the tools and drags below that work on it.
    CScoreInteraction m_Interaction;
    std::unique_ptr<CScoreRenderer> m_pStaves;
    std::unique_ptr<CPageRenderer> m_pPages;
    std::unique_ptr<CPageView> m_pPage;
    std::unique_ptr<CPageImageFiles> m_pPageImages;
    std::array<QToolButton*, 5> m_apButtons{};
    QTimer* m_pAutoSaveTimer = nullptr;
    QTimer* m_pAutoScrollTimer = nullptr;
    QPoint m_ptAutoScroll;
    // The key-state flags of the last mouse message.
    int m_nKeyFlags = 0;
    std::unique_ptr<CViewTextServices> m_pTextServices;
    std::unique_ptr<CTextTool> m_pTextTool;
    // This view's drag records, from the press that begins a drag to its
    // release; they end with the view, before the score it shows goes.
    std::unique_ptr<IViewDrags> m_pDrags;
    bool m_bSyncing = false;
    bool m_bPainted = false;
};
