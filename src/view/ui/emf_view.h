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
// host of two panes for the upper one.

#include "view/page_view.h"
#include "vovdoc/document_views.h"

#include <QAbstractScrollArea>
#include <array>
#include <functional>
#include <memory>

class CEMFDoc;
class CPageRenderer;
class CScoreRenderer;
class QTimer;
class QToolButton;

// The view's commands.
inline constexpr int ID_PREVIOUS_PAGE = 32807;
inline constexpr int ID_NEXT_PAGE = 32808;
inline constexpr int ID_TRUE_SCROLL = 32809;
inline constexpr int ID_TRUE_SCROLL_VERTICAL = 32810;
inline constexpr int ID_TRUE_SCROLL_HORIZONTAL = 32811;
// Timer 1: the document's auto-save check, every 30 seconds.
inline constexpr int kAutoSaveCheckMs = 30000;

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
    // The document's auto-save check, called by timer 1.
    std::function<void()> m_onAutoSaveCheck;
    // Set by a host of two panes for the upper one, which shows the page
    // images and ignores hints 1 and 3.
    bool m_bImagePane = false;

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
    // The pixels the scroll units hide, added to a point after its
    // conversion to view coordinates.
    SPoint GetScrollOffsetExtra() const { return m_pPage->Scroll().OffsetExtra(); }
    // The five buttons, in command order 32807..32811.
    QToolButton* Button(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    LSize clientSize() const;
    void syncScrollBars();
    void onScrollAction(Qt::Orientation orientation, int action);
    void onScrollValue();
    void scrollByPixels(int dx, int dy);
    void updateButtons();
    void makeButtons();

    CEMFDoc& m_Document;
    std::unique_ptr<CScoreRenderer> m_pStaves;
    std::unique_ptr<CPageRenderer> m_pPages;
    std::unique_ptr<CPageView> m_pPage;
    std::array<QToolButton*, 5> m_apButtons{};
    QTimer* m_pAutoSaveTimer = nullptr;
    bool m_bSyncing = false;
    bool m_bPainted = false;
};
