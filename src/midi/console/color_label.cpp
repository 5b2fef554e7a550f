#include "midi/console/color_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
// The weighted sum of a colour (r + 2g + b) at or below which white text
// reads better than black.
constexpr int kDarkColourSum = 384;
// The label's font is light: weight 300 of 1000.
constexpr int kLightWeight = 300;
} // namespace

CColorLabel::CColorLabel(QWidget* parent, int id, int number, QColor colour, const QRect& rect)
    : QLabel(parent), m_nId(id), m_nNumber(number)
{
    setGeometry(rect);
    setAlignment(Qt::AlignCenter);
    QFont face(QStringLiteral("Liberation Sans"));
    face.setPixelSize(std::max(1, rect.height() * 2 / 3));
    face.setWeight(static_cast<QFont::Weight>(kLightWeight));
    setFont(face);
    setText(NumberText(number));
    SetColor(colour);
    show();
}

QColor CColorLabel::TextColorOn(QColor colour)
{
    const int sum = colour.red() + 2 * colour.green() + colour.blue();
    return sum <= kDarkColourSum ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QString CColorLabel::NumberText(int number)
{
    return number < 0 ? QString() : QString::asprintf("%2d", number + 1);
}

void CColorLabel::SetColor(QColor colour)
{
    // Qt's surfaces show every colour: the nearest one is the colour itself.
    m_Colour = colour.toRgb();
    m_TextColour = TextColorOn(m_Colour);
    update();
}

void CColorLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_Colour);
    painter.setPen(m_TextColour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void CColorLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_fnClicked)
        m_fnClicked(m_nId);
}
