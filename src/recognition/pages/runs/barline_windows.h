#pragma once
// Measuring windows of a page for the barline stages: column counts and
// row counts of a window, after the window is clipped to the page.
//
// Every measurement writes into the caller's count buffer (the column-count
// buffer of the barline detection), one count per column or row of the
// clipped window from index 0. A window is also clipped to the buffer, so a
// measurement never writes past it. A window that is empty after clipping
// gives zero counts and writes nothing.

#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Above this resolution the barline stages measure more finely.
inline constexpr int kHighResolutionDpi = 192;

// Whether `page` is of high resolution (RecDpi above 192).
bool IsHighResolution(const CRecognitionPage& page);

// A window of page pixels, right and bottom exclusive; values may lie off
// the page until the window is clipped.
struct BarWindow {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    int Middle() const { return (left + right) / 2; }
};

// A measured window: the window after clipping, and the smallest, largest
// and rounded mean count (all 0 for an empty window).
struct WindowCounts {
    BarWindow window;
    int min = 0;
    int max = 0;
    int mean = 0;

    int Width() const { return window.Width(); }
    int Height() const { return window.Height(); }
};

// Entries a count buffer needs for every window of `page`: one per padded
// column and one per row.
int BarlineCountBufferSize(const CRecognitionPage& page);

// `window` clipped to `page` (left and top at least 0, right at most the
// width, bottom at most the height); an empty window keeps left and top.
BarWindow ClipToPage(const CRecognitionPage& page, const BarWindow& window);
// The clipped window as a record rectangle.
SRect ToSRect(const CRecognitionPage& page, const BarWindow& window);

// Column counts of the window over the page's ColumnRuns into
// counts[0..width-1].
WindowCounts MeasureColumns(const CRecognitionPage& page, const BarWindow& window,
                            std::span<std::int16_t> counts);
// Row counts of the window over the page's RowRuns into counts[0..height-1].
WindowCounts MeasureRows(const CRecognitionPage& page, const BarWindow& window,
                         std::span<std::int16_t> counts);

// The largest and the smallest column count of a window.
int LargestColumnCount(const CRecognitionPage& page, const BarWindow& window,
                       std::span<std::int16_t> counts);
int SmallestColumnCount(const CRecognitionPage& page, const BarWindow& window,
                        std::span<std::int16_t> counts);
// Whether the window has a row without black (an empty window has).
bool HasEmptyRow(const CRecognitionPage& page, const BarWindow& window,
                 std::span<std::int16_t> counts);

// The two strips of `stripWidth` columns beside a line from `lineLeft` to
// `lineRight` (the left strip ends at lineLeft, the right one starts at
// lineRight), over the rows top..bottom: their smallest and largest column
// counts.
struct SideStrips {
    int leftMin = 0;
    int leftMax = 0;
    int rightMin = 0;
    int rightMax = 0;
};
SideStrips MeasureSideStrips(const CRecognitionPage& page, int lineLeft, int lineRight,
                             int stripWidth, int top, int bottom, std::span<std::int16_t> counts);
