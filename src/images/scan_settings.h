#pragma once
// The Scan dialog's settings block ("Settings\nScanner\n0", setting 20, 10
// bytes) and the small rules of the dialog that need no window: the
// resolution advice after a scan and after a preview, the resolution bar's
// page steps, the percent texts, and the crop frame in inches.
//
//   byte size meaning                                             default
//   0    1    flags: 0x01 crop-frame editing, 0x02 Deskew,         0x97
//             0x04 Preview on opening, 0x08 the scanner's own
//             interface, 0x10 Cropping, 0x20 Invert Image,
//             0x40 Override Grey, 0x80 use the recommended resolution
//   1    1    flags: 0x01 Multiple                                 0x01
//   2    2    resolution in dpi, little-endian                    350
//   4    2    brightness -100..100, signed                        -10
//   6    2    contrast -100..100, signed                          0
//   8    1    black-and-white threshold 0..255                    176
//   9    1    source: 0 Manual (flatbed), 1 Automatic (feeder)    0

#include "platform/scan_source.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::uint8_t kScanCropEditing = 0x01;
inline constexpr std::uint8_t kScanDeskew = 0x02;
inline constexpr std::uint8_t kScanPreviewOnOpen = 0x04;
inline constexpr std::uint8_t kScanOwnInterface = 0x08;
inline constexpr std::uint8_t kScanCropping = 0x10;
inline constexpr std::uint8_t kScanInvert = 0x20;
inline constexpr std::uint8_t kScanOverrideGrey = 0x40;
inline constexpr std::uint8_t kScanUseRecommended = 0x80;
inline constexpr std::uint8_t kScanMultiple = 0x01;

inline constexpr std::size_t kScannerBlockSize = 10;
using ScannerBlockBytes = std::array<std::uint8_t, kScannerBlockSize>;

// The resolutions the dialog offers, in dpi.
inline constexpr int kScanMinDpi = 150;
inline constexpr int kScanMaxDpi = 600;
// Previews are scanned at this resolution.
inline constexpr int kPreviewDpi = 100;
// The most pages one run scans.
inline constexpr int kMaxScanPages = 32;

struct ScannerSettings {
    std::uint8_t m_bFlags = 0x97;
    std::uint8_t m_bFlags2 = kScanMultiple;
    std::uint16_t m_wResolution = 350;
    std::int16_t m_nBrightness = -10;
    std::int16_t m_nContrast = 0;
    std::uint8_t m_bThreshold = 176;
    std::uint8_t m_bSource = 0;

    static ScannerSettings Decode(const ScannerBlockBytes& bytes);
    ScannerBlockBytes Encode() const;
    bool operator==(const ScannerSettings&) const = default;
};

// The resolution to propose after a scan at `resolution` whose staff
// spacing measured `spacing` pixels: resolution x 23 / spacing to tens of
// dpi, within 150..600; 0 when no spacing was measured or it lies within 4
// pixels of 23.
int ScanResolutionProposal(int resolution, int spacing);
// Whether the proposal is asked: not within 10 dpi of the resolution, and
// not after two Reset answers in a row.
bool AskResolutionProposal(int proposal, int resolution, int resetCount);
// The resolution a preview at 100 dpi recommends: 2300 / spacing to tens of
// dpi within 150..600; 0 without a spacing.
int PreviewRecommendedResolution(int spacing);
// The resolution bar's page step from `position` to the next multiple of 25
// up or down, within 150..600.
int ResolutionPageStep(int position, bool up);
// "%+d %" of a value, "0" for zero.
std::string ScanPercentText(int value);
// The threshold as the percent its bar shows: MulDiv(201, threshold, 256)
// - 100, the division rounding halves away from zero.
int ThresholdPercent(int threshold);

// The crop frame, kept in the preview's displayed pixels, in inches of a
// page of `pageWidth` x `pageHeight` inches shown `shownWidth` x
// `shownHeight` displayed pixels: each edge measured from the centre and
// kept on the page.
platform::ScanFrame CropFrameToInches(int left, int top, int right, int bottom, int shownWidth,
                                      int shownHeight, double pageWidth, double pageHeight);
