#pragma once
// Scanners, in the terms the acquisition speaks: a source opened for one
// acquisition, five settable capabilities (contrast, brightness, the two
// resolutions, bit depth), a scan frame in inches that the device may not
// take exactly, and one page read at a time until the feeder is empty. The
// SANE library stands behind it in the program (sane_scan_source.h); tests
// stand in devices of their own.
//
// A session belongs to the thread that opened it, except Cancel, which any
// thread may call while a page is being read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// The capabilities a request may set, with the numbers the acquisition's
// requests carry for them.
enum class ScanCapability : std::uint16_t {
    Contrast = 0x1103,    // -1000..1000, tenths of a percent
    Brightness = 0x1101,  // -1000..1000, tenths of a percent
    XResolution = 0x1118, // dots per inch
    YResolution = 0x1119, // dots per inch
    BitDepth = 0x112B,    // 1 black and white, 8 grey
};

// A scan frame: the edges of the scanned area in inches from the top-left
// corner of the glass.
struct ScanFrame {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// How a device took a setting or a frame.
enum class ScanFit {
    Exact,   // read back as requested
    Inexact, // taken, but the device uses the value it gives back
    Refused, // not taken; the device keeps what it had
};

// One page as the device sends it: rows from the top, each `bytesPerLine`
// long; depth 1 with a set bit black (the device's own sense), depth 8 grey
// with 0 black.
struct ScannedPage {
    int width = 0;
    int height = 0;
    int depth = 0;
    int dpi = 0; // the vertical resolution scanned at; 0 when the device does not say
    std::size_t bytesPerLine = 0;
    std::vector<std::uint8_t> pixels;
};

enum class ScanReadResult {
    Page,        // a whole page in the out page
    NoDocuments, // the feeder is empty
    Cancelled,   // Cancel was called, or the user cancelled at the device
    Failed,      // the device failed; see LastError
};

// One of a device's own settings, as its settings dialog shows it. Values
// travel as text: "yes" or "no" for a switch, a decimal number, a list entry.
struct ScanDeviceSetting {
    enum class Kind {
        Switch, // on or off
        Number, // an integer, or a decimal number when `bDecimal`
        Choice, // one entry of `choices`
        Text,   // free text
    };
    std::string name;  // the device's name for it
    std::string title; // what the dialog shows
    std::string description;
    std::string group; // the heading it falls under; "" for none
    std::string unit;  // "dpi", "mm", "%", ... ; "" for none
    Kind kind = Kind::Text;
    bool bDecimal = false;
    bool bRange = false; // a Number limited to minimum..maximum
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0; // 0 for any
    std::vector<std::string> choices;
    std::string value;
    bool bActive = true; // the device uses it in its present state
};

// A scanner known to the library: the name to open it by and a text to show.
struct ScanDeviceInfo {
    std::string name;
    std::string description;
};

class IScanSession
{
public:
    virtual ~IScanSession() = default;

    // Grey (8 bits) or black and white (1 bit) pages; false when the device
    // can do neither.
    virtual bool SetGrey(bool grey) = 0;
    // Sets one capability, the value fitted to what the device allows
    // (FitScanValue); `actual` gets what the device reads back. Refused when
    // the device has no such setting or refuses it.
    virtual ScanFit SetCapability(ScanCapability capability, std::int32_t value,
                                  std::int32_t* actual) = 0;
    // Sets the frame; `actual` gets what the device reads back.
    virtual ScanFit SetFrame(const ScanFrame& requested, ScanFrame* actual) = 0;
    // Takes pages from the document feeder, when the device has one; false
    // when it has none.
    virtual bool UseFeeder(bool feeder) = 0;
    // Scans one page.
    virtual ScanReadResult ReadPage(ScannedPage* page) = 0;
    // Stops a ReadPage on another thread, which then returns Cancelled; a
    // later ReadPage scans anew.
    virtual void Cancel() = 0;
    // The device's description of the latest failure.
    virtual std::string LastError() const = 0;
    // Every setting of the device's own that can be set, in the device's
    // order, with its present value; what the device's settings dialog shows.
    virtual std::vector<ScanDeviceSetting> DeviceSettings() = 0;
    // Sets one of them from its text; false when the device refuses it. The
    // source keeps what it took for the sessions it opens later.
    virtual bool SetDeviceSetting(const std::string& name, const std::string& value) = 0;
};

// Results of IScanSource::Open, in the acquisition's numbers.
enum class ScanOpenResult {
    Opened = 0,
    NotLoaded = -1, // the scanner library does not start
    NotOpened = -2, // the device named does not open
    NoDevice = -3,  // no device is known
};

class IScanSource
{
public:
    virtual ~IScanSource() = default;

    // Whether the scanner library starts, without looking for devices.
    virtual bool IsInstalled() = 0;
    // Every device the library finds. This probes every kind of connection
    // (network and USB included) and may take seconds: call it only when the
    // user asks for scanners.
    virtual std::vector<ScanDeviceInfo> ListDevices() = 0;
    // Starts the library and opens the device `name`, or the first device
    // found when `name` is empty. The library stops when the session ends.
    virtual ScanOpenResult Open(const std::string& name,
                                std::unique_ptr<IScanSession>* session) = 0;
};

// What a device allows for a setting.
struct ScanConstraint {
    enum class Kind { None, Range, List } kind = Kind::None;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::vector<std::int32_t> values; // a list; its first entry is the reference
};

// `value` fitted to `constraint`: a range clamps it between its ends (the
// step is not applied); a list keeps a value it holds, and otherwise gives
// the entry nearest to it (the lower of two as near); an empty list or no
// constraint leaves it as it is.
std::int32_t FitScanValue(const ScanConstraint& constraint, std::int32_t value);

} // namespace platform
