/*
 * Keeps the one pointer to the main window and, reading it afresh at each call, picks from it the
 * owner of message boxes and the resolution for measuring text.
 */
#include "main_window.h"

#include "platform/painter_dc.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace
{

// A QPointer turns null when its widget is destroyed, so GetMainWindow gives null then, not a
// stale address.
QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// Text is measured, never drawn: one pixel is enough.
constexpr int kMeasureSize = 1;

} // namespace

QWidget* GetMainWindow()
{
    return mainWindow().data();
}

void SetMainWindow(QWidget* window)
{
    mainWindow() = window;
}

QWidget* GetMessageOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return GetMainWindow();
}

std::unique_ptr<CDC> MakeMainWindowMeasureDC()
{
    // Stays 0 when there is neither a window nor a screen.
    int dpi = 0;
    if (const QWidget* window = GetMainWindow())
        dpi = window->logicalDpiY();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = static_cast<int>(screen->logicalDotsPerInchY());
    return CPainterDC::CreateImageDC(kMeasureSize, kMeasureSize, dpi);
}
