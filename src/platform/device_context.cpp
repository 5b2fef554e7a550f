#include "device_context.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{

// Serial numbers of created fonts; 0 is "not created".
std::uint64_t g_nNextFontSerial = 1;

} // namespace

void CDC::FillSolidRects(std::span<const LRect> rects, COLORREF colour)
{
    for (const LRect& rect : rects)
        FillSolidRect(rect, colour);
}

bool CDC::BitBltRows(int x, int y, int width, const CDC& source, int sourceX,
                     std::span<const int> sourceRows)
{
    bool drawn = true;
    for (std::size_t row = 0; row < sourceRows.size(); ++row)
        drawn = BitBlt(x, y + static_cast<int>(row), width, 1, source, sourceX, sourceRows[row],
                       SRCCOPY) &&
                drawn;
    return drawn;
}

bool CFont::CreateFontIndirect(const LogFont& description)
{
    if (description.lfFaceName.empty() || std::abs(description.lfHeight) > kMaxHeight)
        return false;
    m_Description = description;
    m_Description.lfFaceName.resize(
        std::min<std::size_t>(m_Description.lfFaceName.size(), kMaxFaceName));
    m_nSerial = g_nNextFontSerial++;
    return true;
}

bool CFont::CreatePointFontIndirect(const LogFont& description, const CDC& dc)
{
    // Tenths of a point to logical units: 720 tenths to the inch, rounded to
    // the nearest unit; the result is a character height. The sizes callers
    // give are already scaled to the device by the drawing's ratio, which on
    // a printer holds the printer's resolution: there a point counts at the
    // screen's 96 dpi, so that printed text keeps its size against the music.
    const std::int64_t tenths = std::abs(description.lfHeight);
    const std::int64_t dpi = PointSizeDpi(dc);
    LogFont converted = description;
    converted.lfHeight = -static_cast<int>(std::min<std::int64_t>(
        (tenths * dpi + 360) / 720, static_cast<std::int64_t>(kMaxHeight) + 1));
    return CreateFontIndirect(converted);
}

int PointSizeDpi(const CDC& dc)
{
    constexpr int kScreenDpi = 96;
    return dc.IsPrinting() ? kScreenDpi : dc.GetDeviceCaps(LOGPIXELSY);
}
