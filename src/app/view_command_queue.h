#pragma once
// The commands a view's keys and mouse post to the command route. A posted
// command runs once the handler that posted it has returned, and always
// before the view's next key or mouse event: a click straight after "C"
// lands in Insert mode however the event loop orders its queues (X input
// waiting in the same batch used to come first on a busy machine).

#include <QObject>
#include <deque>
#include <functional>

class QWidget;

class CViewCommandQueue : public QObject
{
public:
    // Owned by `view`; watches its input and that of its `viewport` (may
    // be null), and hands each command to `execute`.
    CViewCommandQueue(QWidget& view, QWidget* viewport, std::function<void(int id)> execute);

    void Post(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the commands waiting, oldest first. False when one of them
    // destroyed this queue (and with it the view).
    bool runWaiting();

    std::deque<int> m_aWaiting;
    std::function<void(int id)> m_fnExecute;
};
