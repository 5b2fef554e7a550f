/*
 * Shows a score's page or its scanned image in a scroll area, and turns commands, scrolling,
 * pointer events and document updates into changes of a CPageView. That object holds page, zoom
 * and scroll position; the Qt scroll bars mirror it, with m_bSyncing keeping mirrored values from
 * coming back as scrolling by the user. Page, zoom and mode commands change the page view first
 * and then call afterMove, which brings bars, buttons and status panes up to date and repaints.
 * Two views may be paired through m_pOtherPane, and scrolling, zoom and page turns are carried
 * over to the partner.
 */
#include "view/ui/emf_view.h"


#include "platform/painter_dc.h"
#include "platform/string_table.h"
#include "store/score_access.h"
#include "view/measure_target.h"
#include "view/page_renderer.h"
#include "view/score_renderer.h"
#include "notation_tools/text_tool.h"
#include "editing/editor_state.h"
#include "view/ui/go_to_dlg.h"
#include "view/ui/view_edit_seams.h"
#include "view/ui/view_text_services.h"
#include "view/ui/zoom_wnd.h"
#include "view/zoom_table.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace
{

// The new-document modes during which nothing is laid out.
constexpr std::uint32_t kModeNewDocument = 0x1 | 0x2 | 0x10 | 0x20 | 0x2000 | 0x8000;
// A wheel notch (120 eighths of a degree) scrolls three lines.
constexpr int kWheelNotch = 120;
constexpr int kLinesPerNotch = 3;

// A row of kButtons is also the button's index in m_apButtons: Button subtracts ID_PREVIOUS_PAGE
// from an id, and updateButtons names the rows by number. The rows must therefore follow the ids,
// and the ids must be consecutive.
struct ButtonSpec {
    int id;
    const char* text;
    const char* tip;
};
// Previous and Next Page share their places with Vertical and Horizontal.
constexpr std::array<ButtonSpec, 5> kButtons = {{
    {ID_PREVIOUS_PAGE, "\u25B2", "Previous Page"},
    {ID_NEXT_PAGE, "\u25BC", "Next Page"},
    {ID_TRUE_SCROLL, "\u2195", "True scrolling"},
    {ID_TRUE_SCROLL_VERTICAL, "V", "Vertical"},
    {ID_TRUE_SCROLL_HORIZONTAL, "H", "Horizontal"},
}};

} // namespace

// The document must already have its score, which is dereferenced at once. The page renderer takes
// the staff renderer and the page view takes both, so the class must declare these members in that
// order for them to be built in it.
CEMFView::CEMFView(CEMFDoc& document, std::uint32_t* modeFlags, CEMFViewServices services,
                   QWidget* parent)
    : QAbstractScrollArea(parent), m_Document(document), m_Services(std::move(services)),
      m_pStaves(std::make_unique<CScoreRenderer>(*document.GetScore())),
      m_pPages(std::make_unique<CPageRenderer>(*document.GetScore(), *m_pStaves)),
      m_pPage(std::make_unique<CPageView>(*document.GetScore(), *m_pPages, *m_pStaves)),
    m_pPageImages(std::make_unique<CPageImageFiles>(*document.GetScore(), std::string{}))
{
    // The first view of a score edits it; one made as a page-image pane
    // gives its interaction up (SetImagePane).
    document.GetScore()->AttachInteraction(m_Interaction);
    // The services receive a function rather than a reference, because the interaction that
    // answers for this view can change during its life (see Interaction).
    m_pTextServices = std::make_unique<CViewTextServices>(
        *document.GetScore(), [this]() -> CScoreInteraction& { return Interaction(); },
        [] { TheEditorState().RefreshToolCursor(0); });
    m_pTextTool = std::make_unique<CTextTool>(*document.GetScore(), m_Interaction, *m_pTextServices);
    m_pDrags = ViewEditSeams().MakeViewDrags();
    // The flags stay the caller's and must outlive their use here; the pointer may be null, which
    // OnUpdate allows for.
    m_pPage->m_pModeFlags = modeFlags;
    m_pPage->m_pPageImages = m_pPageImages.get();
    viewport()->setMouseTracking(true);
    // The paint leaves what it does not repaint as it was (the tempo mark
    // alone after a tempo change).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(120, 120);
    for (const auto orientation : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
        // Qt sends actionTriggered before the bar takes its new value, so onScrollAction can still
        // put the model's position in its place. Dragged thumbs and values set by code arrive
        // through valueChanged.
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, orientation](int action) { onScrollAction(orientation, action); });
        connect(bar, &QScrollBar::valueChanged, this, [this] { onScrollValue(); });
    }
    makeButtons();
    m_pAutoSaveTimer = new QTimer(this);
    m_pAutoSaveTimer->setInterval(kAutoSaveCheckMs);
    connect(m_pAutoSaveTimer, &QTimer::timeout, this, [this] { m_Document.CheckAutoSave(); });
    m_pAutoSaveTimer->start();
    m_pAutoScrollTimer = new QTimer(this);
    // Only the interval is set here; unlike the auto-save timer, this one is not started with the
    // view.
    m_pAutoScrollTimer->setInterval(kAutoScrollMs);
    connect(m_pAutoScrollTimer, &QTimer::timeout, this, [this] { OnAutoScrollTimer(); });
}

// A drag under way ends first, on the score the view still shows, then the
// gestures of the view's interaction (a text typed in place, an Edit Shape
// hold), so that the score keeps no pointer to it. The Zoom Window forgets
// the view; with no view left it shows nothing.
CEMFView::~CEMFView()
{
    // Destroyed by hand ahead of the other members, because a drag that ends still needs the score
    // and the interaction attached to it.
    m_pDrags.reset();
    if (CScore* score = m_Document.GetScore())
        score->DetachInteraction(m_Interaction);
    CZoomWnd* zoom = CZoomWnd::Get();
    if (zoom == nullptr || zoom->RemoveSource(this) != 0)
        return;
    zoom->SetSource({}, 0);
    zoom->Update(nullptr, false, true);
}

CScoreInteraction& CEMFView::Interaction()
{
    // The choice is made in the const overload alone, so both return the same interaction.
    return const_cast<CScoreInteraction&>(std::as_const(*this).Interaction());
}

const CScoreInteraction& CEMFView::Interaction() const
{
    const CScore* score = m_Document.GetScore();
    // A view whose interaction the score does not answer to works with the one the score uses, so
    // two views of one score share their editing state.
    if (score == nullptr || score->Answers(m_Interaction))
        return m_Interaction;
    return score->Interaction();
}

// Turning the image pane on gives up the interaction at once. Turning it off does not attach it
// again here; OnUpdate tries that on a later update.
void CEMFView::SetImagePane(bool imagePane, const std::string& scoreFolder)
{
    if (CScore* score = m_Document.GetScore(); score != nullptr && imagePane)
        score->DetachInteraction(m_Interaction);
    m_pPageImages = std::make_unique<CPageImageFiles>(*m_Document.GetScore(), scoreFolder);
    // The page view holds a bare pointer to the image files, and the assignment above has just
    // destroyed the old ones, so this must come before the layout.
    m_pPage->m_pPageImages = m_pPageImages.get();
    m_pPage->m_bImagePane = imagePane;
    m_pPage->m_Images.Reset();
    m_pPage->Layout(clientSize());
    syncScrollBars();
    viewport()->update();
}

void CEMFView::makeButtons()
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (std::size_t n = 0; n < kButtons.size(); ++n) {
        auto* button = new QToolButton(holder);
        button->setText(QString::fromUtf8(kButtons[n].text));
        button->setToolTip(QString::fromLatin1(kButtons[n].tip));
        button->setFixedSize(side, side);
        // This relies on the three true-scrolling ids lying above those of the two page buttons.
        button->setCheckable(kButtons[n].id >= ID_TRUE_SCROLL);
        button->setFocusPolicy(Qt::NoFocus);
        column->addWidget(button);
        m_apButtons[n] = button;
        const int id = kButtons[n].id;
        connect(button, &QToolButton::clicked, this, [this, id] {
            switch (id) {
            case ID_PREVIOUS_PAGE: OnPreviousPage(); break;
            case ID_NEXT_PAGE: OnNextPage(); break;
            case ID_TRUE_SCROLL: OnTrueScrollToggle(); break;
            case ID_TRUE_SCROLL_VERTICAL: OnTrueScrollVertical(); break;
            default: OnTrueScrollHorizontal(); break;
            }
        });
    }
    // Vertical takes the place of Previous Page and Horizontal that of Next
    // Page; the switch stays last.
    column->insertWidget(0, m_apButtons[3]);
    // Inserting a widget the layout already holds moves it. The column goes from Previous, Next,
    // switch, V, H to V, Previous, Next, switch, H and then to V, Previous, H, Next, switch.
    // updateButtons hides one of the two pairs, so three places are enough.
    column->insertWidget(2, m_apButtons[4]);
    // Three places of the scroll bar's width, under the scroll bar.
    holder->setFixedSize(side, 3 * side);
    addScrollBarWidget(holder, Qt::AlignBottom);
    updateButtons();
}

QToolButton* CEMFView::Button(int id) const
{
    const int index = id - ID_PREVIOUS_PAGE;
    if (index < 0 || index >= static_cast<int>(m_apButtons.size()))
        return nullptr;
    return m_apButtons[static_cast<std::size_t>(index)];
}

void CEMFView::updateButtons()
{
    const int mode = m_pPage->m_nTrueScroll;
    m_apButtons[0]->setVisible(mode == kTrueScrollOff);
    m_apButtons[1]->setVisible(mode == kTrueScrollOff);
    m_apButtons[3]->setVisible(mode != kTrueScrollOff);
    m_apButtons[4]->setVisible(mode != kTrueScrollOff);
    m_apButtons[2]->setChecked(mode != kTrueScrollOff);
    m_apButtons[3]->setChecked(mode == kTrueScrollVertical);
    m_apButtons[4]->setChecked(mode == kTrueScrollHorizontal);
    m_apButtons[0]->setEnabled(!m_pPage->IsFirstPage());
    m_apButtons[1]->setEnabled(!m_pPage->IsLastPage());
}

LSize CEMFView::clientSize() const
{
    return {viewport()->width(), viewport()->height()};
}

void CEMFView::syncScrollBars()
{
    // Setting range and value makes the bars emit valueChanged; without the flag onScrollValue
    // would take that for scrolling by the user. The earlier flag is put back rather than cleared,
    // so a nested call does not end the outer one's protection.
    const bool syncing = std::exchange(m_bSyncing, true);
    const CScrollModel& model = m_pPage->Scroll();
    // The bars count in the model's units, not pixels, so a line step is divided by the unit: a
    // line of 20 with a unit of 8 gives 2, and a line of 5 gives 0, which is raised to 1 so that
    // the arrows still act.
    const auto apply = [](QScrollBar* bar, const ScrollAxis& axis) {
        bar->setRange(0, axis.Limit());
        bar->setPageStep(std::max(axis.m_nClient, 1));
        bar->setSingleStep(std::max(axis.m_nLine / axis.m_nUnit, 1));
        bar->setValue(axis.m_nPos);
    };
    apply(horizontalScrollBar(), model.X());
    apply(verticalScrollBar(), model.Y());
    m_bSyncing = syncing;
}

// Line and page steps move by exact pixels; the position the bar took is
// replaced by the model's.
void CEMFView::onScrollAction(Qt::Orientation orientation, int action)
{
    const ScrollAxis& axis =
        orientation == Qt::Horizontal ? m_pPage->Scroll().X() : m_pPage->Scroll().Y();
    int delta = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: delta = axis.m_nLine; break;
    case QAbstractSlider::SliderSingleStepSub: delta = -axis.m_nLine; break;
    case QAbstractSlider::SliderPageStepAdd: delta = axis.m_nPage; break;
    case QAbstractSlider::SliderPageStepSub: delta = -axis.m_nPage; break;
    // A dragged thumb and jumps to either end are left to valueChanged and onScrollValue.
    default: return;
    }
    if (orientation == Qt::Horizontal)
        scrollByPixels(delta, 0);
    else
        scrollByPixels(0, delta);
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // Needed even when nothing moved: scrollByPixels then returns without syncing the bars, and
    // the bar would keep the step it had taken for itself.
    bar->setSliderPosition(axis.m_nPos);
}

// A thumb dragged or a value set from outside: whole units.
void CEMFView::onScrollValue()
{
    if (m_bSyncing)
        return;
    const CScrollModel& model = m_pPage->Scroll();
    // The bar's value less the model's position is the distance still to go, in units; the true
    // passed to ScrollBy marks it as such, where scrollByPixels passes false.
    const int dx = horizontalScrollBar()->value() - model.X().m_nPos;
    const int dy = verticalScrollBar()->value() - model.Y().m_nPos;
    SPoint moved{};
    if (!m_pPage->Scroll().ScrollBy(dx, dy, true, &moved))
        return;
    // The contents move against the scroll position: 30 pixels to the right shift the picture 30
    // to the left, and Qt repaints only the strip laid bare.
    viewport()->scroll(-moved.x, -moved.y);
    syncScrollBars();
    scrollOtherPane();
}

void CEMFView::scrollByPixels(int dx, int dy)
{
    SPoint moved{};
    if (!m_pPage->Scroll().ScrollBy(dx, dy, false, &moved))
        return;
    viewport()->scroll(-moved.x, -moved.y);
    syncScrollBars();
    scrollOtherPane();
}

// The scan above the notation shows the same part of the page as the
// notation, whichever pane the user scrolls.
void CEMFView::scrollOtherPane()
{
    if (m_pOtherPane == nullptr)
        return;
    // The partner's model is moved directly. Its scrollByPixels would call scrollOtherPane in turn
    // and come back to this view.
    CPageView& other = *m_pOtherPane->m_pPage;
    const SPoint to = m_pPage->Scroll().PixelPos();
    const SPoint from = other.Scroll().PixelPos();
    SPoint moved{};
    if (!other.Scroll().ScrollBy(to.x - from.x, to.y - from.y, false, &moved))
        return;
    m_pOtherPane->viewport()->scroll(-moved.x, -moved.y);
    m_pOtherPane->syncScrollBars();
    // The hint box stands for the pointer, which stays where it was: it
    // keeps its place in the window, not on the scrolled page.
    LRect& box = m_pOtherPane->m_pPage->m_rcHintBox;
    if (box.left < box.right && box.top < box.bottom) {
        // The box is stored in page pixels, so it has to travel with the scroll to keep its place
        // in the window. The full update removes the copy that the scrolled picture carried along.
        box.Offset(moved.x, moved.y);
        m_pOtherPane->viewport()->update();
    }
}

void CEMFView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The model scrolls the contents by exact pixels itself.
}

void CEMFView::showTypedLyric()
{
    LyricEditState& shown = m_pStaves->m_LyricEdit;
    // Cleared at the start of each paint, so that nothing of an edit that has ended, or of one
    // outside lyric mode, is still drawn.
    shown = LyricEditState{};
    const CScore* score = m_Document.GetScore();
    if (score == nullptr)
        return;
    const CTextEditor& editor = Interaction().TextEditor();
    if (!editor.IsEditing() || !editor.m_bLyricMode)
        return;
    shown.m_nChord = editor.m_nObject;
    shown.m_Position = editor.m_dwStavePos;
    shown.m_nLine = editor.m_nLine;
    if (editor.HasSelection()) {
        // The selection as characters of the syllable, after the line's mark.
        const int first = editor.LineStart() + 2;
        // The anchor may lie after the caret, hence the minimum and maximum. With a line start of
        // 10, first is 12; anchor 15 and caret 13 give a selection from 1 to 3.
        shown.m_nSelStart = std::min(editor.m_nAnchor, editor.m_nCaret) - first;
        shown.m_nSelEnd = std::max(editor.m_nAnchor, editor.m_nCaret) - first;
    }
}

void CEMFView::paintEvent(QPaintEvent* event)
{
    showTypedLyric();
    {
        // The enclosing block ends this device context before onFirstPaint is called.
        CPainterDC dc(*viewport());
        // Controllers drawn over a strip of pages span the whole window.
        const bool overlay = !IsImagePane() && m_pStaves->m_Options.ControllerOverlay() &&
                             m_pPage->m_nTrueScroll != kTrueScrollOff;
        const QRect area = overlay ? viewport()->rect() : event->rect();
        // QRect's right and bottom are the last pixels inside, so one is added to get an exclusive
        // edge: an area 100 wide starting at 0 has right 99 and is passed as 100.
        m_pPage->Paint(dc, {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    }
    if (m_bPainted)
        return;
    // Set before the callback, so that a paint the callback causes does not call it a second time.
    m_bPainted = true;
    if (m_Services.onFirstPaint)
        m_Services.onFirstPaint();
}

void CEMFView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_pPage->m_sizeDoc.cx > 0) {
        m_pPage->Resize(clientSize());
        syncScrollBars();
        viewport()->update();
        return;
    }
    // The first size lays the view out: the cursor reaches its page only now.
    m_pPage->Layout(clientSize());
    afterMove();
}

void CEMFView::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    const ScrollAxis& x = m_pPage->Scroll().X();
    const ScrollAxis& y = m_pPage->Scroll().Y();
    // Multiplying before dividing keeps the parts of a notch that fine wheels and touchpads send.
    // With a line of 16 pixels, a full notch of 120 towards the user's front scrolls up 48 pixels
    // and a quarter notch of 30 scrolls 12.
    int dy = -steps.y() * kLinesPerNotch * y.m_nLine / kWheelNotch;
    int dx = -steps.x() * kLinesPerNotch * x.m_nLine / kWheelNotch;
    // A page that cannot scroll vertically, or a held Shift key, sends the vertical steps
    // sideways.
    if (!y.Enabled() || (event->modifiers() & Qt::ShiftModifier) != 0) {
        dx += dy;
        dy = 0;
    }
    scrollByPixels(dx, dy);
    event->accept();
}

// The interaction is attached ahead of the early returns below, so even an update that is skipped
// or only repaints can take over the editing from a view that has gone.
void CEMFView::OnUpdate(int hint, const ViewHintRecord* record)
{
    // The score's editing reaches its view through this from now on; a
    // view made after another that edited the score takes over its editing
    // once that one has gone.
    if (CScore* score = m_Document.GetScore(); score != nullptr && !IsImagePane() &&
                                                score->AttachInteraction(m_Interaction))
        m_Interaction.AttachView(this);
    std::uint32_t* modes = m_pPage->m_pModeFlags;
    // The flag covers a single update: the one it suppresses also clears it.
    if ((m_pPage->m_nViewFlags & kViewFlagSkipUpdate) != 0) {
        m_pPage->m_nViewFlags &= ~kViewFlagSkipUpdate;
        return;
    }
    if (modes != nullptr && (*modes & kModeNewDocument) != 0) {
        viewport()->update();
        return;
    }
    switch (hint) {
    case kHintRegister:
        return;
    case kHintTempoOnly:
        if (IsImagePane() || modes == nullptr)
            return;
        *modes |= kModeTempoOnly;
        viewport()->update();
        return;
    case kHintInvalidateArea: {
        if (IsImagePane())
            return;
        if (CZoomWnd* zoom = CZoomWnd::Get();
            zoom != nullptr && (zoom->Flags() & kZoomFollowMouse) != 0)
            zoom->SetFlags(zoom->Flags() | kZoomSkipUpdate);
        m_pPage->m_nViewFlags |= kViewFlagRedrawSurface;
        // No record, or an area without width or height, stands for the whole window.
        if (record == nullptr || record->m_rcArea.left >= record->m_rcArea.right ||
            record->m_rcArea.top >= record->m_rcArea.bottom) {
            viewport()->update();
            return;
        }
        LRect area{record->m_rcArea.left, record->m_rcArea.top, record->m_rcArea.right,
                   record->m_rcArea.bottom};
        // The area comes in unscaled page units; it is scaled first, and only then is the scroll
        // position, which is in scaled pixels, taken off.
        if (!m_pPage->Ratio().IsIdentity())
            m_pPage->Ratio().ScaleRect(area);
        const SPoint pos = m_pPage->Scroll().PixelPos();
        viewport()->update(QRect(QPoint(area.left - pos.x, area.top - pos.y),
                                 QPoint(area.right - pos.x, area.bottom - pos.y)));
        return;
    }
    // Hints not named above count as a change of the content, which needs a new layout and also
    // refreshes a visible Zoom Window.
    default:
        m_pPage->Layout(clientSize());
        afterMove();
        if (CZoomWnd* zoom = CZoomWnd::Get(); zoom != nullptr && zoom->isVisible())
            zoom->Update(nullptr, false, true);
    }
}

// After the view's page or position changed: scroll bars, buttons, the
// status panes and a repaint.
void CEMFView::afterMove()
{
    syncScrollBars();
    updateButtons();
    showStatus();
    viewport()->update();
}

// The position is given in unscaled page units, so that one read at one zoom can be handed to
// ScrollToPagePosition at another.
SPoint CEMFView::GetPagePosition() const
{
    const SPoint pixels = m_pPage->Scroll().PixelPos();
    return m_pPage->Ratio().UnscalePoint(pixels.x, pixels.y);
}

void CEMFView::ScrollToPagePosition(SPoint position)
{
    const SPoint pixels = m_pPage->Ratio().ScalePoint(position.x, position.y);
    m_pPage->Scroll().ScrollToPixel(pixels.x, pixels.y);
    afterMove();
}

// The point is in viewport pixels, and the page view wants its centre in scaled page pixels: a
// click at 40 with the page scrolled by 300 becomes 340. Without a point no centre is passed. When
// this page refuses the zoom, the partner is left alone too.
void CEMFView::SetZoom(int index, const QPoint* point)
{
    SPoint centre{};
    if (point != nullptr) {
        const SPoint pos = m_pPage->Scroll().PixelPos();
        centre = {pos.x + point->x(), pos.y + point->y()};
    }
    if (!m_pPage->SetZoom(index, point != nullptr ? &centre : nullptr))
        return;
    if (m_pOtherPane != nullptr)
        m_pOtherPane->m_pPage->SetZoom(index, point != nullptr ? &centre : nullptr);
    afterMove();
    if (m_pOtherPane != nullptr)
        m_pOtherPane->afterMove();
}

void CEMFView::OnZoomCommand(int id)
{
    // The zoom commands must be numbered in the order of the zoom table, as the distance from the
    // first is the index.
    SetZoom(id - kZoomCommandFirst);
}

void CEMFView::OnNextPage()
{
    if (m_pPage->IsLastPage())
        return;
    setFocus();
    // With Ctrl held, the button asks for a page through the Go To dialog instead of turning one.
    if ((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0) {
        OnGoTo();
        return;
    }
    if (!m_pPage->NextPage())
        return;
    afterMove();
    if (m_pOtherPane != nullptr) {
        // The partner is laid out for the new page before it is scrolled to that page's start.
        m_pOtherPane->m_pPage->Layout(m_pOtherPane->clientSize());
        m_pOtherPane->m_pPage->ScrollToPage(0, 0, 0);
        m_pOtherPane->afterMove();
    }
}

void CEMFView::OnPreviousPage()
{
    if (m_pPage->IsFirstPage())
        return;
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    if ((keys & Qt::ControlModifier) != 0) {
        OnGoTo();
        return;
    }
    if (!m_pPage->PreviousPage((keys & Qt::ShiftModifier) != 0))
        return;
    setFocus();
    afterMove();
    if (m_pOtherPane != nullptr) {
        m_pOtherPane->m_pPage->Layout(m_pOtherPane->clientSize());
        // Here the partner takes this pane's vertical position, wherever PreviousPage left it,
        // while after OnNextPage it goes to the start of the page.
        m_pOtherPane->m_pPage->Scroll().ScrollToPixel(0, m_pPage->Scroll().PixelPos().y);
        m_pOtherPane->afterMove();
    }
}

void CEMFView::OnGoTo()
{
    CScore& score = *m_Document.GetScore();
    GoToRequest request;
    // Indices count from 0 and the dialog from 1; a negative index is first raised to 0, so -1
    // gives 1 and 4 gives 5.
    request.m_nScorePart = std::max(score.GetScorePartIndex(0), 0) + 1;
    request.m_nPage = std::max(score.GetPageIndex(0), 0) + 1;
    request.m_nScorePartCount = score.GetScorePartCount();
    request.m_nPageCount = score.GetPageCount(0);
    // Without a span the request keeps its own defaults for the measures. With one, the system's
    // measure is preferred and the span's first stands in for it.
    if (const std::optional<MeasureSpan> span = DisplayMeasureSpan(score, 0)) {
        request.m_nFirstMeasure = span->m_nFirst;
        request.m_nLastMeasure = span->m_nLast;
        request.m_nMeasure = SystemDisplayMeasure(score, 0).value_or(span->m_nFirst);
    }
    // Asked once to tell the dialog whether to offer a new window and again before opening it,
    // since the answer can change while the dialog is open.
    const auto newViewAllowed = [this] {
        return m_Services.canOpenNewView && m_Services.onOpenNewView &&
               m_Services.canOpenNewView();
    };
    request.m_bNewViewAllowed = newViewAllowed();
    std::optional<GoToChoice> choice;
    // A dialog supplied by the services takes the place of the built-in one, so the request can be
    // answered without showing a window.
    if (m_Services.pGoToDialog != nullptr) {
        choice = m_Services.pGoToDialog->Ask(request);
    } else {
        CGoToDlg dialog(m_pPage->m_pModeFlags, this);
        choice = dialog.Ask(request);
    }
    if (!choice)
        return;
    // The new window shows the score through its own cursor, which starts
    // where cursor 0 stands; the target then moves cursor 0 and that window
    // follows it, while this one stays where it is.
    CEMFView* target = this;
    if (choice->m_bNewView && newViewAllowed()) {
        target = m_Services.onOpenNewView();
        if (target == nullptr)
            return;
    }
    if (!target->m_pPage->GoTo(choice->m_nKind, choice->m_nNumber))
        return;
    target->afterMove();
    if (CEMFView* other = target->m_pOtherPane; other != nullptr) {
        other->m_pPage->Layout(other->clientSize());
        other->m_pPage->ScrollToPage(0, 0, 0);
        other->afterMove();
    }
}

void CEMFView::OnTrueScrollToggle()
{
    // Switching on starts vertically, whichever direction was in use before.
    m_pPage->SetTrueScroll(m_pPage->m_nTrueScroll == kTrueScrollOff ? kTrueScrollVertical
                                                                     : kTrueScrollOff);
    afterMove();
}

void CEMFView::OnTrueScrollVertical()
{
    m_pPage->SetTrueScroll(kTrueScrollVertical);
    afterMove();
}

void CEMFView::OnTrueScrollHorizontal()
{
    m_pPage->SetTrueScroll(kTrueScrollHorizontal);
    afterMove();
}

// ---- Status panes and activation ---------------------------------------------

void CEMFView::setPane(int pane, const QString& text)
{
    if (m_Services.onStatusPane)
        m_Services.onStatusPane(pane, text);
}

void CEMFView::SetPagePane(int page, int count)
{
    // The string table's entry serves as a printf format, so it must take two integers, the page
    // first and then the count.
    const std::string format(platform::LoadString(IDS_PAGE_PANE));
    setPane(kPanePage, QString::asprintf(format.c_str(), page, count));
}

void CEMFView::SetPositionPane(int x, int y)
{
    setPane(kPanePosition, QStringLiteral("%1,%2").arg(x).arg(y));
}

void CEMFView::SetSizePane(int width, int height)
{
    setPane(kPaneSize, QStringLiteral("%1\u00D7%2").arg(std::abs(width)).arg(std::abs(height)));
}

void CEMFView::SetZoomPane(int percent)
{
    setPane(kPaneZoom, QStringLiteral("%1%").arg(percent));
}

void CEMFView::ClearPositionPane()
{
    setPane(kPanePosition, QString());
}

// Reads the state of this view's own cursor. The score must exist, and a page index below 0 is
// shown as page 1. When no page format is found, the size pane keeps its earlier text.
void CEMFView::showStatus()
{
    CScore& score = *m_Document.GetScore();
    const int cursor = m_pPage->m_nCursor;
    SetPagePane(std::max(score.GetPageIndex(cursor), 0) + 1, score.GetPageCount(cursor));
    const PageFormat* format = GetEffectivePageFormat(score.GetContext(), cursor);
    if (format != nullptr)
        SetSizePane(format->Width(), format->Height());
    SetZoomPane(g_zoomTable[static_cast<std::size_t>(m_pPage->ZoomIndex())]);
}

void CEMFView::OnActivateView()
{
    // The score of the window the user turns to is the one worked on.
    if (CScore* score = m_Document.GetScore())
        score->MakeCurrent();
    showStatus();
    // Turning to the scan counts as turning to its notation: the callback then receives the paired
    // view.
    if (m_Services.onActivate)
        m_Services.onActivate(IsImagePane() && m_pOtherPane != nullptr ? *m_pOtherPane : *this);
}

// ---- Marks over the page --------------------------------------------------------

// Repaints a rectangle of scaled pixels, a pixel beyond each edge for the
// pens that straddle it.
void CEMFView::repaintScaled(const LRect& rect)
{
    // An empty box is normal here: DrawHintBox passes one whenever no box was shown before or none
    // is to be shown now.
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    const SPoint pos = m_pPage->Scroll().PixelPos();
    viewport()->update(QRect(QPoint(rect.left - pos.x - 2, rect.top - pos.y - 2),
                             QPoint(rect.right - pos.x + 2, rect.bottom - pos.y + 2)));
}

// Takes viewport pixels and stores page pixels, so that the paint finds the box at its place on
// the page. The old box is repainted before it is overwritten and the new one after, since both
// places change; a width or height of 0 hides it. A notation pane ignores the call.
void CEMFView::DrawHintBox(int x, int y, int width, int height)
{
    if (!IsImagePane())
        return;
    repaintScaled(m_pPage->m_rcHintBox);
    const SPoint pos = m_pPage->Scroll().PixelPos();
    m_pPage->m_rcHintBox = width > 0 && height > 0
                               ? LRect{x + pos.x, y + pos.y, x + pos.x + width, y + pos.y + height}
                               : LRect{};
    repaintScaled(m_pPage->m_rcHintBox);
}

// ---- The Zoom Window -------------------------------------------------------------

void CEMFView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // The Zoom Window belongs to the main window; a view standing alone
    // (no window around it) makes none.
    if (window() != this)
        CZoomWnd::Create(window());
    if (CZoomWnd* zoom = CZoomWnd::Get(); zoom != nullptr)
        zoom->AddSource(this);
}

// The scroll position is added before the scale is taken off: at double size, 50 in a window
// scrolled by 150 is 200 scaled pixels, or 100 on the page.
SPoint CEMFView::pagePoint(QPoint client) const
{
    const SPoint pos = m_pPage->Scroll().PixelPos();
    const CScaleRatio& ratio = m_pPage->Ratio();
    return {ratio.Unscale(client.x() + pos.x), ratio.Unscale(client.y() + pos.y)};
}

void CEMFView::mouseOverPage(QPoint client, bool click)
{
    CZoomWnd* zoom = CZoomWnd::Get();
    if (zoom != nullptr && zoom->isVisible() &&
        (zoom->Flags() & (click ? kZoomFollowClick : kZoomFollowMouse)) != 0) {
        zoom->PromoteSource(this);
        const SPoint point = pagePoint(client);
        zoom->Update(&point, true, true);
    }
    // Both panes show the same part of the page, so the pointer's place in this window also serves
    // in the partner's. Half the side is taken off to centre the box on it.
    if (!click && m_bHintBoxOption && m_pOtherPane != nullptr && m_pOtherPane->IsImagePane())
        m_pOtherPane->DrawHintBox(client.x() - kHintBoxSide / 2, client.y() - kHintBoxSide / 2,
                                  kHintBoxSide, kHintBoxSide);
}

// The events are only observed here: each one still goes on to the base class, so the ordinary
// mouse handlers run as well.
bool CEMFView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        mouseOverPage(static_cast<QMouseEvent*>(event)->position().toPoint(), false);
        break;
    case QEvent::MouseButtonPress:
        mouseOverPage(static_cast<QMouseEvent*>(event)->position().toPoint(), true);
        break;
    case QEvent::Leave:
        ShowLedgerLines({});
        DrawHintBox(0, 0, 0, 0);
        if (m_pOtherPane != nullptr)
            m_pOtherPane->DrawHintBox(0, 0, 0, 0);
        break;
    default: break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Answers 1 when this view can fill the Zoom Window: in image mode with an image loaded, in score
// mode only while true scrolling and the controller overlay are both off.
int CEMFView::OnZoomQuery(bool hasDc) const
{
    CZoomWnd* zoom = CZoomWnd::Get();
    if (!hasDc || zoom == nullptr || !zoom->isVisible())
        return 0;
    if ((zoom->Flags() & kZoomShowImage) != 0)
        return zoom->GetLoadedImage() != nullptr ? 1 : 0;
    if ((zoom->Flags() & kZoomShowScore) != 0)
        return m_pPage->m_nTrueScroll == kTrueScrollOff && !m_pStaves->m_Options.ControllerOverlay() ? 1 : 0;
    return 0;
}

bool CEMFView::OnZoomPaint(CDC& dc, LSize client, bool prepared)
{
    CZoomWnd* zoom = CZoomWnd::Get();
    if (zoom == nullptr || !zoom->isVisible())
        return false;
    // The score is painted from the notation pane even when the image pane is asked, whereas the
    // image below comes from this view's own files.
    CEMFView& score = IsImagePane() && m_pOtherPane != nullptr ? *m_pOtherPane : *this;
    const int magnification = zoom->GetMagnification();
    if ((zoom->Flags() & kZoomShowScore) != 0)
        return score.m_pPage->ZoomPaint(dc, client, zoom->FollowedPoint(), magnification);
    if ((zoom->Flags() & kZoomShowImage) == 0)
        return false;
    const int cursor = m_pPage->m_nCursor;
    const bool changed = zoom->SetSource(m_pPageImages->ResolvePath(cursor),
                                         GetPageTag(m_Document.GetScore()->GetContext(), cursor));
    CImage* image = zoom->GetLoadedImage();
    if (image == nullptr)
        return false;
    // The page's zoom and the magnification multiply: 75 percent at a magnification of 2 is 150
    // percent.
    const int percent = g_zoomTable[static_cast<std::size_t>(m_pPage->ZoomIndex())] * magnification;
    // The preparation is skipped only when the caller has already done it and the source is still
    // the same image.
    if (!prepared || changed)
        PrepareImage(*image, percent, m_pPage->m_Images.m_crInk, m_pPage->m_Images.m_crBackground);
    const SPoint point = zoom->FollowedPoint();
    // Puts the followed point in the middle of the window: at 150 percent, point 400 lies at 600,
    // and a window 200 wide starts at 500. The product is formed in 64 bits because coordinate
    // times percent can exceed an int.
    const SPoint corner{static_cast<int>(static_cast<std::int64_t>(point.x) * percent / 100) - (client.cx >> 1),
                        static_cast<int>(static_cast<std::int64_t>(point.y) * percent / 100) - (client.cy >> 1)};
    // Filled before the origin is shifted, so that the rectangle covers the whole window,
    // including what the image leaves free.
    dc.FillSolidRect({0, 0, client.cx, client.cy}, kWorkspaceColour);
    dc.SetViewportOrg(-corner.x, -corner.y);
    image->Draw(dc, -1, true);
    // The caller's context must get its origin back, or its later drawing would be shifted too.
    dc.SetViewportOrg(0, 0);
    return true;
}

// The Zoom Window and the image row take turns: hiding the window asks for the row back at half
// the height, and opening it has the row removed. The ID_ZOOM_WINDOW command toggles, and the
// image pane hands the command to its partner.
void CEMFView::OnZoomWindowCommand(int id)
{
    CZoomWnd* zoom = CZoomWnd::Get();
    if (zoom == nullptr)
        return;
    if (IsImagePane() && m_pOtherPane != nullptr) {
        m_pOtherPane->OnZoomWindowCommand(id);
        return;
    }
    const bool visible = zoom->isVisible();
    if (id == ID_ZOOM_NONE || (id == ID_ZOOM_WINDOW && visible)) {
        zoom->hide();
        // The page goes back into the window, as the upper row.
        if (m_pOtherPane == nullptr && m_Services.onShowImageRow)
            m_Services.onShowImageRow(viewport()->height() / 2);
        return;
    }
    if (id != ID_ZOOM_WINDOW) {
        // An option is set whether or not the window is visible; when it is hidden, choosing one
        // also opens it. Commands that match no option are ignored.
        const int row = CZoomWnd::FindOptionByCommand(id);
        if (row < 0)
            return;
        zoom->SetOption(row);
        if (visible)
            return;
    }
    if (m_pOtherPane != nullptr && m_Services.onRemoveImageRow)
        m_Services.onRemoveImageRow();
    zoom->AddSource(this);
    zoom->show();
    zoom->Update(nullptr, false, true);
}

bool CEMFView::ZoomCommandEnabled() const
{
    return CZoomWnd::Get() != nullptr;
}

bool CEMFView::ZoomCommandChecked(int id) const
{
    const CZoomWnd* zoom = CZoomWnd::Get();
    if (zoom == nullptr)
        return false;
    // Image and score show a check mark only while the window is visible; the other options show
    // theirs even when it is hidden.
    switch (id) {
    case ID_ZOOM_NONE: return !zoom->isVisible();
    case ID_ZOOM_WINDOW: return zoom->isVisible();
    case ID_ZOOM_IMAGE:
    case ID_ZOOM_SCORE:
        return zoom->isVisible() && zoom->IsOptionOn(CZoomWnd::FindOptionByCommand(id)) != 0;
    default: return zoom->IsOptionOn(CZoomWnd::FindOptionByCommand(id)) != 0;
    }
}

std::unique_ptr<CDC> CEMFView::GetClientDC()
{
    // Qt paints on a widget only within its paint event, so this gives a context for measuring
    // outside it. The size is kept at 1 or more for a viewport that has none yet.
    return CPainterDC::CreateMeasuringDC(std::max(viewport()->width(), 1),
                                         std::max(viewport()->height(), 1), logicalDpiY());
}

bool CEMFView::extendTextSelection()
{
    const std::unique_ptr<CDC> dc = GetClientDC();
    return dc != nullptr && m_pTextServices->CaretToRecordedPoint(*dc, &m_pPage->Ratio());
}

// ---- Timer 2 -------------------------------------------------------------------------

bool CEMFView::scrollTowards(int point, const ScrollAxis& axis, int& delta)
{
    // Computes the scroll step for a pointer outside the window and returns true when it is
    // outside but the axis can go no further. The position is a unit count plus a pixel offset, so
    // both must be at their limit.
    const bool atStart = axis.m_nPos == 0 && axis.m_nOff == 0;
    const bool atEnd = axis.m_nPos >= axis.Limit() && axis.m_nOff >= axis.m_nRem;
    if (point < 0) {
        // The step grows with the distance from the edge: 7 pixels before the start give -7.
        delta = atStart ? 0 : point;
        return atStart;
    }
    if (point >= axis.m_nClient) {
        // In a window of 500 the last pixel inside is 499, so a pointer at 512 gives 13. An axis
        // that cannot scroll counts as being at its end.
        delta = atEnd || !axis.Enabled() ? 0 : point - axis.m_nClient + 1;
        return delta == 0;
    }
    // Inside the window delta is left untouched, so the caller must have set it beforehand.
    return false;
}
