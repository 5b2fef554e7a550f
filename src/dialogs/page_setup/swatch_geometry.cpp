/*
 * Fits a page into a client area and converts between the two. The placement computed first
 * carries the scale and the page's rectangle, and both the point conversion and the margin lines
 * work from it, so they agree with the page as drawn.
 */
#include "dialogs/page_setup/swatch_geometry.h"

#include <algorithm>

namespace
{

// The page fills this share of the client's tighter side.
constexpr double kFill = 0.95;

} // namespace

SwatchPlacement ComputePageRect(int pageWidth, int pageHeight, int clientWidth, int clientHeight)
{
    SwatchPlacement placed;
    if (pageWidth <= 0 || pageHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return placed;
    // A page of 2550 x 3300 in a client of 110 x 130 takes the height's ratio: 0.95 * 130 / 3300
    // is about 0.0374, so w = 95, h = 123, dx = 7, dy = 3 and the page is (7, 3, 102, 126).
    placed.scale = kFill * std::min(static_cast<double>(clientWidth) / pageWidth,
                                    static_cast<double>(clientHeight) / pageHeight);
    const int w = static_cast<int>(placed.scale * pageWidth);
    const int h = static_cast<int>(placed.scale * pageHeight);
    const int dx = (clientWidth - w) >> 1;
    const int dy = (clientHeight - h) >> 1;
    placed.page = {dx, dy, dx + w, dy + h};
    return placed;
}

void PointToPage(const SwatchPlacement& placement, int x, int y, int& pageX, int& pageY)
{
    // An empty placement has scale 0, which must not reach the division below.
    if (placement.scale <= 0) {
        pageX = pageY = 0;
        return;
    }
    const double inverse = 1.0 / placement.scale;
    pageX = static_cast<int>((x - placement.page.left) * inverse);
    pageY = static_cast<int>((y - placement.page.top) * inverse);
}

SwatchLines MarginLines(const SwatchPlacement& placement, const SwatchRect& margins)
{
    const SwatchRect& p = placement.page;
    const double s = placement.scale;
    // A margin wider than the page ends on the opposite edge instead of outside the page.
    const auto across = [&p](int x) { return std::clamp(x, p.left, p.right); };
    const auto down = [&p](int y) { return std::clamp(y, p.top, p.bottom); };
    return {across(p.left + static_cast<int>(s * margins.left)),
            down(p.top + static_cast<int>(s * margins.top)),
            across(p.right - static_cast<int>(s * margins.right)),
            down(p.bottom - static_cast<int>(s * margins.bottom))};
}
