/*
 * Draws a scroll bar from bitmaps and turns presses, drags and held buttons into calls of
 * m_fnScroll. ThumbStart maps a position to a pixel and PositionAt maps it back. The mouse never
 * changes the stored position: a drag shifts the thumb alone and a line step reports position 0,
 * so the owner works out the new position and hands it to SetPos. CLargeRangeScrollBar keeps
 * shifted values in the same base fields, and its notifications carry them in that shifted form.
 */
#include "midi/console/mc_scroll_bar.h"

#include "midi/console/bitmap_buttons.h"
#include "midi/console/console_resource_cache.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

CMCScrollBar::CMCScrollBar(QWidget* parent, int id, bool vertical)
    : QWidget(parent), m_nId(id), m_bVertical(vertical), m_Repeater([this] { repeatStep(); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Id 0 leaves an optional image out. A missing image makes the result false, yet the others are
// still taken. The bar's geometry should be set first: the thumb's size across the bar comes from
// the widget, and a later resize stretches the travel.
bool CMCScrollBar::SetBitmaps(int track, int thumb, const QRect& travel, int trackMask,
                              int thumbMask, int disabledTrack, int disabledThumb)
{
    ConsoleResourceCache& cache = TheConsoleResources();
    QSize thumbSize;
    m_pTrack = cache.GetBitmap(track);
    m_pThumb = cache.GetBitmap(thumb, &thumbSize);
    bool all = m_pTrack != nullptr && m_pThumb != nullptr;
    const auto optional = [&cache, &all](int id) -> const QPixmap* {
        if (id == 0)
            return nullptr;
        const QPixmap* image = cache.GetBitmap(id);
        all = all && image != nullptr;
        return image;
    };
    m_pTrackMask = optional(trackMask);
    m_pThumbMask = optional(thumbMask);
    m_pDisabledTrack = optional(disabledTrack);
    m_pDisabledThumb = optional(disabledThumb);
    m_rcTravel = travel;
    m_ThumbSize = thumbSize;
    // The thumb spans the whole bar across its direction.
    m_rcThumb = m_bVertical ? QRect(0, travel.top(), width(), thumbSize.height())
                            : QRect(travel.left(), 0, thumbSize.width(), height());
    placeThumb();
    return all;
}

// With a = 4, b = 82 and t = 8 the thumb has 70 pixels to move in; position 50 of 0 to 100 gives 4
// + int(35.5) = 39. An empty range centres the thumb, and the final clamp holds it at an end for
// positions outside the range.
int CMCScrollBar::ThumbStart(int a, int b, int t, int minimum, int maximum, int position)
{
    const int span = b - t - a;
    // A travel no longer than the thumb leaves it nowhere to go.
    if (span <= 0)
        return a;
    int start = 0;
    if (minimum < maximum)
        start =
            a + static_cast<int>(
                    static_cast<double>(span) * (position - minimum) / (maximum - minimum) + 0.5);
    else
        start = a + span / 2;
    return std::clamp(start, a, b - t);
}

// The inverse of ThumbStart: in its example, start 39 gives int(35 * 100 / 70 + 0.5) = 50. An
// empty range gives 0, and a travel without room for movement gives the minimum.
int CMCScrollBar::PositionAt(int a, int b, int t, int minimum, int maximum, int start)
{
    const int span = b - t - a;
    if (minimum >= maximum)
        return minimum < maximum ? minimum : 0;
    if (span <= 0)
        return minimum;
    const int position =
        minimum +
        static_cast<int>(static_cast<double>(start - a) * (maximum - minimum) / span + 0.5);
    return std::clamp(position, minimum, maximum);
}

int CMCScrollBar::SetPos(int position, bool redraw)
{
    const int previous = m_nPos;
    // Stored as given, even outside the range; just the drawn thumb is limited.
    m_nPos = position;
    placeThumb();
    if (redraw)
        repaint();
    return previous;
}

void CMCScrollBar::GetRange(int& minimum, int& maximum) const
{
    minimum = m_nMin;
    maximum = m_nMax;
}

void CMCScrollBar::SetRange(int minimum, int maximum, bool redraw)
{
    m_nMin = minimum;
    m_nMax = maximum;
    if (redraw)
        update();
}

void CMCScrollBar::setThumbStart(int start)
{
    if (m_bVertical)
        m_rcThumb.moveTop(start);
    else
        m_rcThumb.moveLeft(start);
}

void CMCScrollBar::placeThumb()
{
    setThumbStart(ThumbStart(travelStart(), travelEnd(), thumbLength(), m_nMin, m_nMax, m_nPos));
}

void CMCScrollBar::notify(int code, int position)
{
    if (m_fnScroll)
        m_fnScroll(code, position);
}

void CMCScrollBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_BackgroundBrush.value_or(m_BackgroundColour));
    const bool disabled = !isEnabled();
    const QPixmap* trackImage =
        disabled && m_pDisabledTrack != nullptr ? m_pDisabledTrack : m_pTrack;
    const QPixmap* thumbImage =
        disabled && m_pDisabledThumb != nullptr ? m_pDisabledThumb : m_pThumb;
    DrawMaskedImage(painter, rect(), trackImage, m_pTrackMask);
    DrawMaskedImage(painter, m_rcThumb, thumbImage, m_pThumbMask);
}

void CMCScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    m_nPointer = along(point);
    if (m_rcThumb.contains(point)) {
        // One below the range, so the first move of a drag is reported even if the position is
        // still the same.
        m_nLastPos = m_nMin - 1;
        m_bDragging = true;
        m_nGrab = along(point) - thumbStart();
        return;
    }
    m_Repeater.Start();
    m_bRepeatUp = along(point) < thumbStart();
    notify(m_bRepeatUp ? kScrollLineUp : kScrollLineDown, 0);
}

void CMCScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) == 0)
        return;
    const QPoint point = event->position().toPoint();
    m_nPointer = along(point);
    m_Repeater.SetInside(rect().contains(point));
    if (!m_bDragging)
        return;
    const int a = travelStart();
    const int b = travelEnd();
    const int t = thumbLength();
    // Subtracting the grab keeps the same point of the thumb under the pointer. std::clamp needs a
    // lower bound not above the upper one, hence the max for a thumb longer than its travel.
    const int start = std::clamp(along(point) - m_nGrab, a, std::max(a, b - t));
    if (start != thumbStart()) {
        setThumbStart(start);
        repaint();
    }
    const int position = PositionAt(a, b, t, m_nMin, m_nMax, start);
    if (position != m_nLastPos) {
        m_nLastPos = position;
        notify(kScrollThumbTrack, position);
    }
}

void CMCScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_Repeater.Stop();
    if (!m_bDragging)
        return;
    m_bDragging = false;
    const int a = travelStart();
    const int b = travelEnd();
    const int t = thumbLength();
    const int start =
        std::clamp(along(event->position().toPoint()) - m_nGrab, a, std::max(a, b - t));
    setThumbStart(start);
    // Sent at the end of a drag even when nothing moved, so an owner can end its drag state or
    // spring back here.
    notify(kScrollThumbPosition, PositionAt(a, b, t, m_nMin, m_nMax, start));
}

void CMCScrollBar::resizeEvent(QResizeEvent* event)
{
    // The first resize has no valid old size and counts as no change. Later ones add the
    // difference to the travel, which keeps its insets from the right and bottom edges.
    const QSize change =
        event->size() - (event->oldSize().isValid() ? event->oldSize() : event->size());
    m_rcTravel.setRight(m_rcTravel.right() + change.width());
    m_rcTravel.setBottom(m_rcTravel.bottom() + change.height());
    if (m_bVertical) {
        m_rcThumb.setLeft(0);
        m_rcThumb.setWidth(width());
    } else {
        m_rcThumb.setTop(0);
        m_rcThumb.setHeight(height());
    }
    placeThumb();
}

void CMCScrollBar::changeEvent(QEvent* event)
{
    // The button's release may not reach a bar that is disabled or whose window changes
    // activation, so the repeat ends here.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange)
        m_Repeater.Stop();
    QWidget::changeEvent(event);
}

// Steps while the pointer is still beyond the thumb in the pressed direction. This ends by itself
// only if the owner answers the steps with SetPos, which moves the thumb.
void CMCScrollBar::repeatStep()
{
    if (m_bRepeatUp ? m_nPointer < thumbStart() : m_nPointer >= thumbStart() + thumbLength())
        notify(m_bRepeatUp ? kScrollLineUp : kScrollLineDown, 0);
}

// The result is the old position shifted back, without its low bits: with shift 2, 1001 is kept as
// 250 and reads back as 1000.
int CLargeRangeScrollBar::SetPos(int position, bool redraw)
{
    return CMCScrollBar::SetPos(static_cast<std::int16_t>(position >> m_nShift), redraw)
           << m_nShift;
}

void CLargeRangeScrollBar::GetRange(int& minimum, int& maximum) const
{
    minimum = m_nMin << m_nShift;
    maximum = m_nMax << m_nShift;
}

// An end of 100000 is halved to 50000 and then 25000, so the shift is 2. SetPos must follow: until
// then GetPos reads the old stored position with the new shift.
void CLargeRangeScrollBar::SetRange(int minimum, int maximum, bool redraw)
{
    m_nShift = 0;
    while ((maximum >> m_nShift) > 0x7FFF)
        ++m_nShift;
    CMCScrollBar::SetRange(static_cast<std::int16_t>(minimum >> m_nShift),
                           static_cast<std::int16_t>(maximum >> m_nShift), redraw);
}
