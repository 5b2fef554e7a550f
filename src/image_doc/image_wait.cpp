/*
 * Puts a please-wait message in the main frame's status bar on construction and a ready message on
 * destruction, skipping either one while no application or frame exists.
 */
#include "image_doc/image_wait.h"
#include "image_doc/image_doc_strings.h"

#include "app/app.h"
#include "app/main_frame.h"
#include "platform/string_table.h"

#include <QStatusBar>

namespace
{

void showMessage(int id)
{
    CApp* app = GetApp();
    if (app == nullptr || app->GetMainFrame() == nullptr)
        return;
    app->GetMainFrame()->statusBar()->showMessage(QString::fromUtf8(platform::LoadString(id)));
}

} // namespace

CImageWait::CImageWait()
{
    showMessage(IDS_PLEASE_WAIT);
}

CImageWait::~CImageWait()
{
    showMessage(IDS_IMAGE_READY);
}
