#include "main_window.h"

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
