// Tracing the segments of a window's column counts from its right edge
// leftwards, for the brace and bracket search.

#include "recognition/pages/braces_brackets/braces_brackets.h"

#include <algorithm>

namespace
{

// A column holding at most this share of the threshold (divisor) is
// background to the falling tails: a scan's specks, not the shape's edge.
constexpr int kTailNoiseDivisor = 8;

} // namespace

int TraceEdgeSegments(SegmentTable& table, std::span<const std::int16_t> counts,
                      const BarWindow& window, int start, int threshold)
{
    const int left = window.left;
    const int right = left + std::clamp(window.Width(), 0, static_cast<int>(counts.size()));
    const auto count = [&](int x) { return static_cast<int>(counts[x - left]); };
    // The counts the tails follow: a background column reads as empty.
    const int noise = threshold / kTailNoiseDivisor;
    const auto tail = [&](int x) {
        const int n = count(x);
        return n <= noise ? 0 : n;
    };
    int position = std::clamp<int>(table.entries[0], 0, SegmentTable::kEntries);
    const auto write = [&](int column) {
        --position;
        table.entries[position] = static_cast<std::int16_t>(column);
    };
    int c = std::min(start, right - 1);
    while (c >= left && position >= 3) {
        // 1. Past the light columns; at the window's left an empty pair ends
        // the table.
        while (c >= left && count(c) < threshold)
            --c;
        if (c < left) {
            write(left);
            write(left);
            break;
        }
        // 2. The run's right end.
        write(c);
        // 3. Its falling tail to the right: up to the first column where
        // the counts no longer fall.
        int x = c + 2;
        for (; x < right; ++x) {
            if (tail(x - 2) + tail(x - 1) > 2 * tail(x))
                continue;
            if (x != right - 1 && tail(x - 1) + tail(x) > 2 * tail(x + 1))
                continue;
            if (x < right - 2 && tail(x + 1) + tail(x) > 2 * tail(x + 2))
                continue;
            break;
        }
        if (x > c + 2)
            table.entries[position] = static_cast<std::int16_t>(tail(x - 1) < tail(x - 2) ? x - 1 : x - 2);
        // 4. Past the run: c is the first column left of it.
        while (c >= left && count(c) >= threshold)
            --c;
        // 5. Its falling tail to the left.
        x = c - 2;
        for (; x >= left; --x) {
            if (tail(x + 2) + tail(x + 1) > 2 * tail(x))
                continue;
            if (x != left && tail(x + 1) + tail(x) > 2 * tail(x - 1))
                continue;
            if (x > left + 1 && tail(x - 1) + tail(x) > 2 * tail(x - 2))
                continue;
            break;
        }
        if (x < c - 2)
            c = tail(x + 1) < tail(x + 2) ? x + 1 : x + 2;
        // 6. The run's left end.
        write(c);
    }
    // Pairs stay whole; the entry before the first stays the position.
    if (position % 2 == 1 && position >= 2)
        write(left);
    table.entries[0] = static_cast<std::int16_t>(position);
    return 1;
}
