#pragma once
// What scanning asks of the page-image subsystem: the scanner, its dialogs,
// the page measures and the image documents. The scanning subsystem installs
// its own; this default has no scanner.

#include "images/image_record.h"

class QWidget;

class IScanner
{
public:
    virtual ~IScanner() = default;
    // Whether a scanner driver is installed. Called on the user-interface
    // thread at start: it answers from what is known without probing
    // devices, which may take seconds.
    virtual bool IsTwainInstalled() { return false; }
    // One page through the scanner's own interface: 0 with the page in
    // `page`, non-zero when cancelled or failed.
    virtual int AcquireTwainImage(QWidget* /*owner*/, ImageRecordPtr& /*page*/) { return 1; }
    // Shows the acquisition's failure, when the status is one.
    virtual void ReportAcquireFailure(int /*status*/) {}
    // The program's Scan dialog, its page size preset to entry 2; true when
    // it ended with OK, the scanned pages added to `pages`.
    virtual bool RunScanDialog(QWidget* /*owner*/, ScanPages& /*pages*/) { return false; }
    // The post-scan choice dialog (182 or 20780): 1 save and recognise, 1024
    // open in the image editor, 1025 scan the next page, 2 cancel.
    virtual int RunPostScanChoice(int /*dialogId*/, const ScanPages& /*pages*/) { return 2; }
    // The page's typical staff-space height in pixels; 0 when none is found.
    virtual int MeasureStaffSpace(const ImageRecord& /*page*/) { return 0; }
    // Turns a page of more than one bit into one bit with the threshold.
    virtual void ConvertToBinary(ImageRecord& /*page*/, int /*threshold*/) {}
    // File > Scan Music > Select Scanner.
    virtual void SelectScanner() {}
    // Opens the pages in a new image document, which takes every page it can
    // hold; false, the pages left, when there are no image documents.
    virtual bool OpenInImageDocument(ScanPages& /*pages*/) { return false; }
};
