// Repeat dots beside the close pairs of barlines.

#include "recognition/pages/barlines/repeat_dots.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Two rows closer than this, in RecUnit, form a pair (a double barline).
constexpr int kPairUnits = 8;
// Thin rows closer than 4u + u/2 are a double barline that may carry dots.
constexpr int kThinPairUnits = 4;
// Width of the first window beside the barline, in RecUnit.
constexpr int kBesideUnits = 5;
// The dot window reaches 4u, or 5u when the pair is wider than 3u.
constexpr int kDotReachUnits = 4;
constexpr int kWidePairUnits = 3;
// The left-side window of the middle-space test spans x-6u to x-3u.
constexpr int kLeftMiddleFar = 6;
constexpr int kLeftMiddleNear = 3;

BarWindow Beside(int x, int side, int from, int to, int top, int bottom)
{
    return side > 0 ? BarWindow{x + from, top, x + to, bottom} : BarWindow{x - to, top, x - from, bottom};
}

struct SpaceCounts {
    int rowMin;
    int rowMax;
    int colMin;
    int colMax;
};

SpaceCounts MeasureSpace(const CRecognitionPage& page, const BarWindow& window,
                         std::span<std::int16_t> counts)
{
    const WindowCounts rows = MeasureRows(page, window, counts);
    const WindowCounts cols = MeasureColumns(page, window, counts);
    return {rows.min, rows.max, cols.min, cols.max};
}

// The rows of space i (between lines i and i+1) the dots are searched in.
std::pair<int, int> SpaceRows(const CRecognitionPage& page, const StaffBreakpoint& lines, int i)
{
    const int u = page.RecUnit();
    int top = lines.y[i] + u + u / 2;
    int bottom = lines.y[i + 1] - u - u / 2;
    if (bottom - top < u) {
        top = lines.y[i] + u;
        bottom = lines.y[i + 1] - u;
    }
    if (bottom - top < u) {
        top -= (u + 2) / 4;
        bottom += (u + 2) / 4;
    }
    return {top, bottom};
}

// Whether the columns right of the dots fall back to white: the window's
// right stops where the profile has fallen, risen and fallen again.
int DotsRight(const CRecognitionPage& page, const BarWindow& window, std::span<std::int16_t> counts)
{
    const WindowCounts measured = MeasureColumns(page, window, counts);
    const int width = measured.Width();
    auto falls = [&](int i) { return counts[static_cast<std::size_t>(i - 2)] + counts[static_cast<std::size_t>(i - 1)] > 2 * counts[static_cast<std::size_t>(i)]; };
    int i = 2;
    while (i < width && falls(i))
        ++i;
    while (i < width && !falls(i))
        ++i;
    while (i < width && falls(i))
        ++i;
    return i < width ? measured.window.left + i - 2 : measured.window.right;
}

// Whether a dot of a double thin barline is a stroke filling its space.
bool DotsFillSpaces(const CRecognitionPage& page, int x, int right, const StaffBreakpoint& lines,
                    std::span<std::int16_t> counts)
{
    const int w = std::max(3, (page.RecUnit() + 1) / 2);
    for (int i = 1; i <= 2; ++i) {
        const BarWindow space{x, lines.y[i], right, lines.y[i + 1]};
        const SpaceCounts c = MeasureSpace(page, space, counts);
        if (c.colMax > space.Height() - w && c.rowMin > 0)
            return true;
    }
    return false;
}

} // namespace

int FindRepeatDots(const CRecognitionPage& page, const StaffRecord& staff, BarlineRow& row,
                   const BarlineRow& partner, int side, int flags, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int h = std::max(1, u / 2);
    const int x = side > 0 ? row.right + h : row.left - h;
    const StaffBreakpoint lines = StaffLinesAt(staff, x);
    const int y0 = lines.y[0];
    const int y4 = lines.y[4];
    // How far the barline's own blur reaches: the columns beside it no
    // darker than the mean of the window.
    const BarWindow w1 = Beside(x, side, 1, kBesideUnits * u + 1, y0, y4);
    const WindowCounts beside = MeasureColumns(page, w1, counts);
    int b = 0;
    for (int k = 0; k < beside.Width(); ++k) {
        const int index = side > 0 ? k : beside.Width() - 1 - k;
        if (counts[static_cast<std::size_t>(index)] > beside.mean)
            break;
        ++b;
    }
    const int g = std::max(2 * u, u + b);
    const int H = y4 - y0;
    if (LargestColumnCount(page, Beside(x, side, 0, g, y0, y4), counts) > H - H / 4)
        return 0;
    const BarWindow middle = side > 0 ? BarWindow{x, lines.y[1], x + g, lines.y[3]}
                                      : BarWindow{x - kLeftMiddleFar * u, lines.y[1], x - kLeftMiddleNear * u, lines.y[3]};
    if (LargestColumnCount(page, middle, counts) > (lines.y[3] - lines.y[1]) - u + (u + 2) / 4)
        return 0;
    const int J = (std::abs(row.left - partner.left) > kWidePairUnits * u ? kDotReachUnits + 1 : kDotReachUnits) * u;
    const int d = std::max(u, std::min(staff.strokeBase / 2, u + u / 2));
    for (int i = 0; i < kStaffLineCount - 1; ++i) {
        const auto [top, bottom] = SpaceRows(page, lines, i);
        const SpaceCounts c = MeasureSpace(page, Beside(x, side, 0, J, top, bottom), counts);
        const bool inner = i == 1 || i == 2;
        const bool dot = c.rowMax >= d || c.colMax >= d || (c.rowMax >= u && c.rowMin <= u / 2) ||
                         (c.colMax >= u && c.colMin <= u / 2);
        const bool empty = c.rowMax < d || c.colMax < d;
        if (inner ? !dot : !empty)
            return 0;
    }
    if ((flags & kPairThinThin) != 0 && side > 0) {
        const int right =
            DotsRight(page, BarWindow{x, lines.y[1], x + J + 2 * u, lines.y[3]}, counts);
        if (DotsFillSpaces(page, x, right, lines, counts))
            return 0;
    }
    SetBarlineKind(row, row.kind | kBarRepeatDots);
    return 1;
}

void CompactBarlinesAndFindRepeats(CRecognitionPage& page, std::span<std::int16_t> counts)
{
    PageStaffTable* table = PageStaves(page);
    PageBarlines* buffer = PageBarlineBuffer(page);
    if (table == nullptr || buffer == nullptr)
        return;
    const int u = page.RecUnit();
    const int staves = std::min<int>(table->Count, kMaxPageStaves);
    for (int s = 0; s < staves; ++s) {
        const StaffRecord& staff = table->Staves[s];
        BarlineBlock& block = buffer->blocks[s];
        BarlineRow* rows = block.rows;
        const int count = std::clamp(block.Count(), 1, kBarlineRowsPerStaff);
        const int kept = static_cast<int>(
            std::remove_if(rows + 1, rows + count, [](const BarlineRow& r) { return r.kind == kBarNone; }) - rows);
        SetBarlineCount(block, kept);
        for (int k = 2; k < kept;) {
            BarlineRow& p = rows[k - 1];
            BarlineRow& q = rows[k];
            if (q.left - p.left >= kPairUnits * u) {
                ++k;
                continue;
            }
            const int pk = p.kind & (kBarThin | kBarThick);
            const int qk = q.kind & (kBarThin | kBarThick);
            if (pk == kBarThick && qk == kBarThin) {
                FindRepeatDots(page, staff, q, p, kDotsRight, kPairThinThick, counts);
            } else if (pk == kBarThin && qk == kBarThick) {
                FindRepeatDots(page, staff, p, q, kDotsLeft, kPairThinThick, counts);
            } else if (pk == kBarThick && qk == kBarThick) {
                FindRepeatDots(page, staff, q, p, kDotsRight, kPairThickThick, counts);
                FindRepeatDots(page, staff, p, q, kDotsLeft, kPairThickThick, counts);
            } else if (pk == kBarThin && qk == kBarThin && q.left - p.left < kThinPairUnits * u + u / 2) {
                FindRepeatDots(page, staff, q, p, kDotsRight, kPairThinThin, counts);
                FindRepeatDots(page, staff, p, q, kDotsLeft, kPairThinThin, counts);
            }
            const bool thickThenThin = qk == kBarThick && k + 1 < kept &&
                                       (rows[k + 1].kind & (kBarThin | kBarThick)) == kBarThin;
            k += thickThenThin ? 1 : 2;
        }
    }
}
