#include "recognition/pages/systems/staff_connector.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

int TestStaffConnector(const CRecognitionPage& page, const StaffRecord& staff,
                       const BarWindow& rect, int spacing, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int ls = staff.LineSpacing;
    const int base = staff.strokeBase;
    const WindowCounts measured = MeasureColumns(page, rect, counts);
    const BarWindow& w = measured.window;
    if (measured.Width() <= 0 || measured.Height() <= 0)
        return kNoConnector;
    const auto count = [&](int x) { return static_cast<int>(counts[x - w.left]); };
    // 1. The darkest column nearest the middle.
    const int c0 = w.Middle();
    int c = c0;
    for (int i = 0; c0 + i < w.right && c0 - i >= w.left; ++i) {
        if (count(c0 + i) >= measured.max) {
            c = c0 + i;
            break;
        }
        if (count(c0 - i) >= measured.max) {
            c = c0 - i;
            break;
        }
    }
    // 2. The line's ends: the first columns either side below halfway
    // between the darkest and the mean count.
    const int t = (measured.max + measured.mean + 1) / 2;
    int right = w.right;
    for (int x = c; x < w.right; ++x)
        if (count(x) < t) {
            right = x;
            break;
        }
    int left = w.left;
    for (int x = c; x >= w.left + 1; --x)
        if (count(x) < t) {
            left = x;
            break;
        }
    const int middle = (left + right + 1) / 2;
    // 3. A line at the staff's end, or at its start, joins staves.
    const auto atEnd = [&](int x) { return std::abs(x - staff.XEnd) <= u / 2 + 2 * u; };
    const auto atStart = [&](int x) { return std::abs(x - staff.XStart) <= u / 2 + u; };
    if (atEnd(left) || atEnd(right) || atEnd(middle) || atStart(left) || atStart(right) ||
        atStart(middle))
        return kConnector;
    // 4. Sides dark in every column, the one darker than the other.
    const SideStrips sides =
        MeasureSideStrips(page, left, right, 2 * u, w.top + u, w.bottom - u, counts);
    const int darker = std::max(sides.leftMin, sides.rightMin);
    const int d = std::abs(sides.leftMin - sides.rightMin);
    if (darker > std::max(base, ls) + u && d > (u + 1) / 2)
        return darker >= ls + (ls + 2) / 4 ? kDarkSides : kGreySides;
    // 5. Sides that differ: at the staff's end the line's own darkness
    // decides; elsewhere a large difference with a dark side rejects it.
    if (d >= std::max(u, std::min(sides.leftMin, sides.rightMin))) {
        if (EndsAtStaffEnd(page, right, staff)) {
            const int darkest = LargestColumnCount(
                page, BarWindow{left - u / 2, w.top, right + u / 2, w.bottom}, counts);
            return darkest > ls + ls / 2 + spacing ? kConnector : kNoConnector;
        }
        if (d > u / 2 + u && darker > ls - d / 4 - u)
            return kNoConnector;
    }
    // 6. In each half the line stands out of both sides (strips 4 RecUnit
    // wide) by more than half a spacing, and the sides agree within half a
    // spacing.
    const int half = (w.top + w.bottom) / 2;
    for (const auto& [top, bottom] : {std::pair{w.top, half}, std::pair{half, w.bottom}}) {
        const SideStrips strips = MeasureSideStrips(page, left, right, 4 * u, top, bottom, counts);
        const int line = LargestColumnCount(page, BarWindow{left, top, right, bottom}, counts);
        if (std::abs(strips.leftMin - strips.rightMin) > ls / 2 ||
            line - std::max(strips.leftMin, strips.rightMin) <= ls / 2)
            return kNoConnector;
    }
    return kConnector;
}
