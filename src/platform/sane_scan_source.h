#pragma once
// The scanners of the SANE library (libsane) behind IScanSource. The library
// is loaded when a scan is first asked for (sane_library.h); every session
// starts it and stops it when it ends, so nothing stays open between scans.
//
// The capabilities map onto SANE's well-known options: "contrast" and
// "brightness" (the tenths of a percent made percent), "x-resolution" and
// "y-resolution" or else "resolution", "mode" with "depth" (grey: a grey
// mode at depth 8; black and white: a line-art mode, or else a grey mode at
// depth 1), the frame as "tl-x", "tl-y", "br-x", "br-y" in millimetres, and
// the feeder as the entry of "source" that names one. A value is fitted to
// the option's range or list; a device that rounds it (SANE_INFO_INEXACT) or
// reads back another value makes the setting inexact. The device's own
// settings are its settable options of one value (switches, numbers, lists
// and texts; no buttons or arrays), under the titles of their groups.

#include "platform/scan_source.h"

#include <string>
#include <utility>
#include <vector>

namespace platform
{

// An option of the device's own, by its SANE name, with its value as text
// ("yes"/"no" for a switch, a number, or a list entry).
using ScanDeviceOption = std::pair<std::string, std::string>;

class CSaneScanSource final : public IScanSource
{
public:
    // `deviceOptions` are set, in order, on every device opened; the device
    // settings a session sets join them (the latest value of each).
    explicit CSaneScanSource(std::vector<ScanDeviceOption> deviceOptions = {});

    bool IsInstalled() override;
    std::vector<ScanDeviceInfo> ListDevices() override;
    ScanOpenResult Open(const std::string& name, std::unique_ptr<IScanSession>* session) override;

private:
    std::vector<ScanDeviceOption> m_DeviceOptions;
};

} // namespace platform
