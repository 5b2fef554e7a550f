#pragma once
// The application's scanning over the scanner library (installed as the
// process's scan source) and the scanning dialogs: the scanner's own road
// one page at a time, the program's Scan dialog with the "Scanner" settings,
// the post-scan choices, the staff measure and threshold of a scanned page,
// and the choice of the scanner, kept in the settings.

#include "app/scanner_seam.h"

#include <optional>

class CScannerUi : public IScanner
{
public:
    bool IsTwainInstalled() override;
    int AcquireTwainImage(QWidget* owner, ImageRecordPtr& page) override;
    void ReportAcquireFailure(int status) override;
    bool RunScanDialog(QWidget* owner, ScanPages& pages) override;
    int RunPostScanChoice(int dialogId, const ScanPages& pages) override;
    int MeasureStaffSpace(const ImageRecord& page) override;
    void ConvertToBinary(ImageRecord& page, int threshold) override;
    void SelectScanner() override;
    bool OpenInImageDocument(ScanPages& pages) override;

private:
    // Whether the library starts, asked once: menus ask on every update.
    std::optional<bool> m_bInstalled;
};
