// The view's posted commands: they wait for the handler that posted them to
// return, and run before the view's next key or mouse event even when that
// event is handled first, as X input waiting in the same batch is.

#include "app/view_command_queue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A scroll area, as the notation view is: clicks reach its viewport, keys
// the area itself.
class RecordingView : public QScrollArea
{
public:
    explicit RecordingView(std::vector<std::string>& log) : m_log(log) {}

protected:
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_log.push_back("press");
        return QScrollArea::viewportEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        m_log.push_back("key " + event->text().toStdString());
    }

private:
    std::vector<std::string>& m_log;
};

QMouseEvent press()
{
    return {QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier};
}

class ViewCommandQueueTest : public ::testing::Test
{
protected:
    std::vector<std::string> log;
    std::unique_ptr<RecordingView> view = std::make_unique<RecordingView>(log);
    // Command 0 closes the view; the others are written down.
    CViewCommandQueue* queue = new CViewCommandQueue(*view, view->viewport(), [this](int id) {
        if (id == 0)
            view.reset();
        else
            log.push_back("command " + std::to_string(id));
    });
};

TEST_F(ViewCommandQueueTest, ACommandRunsOnceThePosterHasReturned)
{
    queue->Post(1);
    queue->Post(2);
    EXPECT_TRUE(log.empty());
    QApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"command 1", "command 2"}));
    QApplication::processEvents();
    EXPECT_EQ(log.size(), 2U) << "a command ran twice";
}

TEST_F(ViewCommandQueueTest, CommandsRunBeforeTheNextClickOrKeyTheViewHandles)
{
    queue->Post(1);
    QMouseEvent click = press();
    QApplication::sendEvent(view->viewport(), &click);
    queue->Post(2);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
    QApplication::sendEvent(view.get(), &key);
    QApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"command 1", "press", "command 2", "key c"}));
}

TEST_F(ViewCommandQueueTest, ACommandThatClosesTheViewTakesTheClickWithIt)
{
    QPointer<QWidget> viewport = view->viewport();
    queue->Post(0);
    queue->Post(8); // never runs: the view and its queue are gone
    QMouseEvent click = press();
    QApplication::sendEvent(viewport, &click);
    EXPECT_TRUE(viewport.isNull());
    QApplication::processEvents();
    EXPECT_TRUE(log.empty());
}

} // namespace
