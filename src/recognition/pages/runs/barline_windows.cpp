/*
 * Measures the black in page windows by clipping a window to the page and to the caller's buffer,
 * then projecting it over the column runs or the row runs. The counts go to the buffer, while
 * their extremes and mean return with the clipped window. The other queries build on these
 * measurements and keep just the extremes they need. Callers can share one buffer between
 * measurements, but each non-empty one overwrites the counts from index 0.
 */
#include "recognition/pages/runs/barline_windows.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

namespace
{

// The window clipped to the page and to `capacity` columns (or rows).
BarWindow ClipToBuffer(const CRecognitionPage& page, const BarWindow& window, std::size_t capacity,
                       bool columns)
{
    BarWindow clipped = ClipToPage(page, window);
    // Capping at 32767 keeps the size within an int and the window within 16-bit extents. A short
    // buffer cuts the far end: columns 100 to 900 with 500 entries become 100 to 600, and the rest
    // goes unmeasured.
    const int limit = static_cast<int>(std::min<std::size_t>(capacity, 32767));
    if (columns)
        clipped.right = std::min(clipped.right, clipped.left + limit);
    else
        clipped.bottom = std::min(clipped.bottom, clipped.top + limit);
    return clipped;
}

} // namespace

bool IsHighResolution(const CRecognitionPage& page)
{
    return page.RecDpi() > kHighResolutionDpi;
}

int BarlineCountBufferSize(const CRecognitionPage& page)
{
    // Columns are counted with the row padding: 1000 pixels in rows of 128 bytes need 1024
    // entries, unless the height is larger.
    return std::max(page.Descriptor().m_nBytesPerRow * 8, page.Height());
}

BarWindow ClipToPage(const CRecognitionPage& page, const BarWindow& window)
{
    BarWindow clipped{std::max(window.left, 0), std::max(window.top, 0),
                      std::min(window.right, page.Width()), std::min(window.bottom, page.Height())};
    // A window wholly off the page would come out with right below left. On a page 1000 wide, 1200
    // to 1300 first becomes 1200 to 1000, and raising right to 1200 makes the width 0 instead of
    // negative.
    clipped.right = std::max(clipped.right, clipped.left);
    clipped.bottom = std::max(clipped.bottom, clipped.top);
    return clipped;
}

SRect ToSRect(const CRecognitionPage& page, const BarWindow& window)
{
    // Clipping a window that is already clipped changes nothing, so the measuring functions can
    // pass theirs through here.
    const BarWindow clipped = ClipToPage(page, window);
    return SRect{static_cast<std::int16_t>(clipped.left), static_cast<std::int16_t>(clipped.top),
                 static_cast<std::int16_t>(clipped.right), static_cast<std::int16_t>(clipped.bottom)};
}

WindowCounts MeasureColumns(const CRecognitionPage& page, const BarWindow& window,
                            std::span<std::int16_t> counts)
{
    WindowCounts measured;
    measured.window = ClipToBuffer(page, window, counts.size(), true);
    ProjectRect(page, ToSRect(page, measured.window), measured.min, measured.max, measured.mean,
                counts.data(), PageColumnRuns(page));
    return measured;
}

WindowCounts MeasureRows(const CRecognitionPage& page, const BarWindow& window,
                         std::span<std::int16_t> counts)
{
    WindowCounts measured;
    measured.window = ClipToBuffer(page, window, counts.size(), false);
    ProjectRectRows(page, ToSRect(page, measured.window), measured.min, measured.max, measured.mean,
                    counts.data(), PageRowRuns(page));
    return measured;
}

int LargestColumnCount(const CRecognitionPage& page, const BarWindow& window,
                       std::span<std::int16_t> counts)
{
    return MeasureColumns(page, window, counts).max;
}

int SmallestColumnCount(const CRecognitionPage& page, const BarWindow& window,
                        std::span<std::int16_t> counts)
{
    return MeasureColumns(page, window, counts).min;
}

bool HasEmptyRow(const CRecognitionPage& page, const BarWindow& window,
                 std::span<std::int16_t> counts)
{
    return MeasureRows(page, window, counts).min == 0;
}

SideStrips MeasureSideStrips(const CRecognitionPage& page, int lineLeft, int lineRight,
                             int stripWidth, int top, int bottom, std::span<std::int16_t> counts)
{
    // Near the page edge a strip narrows: lineLeft 5 with stripWidth 8 asks for -3 to 5 and
    // measures columns 0 to 5. A strip entirely off the page reports 0 for both extremes.
    const WindowCounts left =
        MeasureColumns(page, BarWindow{lineLeft - stripWidth, top, lineLeft, bottom}, counts);
    const WindowCounts right =
        MeasureColumns(page, BarWindow{lineRight, top, lineRight + stripWidth, bottom}, counts);
    return SideStrips{left.min, left.max, right.min, right.max};
}
