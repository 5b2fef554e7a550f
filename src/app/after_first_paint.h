#pragma once
// Work that start-up leaves until the program is on the screen: run once, by
// the event loop, after the first paint of the main window (with the
// document windows it holds), never before it, so that on a busy or single
// core nothing it starts competes with the first picture the user waits for.

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

class CAfterFirstPaint : public QObject
{
public:
    // Watches the paints of `window` and its children for `work`.
    CAfterFirstPaint(const QWidget& window, std::function<void()> work);
    ~CAfterFirstPaint() override;
    CAfterFirstPaint(const CAfterFirstPaint&) = delete;
    CAfterFirstPaint& operator=(const CAfterFirstPaint&) = delete;

    // Whether the window has been painted.
    bool Painted() const { return m_bPainted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the work unless it has run.
    void run();

    const QWidget& m_Window;
    std::function<void()> m_fnWork;
    bool m_bPainted = false;
};
