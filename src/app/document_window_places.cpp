#include "app/document_window_places.h"

#include <algorithm>

namespace
{

// The smallest window the document area gives: a page's corner and its
// scroll bars still fit.
constexpr int kSmallestWidth = 320;
constexpr int kSmallestHeight = 240;

} // namespace

QRect CascadedWindowRect(int index, QSize area)
{
    const int width = std::max(kSmallestWidth, area.width() * 2 / 3);
    const int height = std::max(kSmallestHeight, area.height() * 3 / 4);
    // The steps that fit below the first window before one passes the bottom.
    const int steps = std::max(1, (area.height() - height) / kCascadeStep + 1);
    const int offset = kCascadeStep * (std::max(index, 0) % steps);
    return {offset, offset, width, height};
}
