#include "app/view_message_target.h"

#include <QMetaObject>
#include <QWidget>

void CViewMessageTarget::Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    // Queued to the widget's thread; dropped with the widget if it goes first.
    QWidget* widget = &m_Widget;
    QMetaObject::invokeMethod(
        widget,
        [widget, handler = m_Handler, message, wParam, lParam] {
            if (handler)
                handler(message, wParam, lParam);
            else
                widget->update();
        },
        Qt::QueuedConnection);
}
