/*
 * Connects page preparation to the resolution and image info dialogs, and reads the stored option
 * that asks for the latter.
 */
#include "app/page_image_dialogs.h"

#include "app/app_settings.h"
#include "image_doc/qt_image_dialogs.h"

#include <QApplication>

bool CPageImageDialogs::CorrectResolution(const std::string& path, int page, int& xDpi, int& yDpi)
{
    ResolutionRequest request{path, page, xDpi, yDpi};
    CResolutionDlg dialog(request, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only after acceptance; a cancelled dialog returns false before xDpi or yDpi is
    // assigned.
    xDpi = request.nXDpi;
    yDpi = request.nYDpi;
    return true;
}

bool CPageImageDialogs::WantsImageInfo() const
{
    return (g_VovViewBlock.Word(0) & kViewOptShowImageInfo) != 0;
}

void CPageImageDialogs::ShowImageInfo(const std::string& path, int page, CImage& image)
{
    ShowWrapperInfo(image, path, page);
}
