#include "recognition/signs/octave_clef.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// The window under the clef, in line spacings below the bottom line: the
// clef's tail ends in a ball a spacing or a spacing and a half down, and
// the 8 follows right under it (its upper hole may start 1.3 spacings down).
constexpr double kEightTop = 1.2;
constexpr double kEightBottom = 3.8;
// The window reaches this many spacings beyond the clef's sides.
constexpr double kEightSides = 0.25;
// A hole of the 8 holds at least this many white pixels and is at most this
// many spacings high (larger white is the space around, not a hole).
constexpr int kHoleMinPixels = 2;
constexpr double kHoleMaxHeight = 0.8;
// The two holes stand one above the other: their centres lie within this
// many spacings across, and both within this many spacings from the upper
// hole's top to the lower one's bottom.
constexpr double kHolesAcross = 0.5;
constexpr double kEightMaxHeight = 1.4;
// The 8's strokes reach this many spacings beyond its holes.
constexpr double kEightInk = 0.35;
// A 8 printed under a clef has exactly two holes.
constexpr std::size_t kEightHoles = 2;

struct Hole {
    int top;
    int bottom;
    int left;
    int right;
    int pixels;
    double CentreX() const { return (left + right) / 2.0; }
};

// The window's pixels, true for black, row by row.
std::vector<char> ReadWindow(const CRecognitionPage& page, int left, int top, int width, int height)
{
    std::vector<char> black(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < height; ++y) {
        std::int16_t x = static_cast<std::int16_t>(left);
        while (x < left + width) {
            std::int16_t end = x;
            const int colour = FindRunInRow(page, x, end, top + y);
            const int from = std::max<int>(x, left);
            const int to = std::min<int>(end, left + width);
            if (colour == 0)
                for (int i = from; i < to; ++i)
                    black[static_cast<std::size_t>(y * width + i - left)] = 1;
            if (end <= x)
                break;
            x = end;
        }
    }
    return black;
}

// The white regions of the window that touch none of its edges.
std::vector<Hole> FindHoles(std::vector<char> cells, int width, int height)
{
    std::vector<Hole> holes;
    std::vector<int> stack;
    for (int start = 0; start < width * height; ++start) {
        if (cells[static_cast<std::size_t>(start)] != 0)
            continue;
        Hole hole{height, -1, width, -1, 0};
        bool edge = false;
        cells[static_cast<std::size_t>(start)] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % width;
            const int y = at / width;
            ++hole.pixels;
            hole.top = std::min(hole.top, y);
            hole.bottom = std::max(hole.bottom, y);
            hole.left = std::min(hole.left, x);
            hole.right = std::max(hole.right, x);
            edge = edge || x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height)
                    continue;
                const auto cell = static_cast<std::size_t>(n[1] * width + n[0]);
                if (cells[cell] == 0) {
                    cells[cell] = 1;
                    stack.push_back(n[1] * width + n[0]);
                }
            }
        }
        if (!edge && hole.pixels >= kHoleMinPixels)
            holes.push_back(hole);
    }
    return holes;
}

} // namespace

bool FindOctaveEightBelow(const CRecognitionPage& page, const SRect& rect, const StaffRecord& staff,
                          SRect& eight)
{
    const double ls = staff.LineSpacing;
    const int bottomLine = staff.Breaks[0].y[kStaffLineCount - 1];
    const int side = static_cast<int>(kEightSides * ls);
    const int left = std::max(0, rect.left - side);
    const int right = std::min(page.Width(), rect.right + side);
    const int top = bottomLine + static_cast<int>(kEightTop * ls);
    const int bottom = std::min(page.Height(), bottomLine + static_cast<int>(kEightBottom * ls));
    const int width = right - left;
    const int height = bottom - top;
    if (ls <= 0 || width <= 2 || height <= 2)
        return false;
    std::vector<Hole> holes = FindHoles(ReadWindow(page, left, top, width, height), width, height);
    holes.erase(std::remove_if(holes.begin(), holes.end(),
                               [&](const Hole& h) { return h.bottom - h.top + 1 > kHoleMaxHeight * ls; }),
                holes.end());
    if (holes.size() != kEightHoles)
        return false;
    const Hole& upper = holes[0].top <= holes[1].top ? holes[0] : holes[1];
    const Hole& lower = holes[0].top <= holes[1].top ? holes[1] : holes[0];
    if (lower.top <= upper.bottom || std::abs(upper.CentreX() - lower.CentreX()) > kHolesAcross * ls ||
        lower.bottom - upper.top + 1 > kEightMaxHeight * ls)
        return false;
    const int ink = static_cast<int>(kEightInk * ls);
    eight = {static_cast<std::int16_t>(left + std::min(upper.left, lower.left) - ink),
             static_cast<std::int16_t>(top + upper.top - ink),
             static_cast<std::int16_t>(left + std::max(upper.right, lower.right) + ink),
             static_cast<std::int16_t>(top + lower.bottom + ink)};
    return true;
}
