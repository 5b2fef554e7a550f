#include "view/ui/emf_view.h"

#include "platform/painter_dc.h"
#include "view/page_renderer.h"
#include "view/score_renderer.h"
#include "view/zoom_table.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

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

CEMFView::CEMFView(CEMFDoc& document, std::uint32_t* modeFlags, QWidget* parent)
    : QAbstractScrollArea(parent), m_Document(document),
      m_pStaves(std::make_unique<CScoreRenderer>(*document.GetScore())),
      m_pPages(std::make_unique<CPageRenderer>(*document.GetScore(), *m_pStaves)),
      m_pPage(std::make_unique<CPageView>(*document.GetScore(), *m_pPages, *m_pStaves))
{
    m_pPage->m_pModeFlags = modeFlags;
    // The paint leaves what it does not repaint as it was (the tempo mark
    // alone after a tempo change).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumSize(120, 120);
    for (const auto orientation : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, orientation](int action) { onScrollAction(orientation, action); });
        connect(bar, &QScrollBar::valueChanged, this, [this] { onScrollValue(); });
    }
    makeButtons();
    m_pAutoSaveTimer = new QTimer(this);
    m_pAutoSaveTimer->setInterval(kAutoSaveCheckMs);
    connect(m_pAutoSaveTimer, &QTimer::timeout, this, [this] {
        if (m_onAutoSaveCheck)
            m_onAutoSaveCheck();
    });
    m_pAutoSaveTimer->start();
}

CEMFView::~CEMFView() = default;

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
    const bool syncing = std::exchange(m_bSyncing, true);
    const CScrollModel& model = m_pPage->Scroll();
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
    default: return;
    }
    if (orientation == Qt::Horizontal)
        scrollByPixels(delta, 0);
    else
        scrollByPixels(0, delta);
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->setSliderPosition(axis.m_nPos);
}

// A thumb dragged or a value set from outside: whole units.
void CEMFView::onScrollValue()
{
    if (m_bSyncing)
        return;
    const CScrollModel& model = m_pPage->Scroll();
    const int dx = horizontalScrollBar()->value() - model.X().m_nPos;
    const int dy = verticalScrollBar()->value() - model.Y().m_nPos;
    SPoint moved{};
    if (!m_pPage->Scroll().ScrollBy(dx, dy, true, &moved))
        return;
    viewport()->scroll(-moved.x, -moved.y);
    syncScrollBars();
}

void CEMFView::scrollByPixels(int dx, int dy)
{
    SPoint moved{};
    if (!m_pPage->Scroll().ScrollBy(dx, dy, false, &moved))
        return;
    viewport()->scroll(-moved.x, -moved.y);
    syncScrollBars();
}

void CEMFView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The model scrolls the contents by exact pixels itself.
}

void CEMFView::paintEvent(QPaintEvent* event)
{
    {
        CPainterDC dc(*viewport());
        const QRect area = event->rect();
        m_pPage->Paint(dc, {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    }
    if (m_bPainted)
        return;
    m_bPainted = true;
    if (m_onFirstPaint)
        m_onFirstPaint();
}

void CEMFView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_pPage->m_sizeDoc.cx <= 0)
        m_pPage->Layout(clientSize());
    else
        m_pPage->Resize(clientSize());
    syncScrollBars();
    viewport()->update();
}

void CEMFView::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    const ScrollAxis& x = m_pPage->Scroll().X();
    const ScrollAxis& y = m_pPage->Scroll().Y();
    int dy = -steps.y() * kLinesPerNotch * y.m_nLine / kWheelNotch;
    int dx = -steps.x() * kLinesPerNotch * x.m_nLine / kWheelNotch;
    if (!y.Enabled() || (event->modifiers() & Qt::ShiftModifier) != 0) {
        dx += dy;
        dy = 0;
    }
    scrollByPixels(dx, dy);
    event->accept();
}

void CEMFView::OnUpdate(int hint, const ViewHintRecord* record)
{
    std::uint32_t* modes = m_pPage->m_pModeFlags;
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
        if (m_bImagePane || modes == nullptr)
            return;
        *modes |= kModeTempoOnly;
        viewport()->update();
        return;
    case kHintInvalidateArea: {
        if (m_bImagePane)
            return;
        m_pPage->m_nViewFlags |= kViewFlagRedrawSurface;
        if (record == nullptr || record->m_rcArea.left >= record->m_rcArea.right ||
            record->m_rcArea.top >= record->m_rcArea.bottom) {
            viewport()->update();
            return;
        }
        LRect area{record->m_rcArea.left, record->m_rcArea.top, record->m_rcArea.right,
                   record->m_rcArea.bottom};
        if (!m_pPage->Ratio().IsIdentity())
            m_pPage->Ratio().ScaleRect(area);
        const SPoint pos = m_pPage->Scroll().PixelPos();
        viewport()->update(QRect(QPoint(area.left - pos.x, area.top - pos.y),
                                 QPoint(area.right - pos.x, area.bottom - pos.y)));
        return;
    }
    default:
        m_pPage->Layout(clientSize());
        syncScrollBars();
        updateButtons();
        viewport()->update();
    }
}

void CEMFView::SetZoom(int index, const QPoint* point)
{
    SPoint centre{};
    if (point != nullptr) {
        const SPoint pos = m_pPage->Scroll().PixelPos();
        centre = {pos.x + point->x(), pos.y + point->y()};
    }
    if (!m_pPage->SetZoom(index, point != nullptr ? &centre : nullptr))
        return;
    syncScrollBars();
    viewport()->update();
}

void CEMFView::OnZoomCommand(int id)
{
    SetZoom(id - kZoomCommandFirst);
}

void CEMFView::OnNextPage()
{
    if (!m_pPage->NextPage())
        return;
    setFocus();
    syncScrollBars();
    updateButtons();
    viewport()->update();
}

void CEMFView::OnPreviousPage()
{
    const bool shift = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    if (!m_pPage->PreviousPage(shift))
        return;
    setFocus();
    syncScrollBars();
    updateButtons();
    viewport()->update();
}

void CEMFView::OnTrueScrollToggle()
{
    m_pPage->SetTrueScroll(m_pPage->m_nTrueScroll == kTrueScrollOff ? kTrueScrollVertical
                                                                     : kTrueScrollOff);
    syncScrollBars();
    updateButtons();
    viewport()->update();
}

void CEMFView::OnTrueScrollVertical()
{
    m_pPage->SetTrueScroll(kTrueScrollVertical);
    syncScrollBars();
    updateButtons();
    viewport()->update();
}

void CEMFView::OnTrueScrollHorizontal()
{
    m_pPage->SetTrueScroll(kTrueScrollHorizontal);
    syncScrollBars();
    updateButtons();
    viewport()->update();
}
