/*
 * Makes menu entries that paint themselves: a check mark, a label and a colour square.
 * MakeVoiceItem wraps a widget in a checkable QWidgetAction; the widget takes its size from
 * MeasureVoiceItem, leaves its painting to DrawVoiceItem and turns a mouse release into the
 * action's trigger.
 */
#include "view/ui/voice_items.h"

#include "platform/string_table.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <QWidgetAction>
#include <string>

namespace
{

constexpr int kItemInset = 2;

QString voiceText(int data)
{
    if (data == kVoiceItemAll)
        return QString::fromUtf8(platform::LoadString(IDS_VOICE_ALL));
    const std::string format(platform::LoadString(IDS_VOICE_ITEM));
    // The number is passed as an int, so the table's string must hold one matching conversion.
    return QString::asprintf(format.c_str(), data);
}

// The item's widget in the menu: drawn as the item, selected under the
// mouse, triggering its action on a click.
class CVoiceItemWidget final : public QWidget
{
public:
    CVoiceItemWidget(QWidgetAction& action, int data, QColor voice, bool checked, int height)
        : m_Action(action), m_nData(data), m_crVoice(voice), m_bChecked(checked)
    {
        setMouseTracking(true);
        setFixedSize(MeasureVoiceItem(height));
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        DrawVoiceItem(painter, rect(), m_nData, underMouse(), m_bChecked, m_crVoice, palette());
    }
    // Repaints on entry and exit, since the highlight is read from underMouse() at paint time.
    void enterEvent(QEnterEvent* /*event*/) override { update(); }
    void leaveEvent(QEvent* /*event*/) override { update(); }
    void mouseReleaseEvent(QMouseEvent* /*event*/) override { m_Action.trigger(); }

private:
    // The action owns this widget as its default widget, so the reference stays good for the
    // widget's life.
    QWidgetAction& m_Action;
    int m_nData;
    QColor m_crVoice;
    bool m_bChecked;
};

} // namespace

QSize MeasureVoiceItem(int menuBarHeight)
{
    return {kVoiceItemWidth, menuBarHeight};
}

void DrawVoiceItem(QPainter& painter, const QRect& rect, int data, bool selected, bool checked,
                   const QColor& voice, const QPalette& palette)
{
    painter.fillRect(rect, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Window));
    const QRect item = rect.adjusted(kItemInset, kItemInset, -kItemInset, -kItemInset);
    const int side = item.height();
    if (checked) {
        QStyleOption option;
        option.rect = QRect(item.left(), item.top(), side, side);
        option.palette = palette;
        option.state = QStyle::State_Enabled | QStyle::State_On;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &option, &painter);
    }
    painter.setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::WindowText));
    // Two squares of the inset height are left out of the width, one for the mark and one for the
    // colour. In a 100 by 20 rectangle at the origin the side is 16 and the label runs from x 18
    // to 81.
    const QRect text(item.left() + side, item.top(), item.width() - 2 * side, side);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, voiceText(data));
    // QRect::right() is the last pixel inside, hence the added 1: in the same rectangle 97 + 1 -
    // 16 starts the square at 82, just after the label.
    const QRect square(item.right() + 1 - side, item.top(), side, side);
    painter.fillRect(square, voice);
    // A sunken edge: dark above and left, light below and right.
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(square.topLeft(), square.topRight());
    painter.drawLine(square.topLeft(), square.bottomLeft());
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(square.bottomLeft(), square.bottomRight());
    painter.drawLine(square.topRight(), square.bottomRight());
}

QWidgetAction* MakeVoiceItem(QObject* parent, int data, const QColor& voice, bool checked,
                             int menuBarHeight)
{
    // With a null parent the caller has to delete the action, and the widget goes with it.
    auto* action = new QWidgetAction(parent);
    action->setData(data);
    action->setCheckable(true);
    action->setChecked(checked);
    action->setDefaultWidget(new CVoiceItemWidget(*action, data, voice, checked, menuBarHeight));
    return action;
}
