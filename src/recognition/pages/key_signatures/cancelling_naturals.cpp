// The naturals that cancel the key in effect at a key change.

#include "recognition/pages/key_signatures/key_signatures.h"

#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// How far, in staff spaces, a cancelling natural's stroke may stand clear
// of the staff's top or bottom line and still be one.
constexpr int kNaturalReachSpaces = 1;

struct StrokeBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

// The staff position codes a natural may stand at, with their rows, in the
// order of the search (the earlier wins on equal distance).
struct PositionRow {
    int code;
    int row;
};

// The two strokes of a natural measured in the window right of `after`,
// for position row `e`: the first stroke from the columns above V, the
// second, after a gap, above Y.
struct NaturalStrokes {
    StrokeBox first;
    StrokeBox second;
    int y = 0;
};

NaturalStrokes MeasureNatural(const CRecognitionPage& page, int after, int e, int h)
{
    NaturalStrokes found;
    const int g = h / 2 - (h + 8) / 16;
    const int left = after + 1;
    const int right = std::min<int>(after + 1 + h / 2, page.Width());
    const int top = std::max(e - g, 0);
    const int bottom = std::min<int>(e + g, page.Height());
    const PartProfile p = ColumnProfile(page, left, top, right, bottom);
    // One stroke from `from`: the run of columns above the level, which
    // rises to three quarters of each column of the run that is higher.
    const auto stroke = [&](int from, int& level) {
        int i = from;
        while (i < p.size() && p.at(i) <= level)
            ++i;
        const int start = i;
        while (i < p.size() && p.at(i) > level) {
            level = std::max(level, p.at(i) - p.at(i) / 4);
            ++i;
        }
        return std::pair<int, int>{start, i};
    };
    int v = h / 4;
    const auto [s1, e1] = stroke(0, v);
    found.y = std::max(v - (v + 4) / 8, h / 4);
    int y = found.y;
    const auto [s2, e2] = stroke(e1 + page.RecUnit() / 2, y);
    const int m = (top + bottom) / 2;
    // The strokes' heights: the first measured down from above the middle,
    // the second up from below it.
    const auto tallest = [&](int a, int b, int from, int to) {
        return a < b ? ColumnProfile(page, left + a, from, left + b, to).max : 0;
    };
    found.first.left = left + s1;
    found.first.right = left + e1;
    found.first.top = m - tallest(s1, e1, top, m);
    found.first.bottom = found.first.top + tallest(s1, e1, found.first.top, bottom);
    found.second.left = left + s2;
    found.second.right = left + e2;
    found.second.bottom = m + tallest(s2, e2, m, bottom);
    found.second.top = found.second.bottom - tallest(s2, e2, top, found.second.bottom);
    return found;
}

// The expected row of position `q` between the staff lines.
int NaturalRow(const StaffBreakpoint& lines, int q)
{
    const int Q = 136 - q;
    const int R = std::clamp(Q, 0, 8) / 2;
    const auto y = [&](int k) { return lines.y[k - 1]; }; // y(1) .. y(5)
    if (R >= 1)
        return y(R + 1) + ((y(R + 1) - y(R)) * (Q - 2 * R)) / 2;
    return y(1) + ((y(2) - y(1)) * Q) / 2;
}

} // namespace

int FindCancellingNaturals(const CRecognitionPage& page, int clefType, int keyCode, SRect& entry,
                           const StaffRowSet& staff, const SignWorkBuffers& buffers)
{
    const int entryLeft = entry.left;
    // On failure the entry collapses to the middle of where it began and
    // where it stands.
    const auto fail = [&]() {
        const auto middle = static_cast<std::int16_t>((entry.left + entryLeft) >> 1);
        entry.left = entry.right = middle;
        return 0;
    };
    if (staff.m_pStaff == nullptr)
        return 0;
    const StaffRecord& record = *staff.m_pStaff;
    const int x = entry.right;
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, record);
    const int y1 = lines.y[0], y2 = lines.y[1], y4 = lines.y[3], y5 = lines.y[4];
    const int h = y5 - y1;
    // 2. The first two strokes right of x.
    // The candidate boxes of list 0, read through their column items.
    const RectList list(buffers.m_Strokes);
    if (!list.Valid())
        return fail();
    const int used = list.SafeEnd();
    const int space = y2 - y1;
    // A box that stands clear of the staff by more than a space above its
    // top line or below its bottom line is no stroke of a cancelling
    // natural (the highest and lowest a space beyond the staff still reach
    // into it): a volta's number or a text over the barline.
    const auto nearStaff = [&](int i) {
        const SRect r = list.CandidateBoxAt(i);
        return r.bottom >= y1 - kNaturalReachSpaces * space &&
               r.top <= y5 + kNaturalReachSpaces * space;
    };
    const auto nextStroke = [&](int from) {
        while (from + kRectListItem <= used && !nearStaff(from))
            from += kRectListItem;
        return from;
    };
    int at = kRectListHeader;
    while (at + kRectListItem <= used && list.At(at)[0] <= x)
        at += kRectListItem;
    at = nextStroke(at);
    const int second = nextStroke(at + kRectListItem);
    if (second + kRectListItem > used)
        return fail();
    const auto box = [&](int i) {
        const SRect r = list.CandidateBoxAt(i);
        return StrokeBox{r.left, r.top, r.right, r.bottom};
    };
    const StrokeBox s1 = box(at);
    const StrokeBox s2 = box(second);
    if (s1.left - x > 2 * (y5 - y2))
        return fail();
    entry = SRect{static_cast<std::int16_t>(s1.left), static_cast<std::int16_t>(s1.top),
                  static_cast<std::int16_t>(s1.right), static_cast<std::int16_t>(s1.bottom)};
    // 3. The pair must have a natural's shape.
    const int thick = 2 * (page.RecUnit() + (page.RecUnit() + 1) / 2);
    const bool overlaps = (s1.top >= s2.top && s1.top < s2.bottom) ||
                          (s1.bottom >= s2.top && s1.bottom < s2.bottom);
    const int span = std::abs(s1.bottom - s2.top);
    if (!overlaps || std::abs(s1.right - s1.left) >= h / 2 ||
        std::abs(s2.left - s1.right) >= h / 4 || s1.right - s1.left > thick ||
        s2.right - s2.left > thick || span <= h / 4 || span >= h / 2 + h / 16 ||
        std::abs(s2.top - s1.top) < page.RecUnit() ||
        std::abs(s2.bottom - s1.bottom) < page.RecUnit())
        return fail();
    // 4. Its position.
    const int centre = (s1.bottom + s2.top) / 2;
    PositionRow rows[13];
    int count = 0;
    rows[count++] = {138, 2 * y1 - y2};
    rows[count++] = {137, y1 - (y2 - y1) / 2};
    for (int i = 1; i <= 4; ++i) {
        rows[count++] = {138 - 2 * i, lines.y[i - 1]};
        rows[count++] = {137 - 2 * i, (lines.y[i - 1] + lines.y[i]) / 2};
    }
    rows[count++] = {128, y5};
    rows[count++] = {127, y5 + (y5 - y4) / 2};
    rows[count++] = {126, 2 * y5 - y4};
    const PositionRow* nearest = &rows[0];
    for (int i = 1; i < count; ++i)
        if (std::abs(rows[i].row - centre) < std::abs(nearest->row - centre))
            nearest = &rows[i];
    if (std::abs(nearest->row - centre) >= h / 8)
        return fail();
    // 5. The key's positions and where the naturals begin among them.
    const KeyPositions* positions =
        (keyCode & kKeySharps) != 0 ? SharpPositions(clefType) : FlatPositions(clefType);
    if (positions == nullptr)
        return fail();
    const int b = std::min(keyCode & 0xFF, kKeyAccidentals);
    int d = 0;
    while (d < b && (*positions)[d] != nearest->code)
        ++d;
    if (d >= b)
        return fail();
    // 6., 7. The first natural, then the later positions in order.
    entry = SRect{static_cast<std::int16_t>(s1.left), static_cast<std::int16_t>(s1.top),
                  static_cast<std::int16_t>(s2.right), static_cast<std::int16_t>(s2.bottom)};
    int found = 1;
    const int strokeBase = record.strokeBase;
    for (int j = d + 1; j < b; ++j) {
        const NaturalStrokes n =
            MeasureNatural(page, entry.right, NaturalRow(lines, (*positions)[j]), h);
        const int rise = n.first.bottom - n.second.top;
        const int dTop = n.second.top - n.first.top;
        const int dBottom = n.second.bottom - n.first.bottom;
        const bool accepted =
            !n.first.Empty() && !n.second.Empty() && n.first.left - entry.right < h / 2 &&
            n.second.left - n.first.right < h / 4 && n.first.right - n.first.left < n.y &&
            n.second.right - n.second.left < n.y && rise > h / 4 && rise < h / 2 + strokeBase / 2 &&
            dTop >= page.RecUnit() && dBottom >= page.RecUnit() &&
            !(dTop == page.RecUnit() && dBottom == page.RecUnit());
        if (!accepted)
            continue;
        entry = SRect{static_cast<std::int16_t>(n.first.left), static_cast<std::int16_t>(n.first.top),
                      static_cast<std::int16_t>(n.second.right),
                      static_cast<std::int16_t>(n.second.bottom)};
        ++found;
    }
    // 8. The entry spans the naturals found.
    entry.left = static_cast<std::int16_t>(s1.left);
    return b - d < 2 * found ? b - d : 0;
}
