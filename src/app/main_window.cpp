#include "main_window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace
{

QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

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
