/*
 * Draws the console's image buttons and reports their clicks by id. The setters fill per-state
 * tables with images from the resource cache; painting picks one by enabled, pressed and display
 * state and draws it through the optional mask. The toggle variant replaces the held-down test
 * with its own flag.
 */
#include "midi/console/bitmap_buttons.h"

#include "midi/console/console_resource_cache.h"

#include <QMouseEvent>
#include <QPainter>

void DrawMaskedImage(QPainter& painter, const QRect& target, const QPixmap* image,
                     const QPixmap* mask)
{
    if (image == nullptr)
        return;
    if (mask != nullptr) {
        // AND, then OR: the mask's black clears the ground where the image
        // goes, the image's colours are added over it.
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // Only the mask's top left part, as large as the image, is used, so mask and image stretch
        // alike. Where the mask is white and the image black, the ground stays as it was.
        painter.drawPixmap(target, *mask, QRect(QPoint(0, 0), image->size()));
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        painter.drawPixmap(target, *image);
        // Put back so that the caller's later drawing is not combined with the raster operation.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    painter.drawPixmap(target, *image);
}

CStateBitmapButton::CStateBitmapButton(QWidget* parent, int id) : QAbstractButton(parent), m_nId(id)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The id is read at click time, so a later SetDlgCtrlID takes effect.
        if (m_fnClicked)
            m_fnClicked(m_nId);
    });
}

bool CStateBitmapButton::SetBitmaps(int normal0, int pressed0, int normal1, int pressed1,
                                    int normal2, int pressed2)
{
    ConsoleResourceCache& cache = TheConsoleResources();
    const std::array<int, 6> ids{normal0, pressed0, normal1, pressed1, normal2, pressed2};
    bool all = normal0 != 0 && pressed0 != 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // An id of 0 keeps the image set earlier, whereas SetDisabledBitmaps clears it.
        if (ids[i] == 0)
            continue;
        // Even positions are normal images and odd ones pressed, with i / 2 as the state: position
        // 3 fills m_apPressed[1].
        const QPixmap* image = cache.GetBitmap(ids[i]);
        all = all && image != nullptr;
        (i % 2 == 0 ? m_apNormal : m_apPressed)[i / 2] = image;
    }
    update();
    return all;
}

void CStateBitmapButton::SetDisabledBitmaps(int state0, int state1, int state2)
{
    const std::array<int, 3> ids{state0, state1, state2};
    for (std::size_t i = 0; i < ids.size(); ++i)
        m_apDisabled[i] = ids[i] != 0 ? TheConsoleResources().GetBitmap(ids[i]) : nullptr;
    update();
}

void CStateBitmapButton::SetMask(int id)
{
    m_pMask = id != 0 ? TheConsoleResources().GetBitmap(id) : nullptr;
}

void CStateBitmapButton::SetState(int state)
{
    // This check keeps m_nState a valid index into the three-entry image tables.
    if (state < 0 || state > 2 || state == m_nState)
        return;
    m_nState = state;
    update();
}

bool CStateBitmapButton::ShowsPressed() const
{
    return isDown();
}

const QPixmap* CStateBitmapButton::CurrentImage() const
{
    const auto state = static_cast<std::size_t>(m_nState);
    // A state without a disabled image borrows that of state 0; if that is null too, nothing is
    // drawn.
    if (!isEnabled())
        return m_apDisabled[state] != nullptr ? m_apDisabled[state] : m_apDisabled[0];
    return ShowsPressed() ? m_apPressed[state] : m_apNormal[state];
}

void CStateBitmapButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    DrawMaskedImage(painter, rect(), CurrentImage(), m_pMask);
}

void CStateBitmapButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press. The call is virtual, so a toggle
    // button flips here too.
    mousePressEvent(event);
}

void CToggleBitmapButton::SetOn(bool on)
{
    if (on == m_bOn)
        return;
    m_bOn = on;
    update();
}

void CToggleBitmapButton::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Flipped on the press, while clicked comes with the release, so the click handler already
    // sees the new IsOn value.
    m_bOn = !m_bOn;
    update();
}
