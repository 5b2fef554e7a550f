#include "app/page_image_dialogs.h"

#include "app/app_settings.h"
#include "images/image_handle.h"
#include "images/image_record.h"
#include "images/image_wrapper.h"
#include "images/ui_text.h"
#include "platform/string_table.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

constexpr int IDS_RESOLUTION_CORRECTION = 24798;
constexpr int IDS_RESOLUTION_PAGE = 24799;
constexpr int IDS_RESOLUTION_X = 24800;
constexpr int IDS_RESOLUTION_Y = 24801;
constexpr int IDS_IMAGE_INFO = 24802;
constexpr int IDS_IMAGE_INFO_TEXT = 24803;

// Resolutions the dialog accepts.
constexpr int kLowestDpi = 1;
constexpr int kHighestDpi = 9600;

QSpinBox* dpiBox(int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(kLowestDpi, kHighestDpi);
    box->setValue(std::clamp(value, kLowestDpi, kHighestDpi));
    return box;
}

} // namespace

bool CPageImageDialogs::CorrectResolution(const std::string& path, int page, int& xDpi, int& yDpi)
{
    QDialog dialog;
    dialog.setWindowTitle(UiText(IDS_RESOLUTION_CORRECTION));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromUtf8(platform::FormatString(
                                     IDS_RESOLUTION_PAGE, {path, std::to_string(page)})),
                                 &dialog));
    auto* form = new QFormLayout;
    QSpinBox* x = dpiBox(xDpi, &dialog);
    QSpinBox* y = dpiBox(yDpi, &dialog);
    form->addRow(UiText(IDS_RESOLUTION_X), x);
    form->addRow(UiText(IDS_RESOLUTION_Y), y);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    xDpi = x->value();
    yDpi = y->value();
    return true;
}

bool CPageImageDialogs::WantsImageInfo() const
{
    return (g_VovViewBlock.Word(0) & kViewOptShowImageInfo) != 0;
}

void CPageImageDialogs::ShowImageInfo(const std::string& path, int page, CImage& image)
{
    int width = 0;
    int height = 0;
    int bits = 0;
    image.GetInfo(&width, &height, &bits);
    const ImageRecord* record = ImgRecord(image.Handle());
    const int xDpi = record != nullptr ? ImageGetXDpi(record) : 0;
    const int yDpi = record != nullptr ? ImageGetYDpi(record) : 0;
    const std::string info = platform::FormatString(
        IDS_IMAGE_INFO_TEXT,
        {path, std::to_string(page), std::to_string(width), std::to_string(height),
         std::to_string(bits), std::to_string(xDpi), std::to_string(yDpi)});
    QMessageBox box(QMessageBox::Information, UiText(IDS_IMAGE_INFO), QString::fromUtf8(info),
                    QMessageBox::Ok);
    box.exec();
}
