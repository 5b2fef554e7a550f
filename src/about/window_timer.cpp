/*
 * Wraps a repeating QTimer whose timeout calls the function given to the latest Start.
 */
#include "about/window_timer.h"

#include <QTimer>

namespace
{

class CQtWindowTimer final : public IWindowTimer
{
public:
    void Start(std::chrono::milliseconds period, std::function<void()> fire) override
    {
        m_Timer.stop();
        // Without this the function of an earlier Start would stay connected and run at each
        // timeout too.
        QObject::disconnect(m_Connection);
        m_Connection = QObject::connect(&m_Timer, &QTimer::timeout, std::move(fire));
        m_Timer.start(period);
    }
    void Stop() override { m_Timer.stop(); }

private:
    QTimer m_Timer;
    QMetaObject::Connection m_Connection;
};

} // namespace

std::unique_ptr<IWindowTimer> MakeQtWindowTimer()
{
    return std::make_unique<CQtWindowTimer>();
}
