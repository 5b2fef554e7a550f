#pragma once
// Acquiring pages from a scanner: a queue of capability requests that the
// scan dialogs fill (contrast, brightness, the resolutions, the bit depth,
// the scan frame), applied in order to the device at the next acquisition,
// and the acquisition itself, into an image handle or into a TIFF file.
//
// Every acquisition opens the device and closes it again; nothing stays open
// between scans. The page is read on a worker thread while the caller's
// IScanTransferWait keeps the user interface going (its window disabled) and
// may cancel. Requests, the frame and the installed source are process-wide
// and belong to the user-interface thread.

#include "images/image_handle.h"
#include "platform/scan_source.h"
#include "platform/service_slot.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The request kinds of ImgRequestCapability; other kinds are ignored.
inline constexpr int kScanRequestContrast = 3;
inline constexpr int kScanRequestBrightness = 4;
inline constexpr int kScanRequestXResolution = 5;
inline constexpr int kScanRequestYResolution = 6;
inline constexpr int kScanRequestBitDepth = 7;

// A queued request: the capability's number and the value; capability 0
// stands for setting the scan frame.
struct ScanRequest {
    std::uint16_t capability = 0;
    std::int32_t value = 0;
};

// The most pages one feeder acquisition writes into its file.
inline constexpr int kMaxFeederPages = 32;

// The TIFF format code of the feeder's file: CCITT Group 4.
inline constexpr int kScanFileFormat = 262184;

// The caller's side of a transfer: the device's own settings when the
// scanner's interface is asked for, and the wait for a page read on the
// worker thread.
class IScanTransferWait
{
public:
    virtual ~IScanTransferWait() = default;
    // Shows the device's own settings before the transfer, the session
    // taking each change at once; false when the user cancels the scan there.
    // Without a user interface the device scans as it is set.
    virtual bool ShowDeviceSettings(platform::IScanSession& /*session*/) { return true; }
    // Runs until Finished has been called (which may happen before Wait
    // starts). `cancel` stops the transfer; it may be called any number of
    // times.
    virtual void Wait(const std::function<void()>& cancel) = 0;
    // Called once per transfer from the worker thread when it ends.
    virtual void Finished() = 0;
};

// The plain wait: blocks the calling thread until the transfer ends.
class CBlockingScanWait : public IScanTransferWait
{
public:
    void Wait(const std::function<void()>& cancel) override;
    void Finished() override;

private:
    struct State;
    std::shared_ptr<State> m_pState = MakeState();
    static std::shared_ptr<State> MakeState();
};

// The scanner library acquisitions go through, and the device chosen ("" for
// the first device found). The source stays the caller's; null has no
// scanner.
void SetScanSource(platform::IScanSource* source);
platform::IScanSource* GetScanSource();
platform::CServiceSlot<platform::IScanSource*>& ScanSourceSlot();
void SetScanDeviceName(const std::string& name);
const std::string& GetScanDeviceName();

// True when the scanner library starts; does not look for devices.
bool IsTwainInstalled();
// Every device the library finds (slow: see IScanSource::ListDevices).
std::vector<platform::ScanDeviceInfo> ImgListSources();

// Appends a request of kind 3..7 (the table above); other kinds add nothing.
void ImgRequestCapability(int kind, int value);
// Stores the scan frame (inches) and appends a frame request.
void ImgSetScanFrame(double left, double top, double right, double bottom);
// The requests not yet applied, oldest first.
const std::vector<ScanRequest>& ImgPendingRequests();
void ImgClearRequests();

// One page into a new handle, in handle sense (a 1-bit page with a set bit
// white; a grey page as the device sent it, 0 black). The requests are
// applied first; a frame the device takes only inexactly is widened to cover
// the one requested and the page is cropped back to it. With
// `showInterface` the device's own settings come next (`wait`), and what the
// user sets there is scanned uncropped. 0 with the page;
// -1 on any failure or a cancelled transfer, the handle left empty. The
// queue is emptied once a page came; a device that does not open leaves it.
int ImgAcquire(IScanTransferWait& wait, bool showInterface, ImageHandle* handle, bool grey);

// Pages from the document feeder into one Group 4 TIFF file at `path`, until
// the feeder is empty, `maxPages` pages (at most kMaxFeederPages) have come
// or the transfer is cancelled; grey pages are thresholded at `threshold`
// first (a pixel below it black). The frame is set without read-back or
// crop; `showInterface` shows the device's own settings before the first
// page. 0 when at least one page was written; -1 otherwise. The queue is
// emptied once the device opened.
int ImgAcquireToFile(IScanTransferWait& wait, const char* path, bool showInterface, bool grey,
                     int maxPages, int threshold);

// Why the latest acquisition failed, as the device or the page limits say
// ("the device announces a page of ..."); empty when it did not fail, was
// cancelled or the device gave no reason. Shown as the detail of the
// failure's message.
const std::string& ImgAcquireError();

// The page of a device as a record of the image library (library sense: a
// set bit black), with the resolution read back from the device. Null when
// the page has an unsupported depth or memory runs out.
ImageRecordPtr ImageFromScannedPage(const platform::ScannedPage& page, int dpi);
