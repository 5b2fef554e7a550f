#pragma once

// The areas a widget is painted in, as Qt hands them to it: the view tests
// check that a change repaints its own rectangle and not the whole window.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QWidget>

class PaintedAreas : public QObject
{
public:
    explicit PaintedAreas(QWidget& widget) : m_Widget(widget) { widget.installEventFilter(this); }
    ~PaintedAreas() override { m_Widget.removeEventFilter(this); }
    PaintedAreas(const PaintedAreas&) = delete;
    PaintedAreas& operator=(const PaintedAreas&) = delete;

    // Forgets what was painted so far.
    void Forget() { m_Region = QRegion(); }
    // Lets every paint already asked for happen, then forgets it.
    void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        Forget();
    }
    // The area painted since Forget or Settle, once a paint has come.
    QRegion Painted()
    {
        static_cast<void>(QTest::qWaitFor([this] { return !m_Region.isEmpty(); }, 5000));
        return m_Region;
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_Region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget& m_Widget;
    QRegion m_Region;
};
