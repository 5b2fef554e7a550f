/*
 * Connects the application's scanner interface to the scan library's acquisition, dialogs and
 * measures. The chosen scanner's name lives in the settings: SelectScanner stores it, and both
 * ways of scanning hand it to the library first. Scanned pages arrive behind image handles, whose
 * 1-bit pages have another sense than bare records, so they are converted on the way out, and a
 * copy is converted the other way for measuring.
 */
#include "app/scanner_ui.h"

#include "app/app.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "images/image_handle.h"
#include "images/pixel_ops.h"
#include "images/scan_choice_dialogs.h"
#include "images/scan_dialog.h"
#include "images/skew_estimate.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"

#include <QInputDialog>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace
{

constexpr int IDS_SCANNER_NOT_READY = 24633;
constexpr int IDS_SCANNING = 333;
// The scanner chosen with Select Scanner; empty for the first one found.
constexpr std::string_view kScannerSection = "Settings";
constexpr std::string_view kScannerDeviceKey = "ScannerDevice";

// Read again before each scan, so a new choice takes effect without a restart.
void useChosenDevice()
{
    SetScanDeviceName(platform::GetProfileString(kScannerSection, kScannerDeviceKey, ""));
}

// A page behind a handle as a record of the image library: a 1-bit page
// crosses back into the library's sense.
ImageRecordPtr takeLibraryRecord(ImageHandle& handle)
{
    // The record is moved out before the handle is released, so the page survives and the caller
    // owns it. `handle` must not be null; a handle without a record gives null.
    ImageRecordPtr record = std::move(handle->m_pRecord);
    handle.reset();
    if (record != nullptr && ImageGetBitCount(record.get()) == 1) {
        Invert(record.get());
        ImgWriteBinaryPalette(record.get(), false);
    }
    return record;
}

} // namespace

bool CScannerUi::IsTwainInstalled()
{
    // The library is asked once, and its answer is kept for the life of this object.
    if (!m_bInstalled)
        m_bInstalled = ::IsTwainInstalled();
    return *m_bInstalled;
}

int CScannerUi::AcquireTwainImage(QWidget* owner, ImageRecordPtr& page)
{
    useChosenDevice();
    CQtScanWait wait{owner};
    ImageHandle handle;
    if (ImgAcquire(wait, true, &handle, false) != 0)
        return -1;
    page = takeLibraryRecord(handle);
    // A successful status without a record still counts as a failure.
    return page != nullptr ? 0 : -1;
}

void CScannerUi::ReportAcquireFailure(int status)
{
    if (status == 0)
        return;
    platform::Message message;
    message.textId = IDS_SCANNER_NOT_READY;
    message.captionId = IDS_SCANNING;
    message.detail = ImgAcquireError();
    message.icon = platform::MsgIcon::Information;
    platform::ShowMessage(message);
}

bool CScannerUi::RunScanDialog(QWidget* owner, ScanPages& pages)
{
    useChosenDevice();
    ScannerBlockBytes bytes{};
    // The dialog works on settings decoded from a copy, so cancelling leaves the global block
    // untouched.
    std::copy_n(g_ScannerBlock.Data(), bytes.size(), bytes.begin());
    CQtScanDialogQuestions questions{owner};
    CScanDlg dialog{owner, ScannerSettings::Decode(bytes), questions};
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The block is written only after a scan.
    const ScannerBlockBytes kept = dialog.Settings().Encode();
    std::copy(kept.begin(), kept.end(), g_ScannerBlock.Data());
    // Pages are added behind those already in the list, and a handle without a record is skipped.
    for (ImageHandle& handle : dialog.TakePages())
        if (ImageRecordPtr record = takeLibraryRecord(handle))
            pages.push_back(std::move(record));
    return !pages.empty();
}

int CScannerUi::RunPostScanChoice(int dialogId, const ScanPages& /*pages*/)
{
    QWidget* owner = QApplication::activeWindow();
    if (dialogId == IDD_POSTSCAN_CHOICE_NEXT)
        return CScanUiChoiceDlg{owner}.Ask();
    return CScanChoiceDlg{owner}.Ask();
}

int CScannerUi::MeasureStaffSpace(const ImageRecord& page)
{
    // The page is const and the palette step below changes its image, so a copy is measured. If
    // the copy cannot be made the answer is 0, the same as for no staff space found.
    ImageHandle handle = ImageMakeObject<ImageSlot>();
    if (handle == nullptr || (handle->m_pRecord = ImageNew()) == nullptr ||
        ImageCopy(handle->m_pRecord.get(), &page) != kImageOk)
        return 0;
    // Into the handles' sense, which the measure reads.
    ImgFixPalette(handle.get(), nullptr);
    // Starts at 0, so an estimate that sets nothing reports none found. A resolution of 0 in the
    // page's header is raised to 1.
    int spacing = 0;
    ImgEstimateSkew(handle.get(), true, &spacing, std::max(1, ImageGetYDpi(&page)));
    return spacing;
}

void CScannerUi::ConvertToBinary(ImageRecord& page, int threshold)
{
    ImageToBinary(&page, threshold);
}

void CScannerUi::SelectScanner()
{
    const std::vector<platform::ScanDeviceInfo> devices = ImgListSources();
    if (devices.empty()) {
        // Any non-zero status will do here: it only makes the message appear.
        ReportAcquireFailure(-1);
        return;
    }
    QStringList names;
    const std::string chosen = platform::GetProfileString(kScannerSection, kScannerDeviceKey, "");
    // The first scanner is preselected when the stored name is empty or not in the list.
    int current = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        names << QString::fromStdString(devices[i].name + "  " + devices[i].description);
        if (devices[i].name == chosen)
            current = static_cast<int>(i);
    }
    bool ok = false;
    const QString answer =
        QInputDialog::getItem(QApplication::activeWindow(), QStringLiteral("Select Scanner"),
                              QStringLiteral("Scanner:"), names, current, false, &ok);
    if (!ok)
        return;
    // An answer that is not found gives -1, which becomes the largest size_t and fails the bounds
    // test. Names and devices share their order, so the row finds the device, and its name is
    // stored without the description.
    const auto index = static_cast<std::size_t>(names.indexOf(answer));
    if (index < devices.size())
        platform::WriteProfileString(kScannerSection, kScannerDeviceKey, devices[index].name);
}

bool CScannerUi::OpenInImageDocument(ScanPages& pages)
{
    return ImageDocuments().OpenScanPages(pages);
}
