/*
 * Queues the command on a zero-delay timer and drops it if no frame exists when it fires.
 */
#include "app/posted_command.h"

#include "app/app.h"
#include "app/main_frame.h"

#include <QTimer>

void PostMainFrameCommand(int id)
{
    QTimer::singleShot(0, [id] {
        CApp* app = GetApp();
        if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr)
            frame->ExecuteCommand(id);
    });
}
