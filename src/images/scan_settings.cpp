/*
 * Packs the scanner settings into ten bytes and back, and does the dialog's arithmetic on plain
 * values, with no state held between calls. Both kinds of resolution advice scale by the measured
 * staff spacing and end in the same rounding. A result of 0 means no advice, and the check before
 * the question treats it so.
 */
#include "images/scan_settings.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The staff spacing, in pixels, the recognition reads best, and how far a
// page may lie from it without a question.
constexpr int kScanIdealSpacing = 23;
constexpr int kScanSpacingTolerance = 4;
// A proposal this close to the resolution is not worth a question.
constexpr int kScanProposalTolerance = 10;
// After this many Reset answers in a row no more questions come.
constexpr int kScanMaxResets = 1;
constexpr int kScanResolutionPage = 25;

// Drops the last digit before clamping, so 473 becomes 470 and 766 becomes 600.
int scanDpiToTens(long long dpi)
{
    return static_cast<int>(std::clamp<long long>(dpi / 10 * 10, kScanMinDpi, kScanMaxDpi));
}

} // namespace

ScannerSettings ScannerSettings::Decode(const ScannerBlockBytes& b)
{
    ScannerSettings settings;
    settings.m_bFlags = b[0];
    settings.m_bFlags2 = b[1];
    settings.m_wResolution = static_cast<std::uint16_t>(b[2] | b[3] << 8);
    // The cast to 16 bits restores the sign: bytes F6 FF read as 65526 and become -10.
    settings.m_nBrightness = static_cast<std::int16_t>(b[4] | b[5] << 8);
    settings.m_nContrast = static_cast<std::int16_t>(b[6] | b[7] << 8);
    settings.m_bThreshold = b[8];
    settings.m_bSource = b[9];
    return settings;
}

ScannerBlockBytes ScannerSettings::Encode() const
{
    const auto low = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto high = [](int v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    return {m_bFlags,           m_bFlags2,
            low(m_wResolution), high(m_wResolution),
            low(m_nBrightness), high(m_nBrightness),
            low(m_nContrast),   high(m_nContrast),
            m_bThreshold,       m_bSource};
}

int ScanResolutionProposal(int resolution, int spacing)
{
    if (spacing <= 0 || std::abs(spacing - kScanIdealSpacing) <= kScanSpacingTolerance)
        return 0;
    // At 350 dpi a spacing of 17 gives 8050 / 17 = 473, so 470 is proposed.
    return scanDpiToTens(static_cast<long long>(resolution) * kScanIdealSpacing / spacing);
}

bool AskResolutionProposal(int proposal, int resolution, int resetCount)
{
    // A difference of exactly 10 dpi asks nothing; reset counts 0 and 1 still allow the question,
    // 2 does not.
    return proposal != 0 && std::abs(proposal - resolution) > kScanProposalTolerance &&
           resetCount <= kScanMaxResets;
}

int PreviewRecommendedResolution(int spacing)
{
    if (spacing <= 0)
        return 0;
    // No tolerance applies here: even the ideal spacing of 23 gives 100, raised to 150.
    return scanDpiToTens(kScanIdealSpacing * kPreviewDpi / spacing);
}

int ResolutionPageStep(int position, bool up)
{
    // Subtracting 1 makes a position already on a multiple move down: 175 goes to 150, not to
    // itself.
    const int next = up ? (position / kScanResolutionPage + 1) * kScanResolutionPage
                        : (position - 1) / kScanResolutionPage * kScanResolutionPage;
    return std::clamp(next, kScanMinDpi, kScanMaxDpi);
}

std::string ScanPercentText(int value)
{
    if (value == 0)
        return "0";
    return (value > 0 ? "+" : "") + std::to_string(value) + " %";
}

int ThresholdPercent(int threshold)
{
    const int product = 201 * threshold;
    // Adding half the divisor rounds to nearest: 176 gives 35376, then 138, and so 38 percent.
    const int quotient = (std::abs(product) + 128) / 256;
    return (product < 0 ? -quotient : quotient) - 100;
}

platform::ScanFrame CropFrameToInches(int left, int top, int right, int bottom, int shownWidth,
                                      int shownHeight, double pageWidth, double pageHeight)
{
    // Without a shown size the whole page is the frame, which also avoids dividing by zero.
    if (shownWidth < 1 || shownHeight < 1)
        return {0.0, 0.0, pageWidth, pageHeight};
    const auto edge = [](int at, int shown, double page) {
        // With 200 pixels showing 8 inches, pixel 50 lies 50 left of the centre: 4 - 2 = 2 inches.
        const double inches = page / 2 + (at - (shown + 1) / 2) * page / shown;
        return std::clamp(inches, 0.0, page);
    };
    return {edge(left, shownWidth, pageWidth), edge(top, shownHeight, pageHeight),
            edge(right, shownWidth, pageWidth), edge(bottom, shownHeight, pageHeight)};
}
