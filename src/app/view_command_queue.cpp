#include "app/view_command_queue.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace
{

// The events before which the commands waiting run: those a person makes.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

CViewCommandQueue::CViewCommandQueue(QWidget& view, QWidget* viewport,
                                     std::function<void(int id)> execute)
    : QObject(&view), m_fnExecute(std::move(execute))
{
    view.installEventFilter(this);
    if (viewport != nullptr)
        viewport->installEventFilter(this);
}

void CViewCommandQueue::Post(int id)
{
    m_aWaiting.push_back(id);
    QTimer::singleShot(0, this, [this] { runWaiting(); });
}

bool CViewCommandQueue::runWaiting()
{
    const QPointer<CViewCommandQueue> alive(this);
    while (alive && !m_aWaiting.empty()) {
        // Taken off first: a command that runs an event loop of its own (a
        // dialog) may come back here for the ones after it.
        // The route called through a copy: a command that closes the view
        // destroys this queue, and with it its own member, while it runs.
        const int id = m_aWaiting.front();
        m_aWaiting.pop_front();
        const std::function<void(int id)> execute = m_fnExecute;
        execute(id);
    }
    return !alive.isNull();
}

bool CViewCommandQueue::eventFilter(QObject* watched, QEvent* event)
{
    if (!isInput(event->type()) || m_aWaiting.empty())
        return false;
    const QPointer<QObject> receiver(watched);
    // A command that closed the view leaves no one for the event.
    return !runWaiting() || receiver.isNull();
}
