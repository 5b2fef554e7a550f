#include "app/after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

CAfterFirstPaint::CAfterFirstPaint(const QWidget& window, std::function<void()> work)
    : m_Window(window), m_fnWork(std::move(work))
{
    // The whole application: the window's first paint may reach a child
    // before the window itself.
    QCoreApplication::instance()->installEventFilter(this);
}

CAfterFirstPaint::~CAfterFirstPaint()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool CAfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bPainted || event->type() != QEvent::Paint || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != &m_Window)
        return false;
    m_bPainted = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // A paint comes in a pass over every widget of the window that ends
    // with the picture on the screen: the work waits for the event loop.
    QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
    return false;
}

void CAfterFirstPaint::run()
{
    if (!m_fnWork)
        return;
    const std::function<void()> work = std::move(m_fnWork);
    m_fnWork = nullptr;
    work();
}
