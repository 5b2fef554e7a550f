/*
 * Measures how dark the columns or rows of a page window are, taking column counts from the column
 * runs and row counts from the row runs. Each measurement clips the window to the page and to the
 * caller's buffer, then projects it. The buffer is scratch that the next measurement overwrites,
 * so the short queries keep just the extremes they need.
 */
#include "recognition/pages/barline_windows.h"

#include "recognition/pages/page_descriptor.h"
#include "recognition/pages/projections.h"
#include "recognition/pages/run_lookup.h"

#include <algorithm>

namespace
{

// The window clipped to the page and to `capacity` columns (or rows).
BarWindow ClipToBuffer(const BarWindow& window, std::size_t capacity, bool columns)
{
    BarWindow clipped = ClipToPage(window);
    // With room for 100 counts, a window over columns 50 to 400 is cut to 50 to 150, so the
    // projection cannot write past the buffer.
    const int limit = static_cast<int>(std::min<std::size_t>(capacity, 32767));
    if (columns)
        clipped.right = std::min(clipped.right, clipped.left + limit);
    else
        clipped.bottom = std::min(clipped.bottom, clipped.top + limit);
    return clipped;
}

} // namespace

bool IsHighResolution()
{
    return RecDpi > kHighResolutionDpi;
}

int BarlineCountBufferSize()
{
    // One buffer serves both directions, so it takes the larger of the row's pixels, padding
    // included, and the page height.
    return std::max(g_PageDescriptor.m_nBytesPerRow * 8, g_PageDescriptor.m_nHeight);
}

BarWindow ClipToPage(const BarWindow& window)
{
    BarWindow clipped{std::max(window.left, 0), std::max(window.top, 0),
                      std::min(window.right, g_PageDescriptor.m_nWidth),
                      std::min(window.bottom, g_PageDescriptor.m_nHeight)};
    // A window wholly off the page would come out inverted: on a page 1000 wide, 1200 to 1300
    // becomes 1200 to 1000, and this makes it empty at 1200.
    clipped.right = std::max(clipped.right, clipped.left);
    clipped.bottom = std::max(clipped.bottom, clipped.top);
    return clipped;
}

SRect ToSRect(const BarWindow& window)
{
    const BarWindow clipped = ClipToPage(window);
    return SRect{static_cast<std::int16_t>(clipped.left), static_cast<std::int16_t>(clipped.top),
                 static_cast<std::int16_t>(clipped.right), static_cast<std::int16_t>(clipped.bottom)};
}

WindowCounts MeasureColumns(const BarWindow& window, std::span<std::int16_t> counts)
{
    WindowCounts measured;
    measured.window = ClipToBuffer(window, counts.size(), true);
    ProjectRect(ToSRect(measured.window), measured.min, measured.max, measured.mean, counts.data(),
                PageColumnRuns());
    return measured;
}

WindowCounts MeasureRows(const BarWindow& window, std::span<std::int16_t> counts)
{
    WindowCounts measured;
    measured.window = ClipToBuffer(window, counts.size(), false);
    ProjectRectRows(ToSRect(measured.window), measured.min, measured.max, measured.mean,
                    counts.data(), PageRowRuns());
    return measured;
}

int LargestColumnCount(const BarWindow& window, std::span<std::int16_t> counts)
{
    return MeasureColumns(window, counts).max;
}

int SmallestColumnCount(const BarWindow& window, std::span<std::int16_t> counts)
{
    return MeasureColumns(window, counts).min;
}

bool HasEmptyRow(const BarWindow& window, std::span<std::int16_t> counts)
{
    return MeasureRows(window, counts).min == 0;
}

SideStrips MeasureSideStrips(int lineLeft, int lineRight, int stripWidth, int top, int bottom,
                             std::span<std::int16_t> counts)
{
    // Both strips go through the same buffer, so the left extremes are taken before the right
    // strip overwrites the counts. Near the page edge a strip is narrower than stripWidth.
    const WindowCounts left = MeasureColumns(BarWindow{lineLeft - stripWidth, top, lineLeft, bottom}, counts);
    const WindowCounts right =
        MeasureColumns(BarWindow{lineRight, top, lineRight + stripWidth, bottom}, counts);
    return SideStrips{left.min, left.max, right.min, right.max};
}
