/*
 * Draws a text as an underlined link and opens its target when a left click both starts and ends
 * on the widget. The press only sets a flag; the release clears it and decides.
 */
#include "about/hyperlink_ctrl.h"

#include "platform/shell_open.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{

// Links are drawn in pure blue.
const QColor kLinkColour(0, 0, 255);
// Room around the text.
constexpr int kLinkMargin = 2;

} // namespace

CHyperlinkCtrl::CHyperlinkCtrl(const QString& text, QWidget* parent) : QWidget(parent), m_strText(text)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

std::string CHyperlinkCtrl::LinkTarget() const
{
    // An explicit target wins over the text. Otherwise a text such as name@host becomes
    // mailto:name@host, and one without an @ is used as it stands.
    if (!m_strTarget.empty())
        return m_strTarget;
    const std::string text = m_strText.toStdString();
    return text.find('@') != std::string::npos ? "mailto:" + text : text;
}

QSize CHyperlinkCtrl::sizeHint() const
{
    // Measured with the same underlined font that paintEvent uses, so the hint fits what is drawn.
    QFont underlined = font();
    underlined.setUnderline(true);
    const QSize text = QFontMetrics(underlined).size(Qt::TextSingleLine, m_strText);
    return text + QSize(2 * kLinkMargin, 2 * kLinkMargin);
}

void CHyperlinkCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(kLinkColour);
    painter.drawText(rect(), Qt::AlignCenter, m_strText);
}

void CHyperlinkCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt grabs the mouse for the widget pressed until the release.
    m_bPressed = true;
}

void CHyperlinkCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bPressed)
        return;
    // Cleared before the position test, so dragging off the link and letting go cancels the click.
    m_bPressed = false;
    if (rect().contains(event->position().toPoint()))
        platform::RunWithShell(LinkTarget());
}
