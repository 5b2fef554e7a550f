// The p check: a stem column and the bowl's right side as the two column
// peaks, the bowl's side ending in the upper part, a hole inside the bowl
// whose rows widen and narrow as a round hole does, and a stem whose left
// edge stays put in the lower half.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_ink.h"

#include <algorithm>
#include <cmath>

using namespace dynamics_ink;

namespace
{

// A column peak holds at least this many line spacings of ink; later
// peaks at least this share of the first's threshold.
constexpr double kPPeakSpacings = 0.8;
constexpr double kPLaterPeakShare = 0.8;
// Peaks stand more than this many line spacings apart.
constexpr double kPPeakGapSpacings = 0.5;
// The bowl's side leaves white down to this many line spacings above the
// bottom.
constexpr double kPBowlFootSpacings = 0.3;
// At most this many line spacings of hole rows widen upwards.
constexpr double kPHoleWideningSpacings = 0.6;
// The hole scan ends after this many line spacings of white rows.
constexpr double kPHoleRowsSpacings = 0.8;
// From the fifth hole row on, a row may exceed the rows' mean width by at
// most this (pixels).
constexpr double kPHoleWidthSlack = 3.3;
constexpr int kPHoleSteadyRow = 5;
// A hole has at least this many white rows.
constexpr int kPHoleMinRows = 4;
// A black row after at most this many white rows restarts the hole.
constexpr int kPHoleRestartRows = 2;
// In the lower half the stem's left edge moves right at most this many
// line spacings' worth of times.
constexpr double kPStemShiftSpacings = 0.2;

bool IsPeak(const std::vector<int>& p, int j, bool lastTwo)
{
    const int n = static_cast<int>(p.size());
    const int v = p[static_cast<std::size_t>(j)];
    for (int k : {-2, -1, 1, 2}) {
        if (lastTwo && k > 0)
            continue;
        const int i = j + k;
        if (i >= 0 && i < n && p[static_cast<std::size_t>(i)] > v)
            return false;
    }
    return true;
}

} // namespace

bool DynamicsPCheck(const CRecognitionPage& page, LRect r, double s)
{
    if (r.Width() < 5 || r.Height() < 2)
        return false;
    std::vector<int> p = Columns(page, r);
    for (int i = 2; i < static_cast<int>(p.size()); ++i) {
        if (p[static_cast<std::size_t>(i)] == 0) {
            r.right = r.left + i;
            p.resize(static_cast<std::size_t>(i));
            break;
        }
    }
    const int w = static_cast<int>(p.size());
    if (w < 3)
        return false;
    const int max = *std::max_element(p.begin(), p.end());
    int t = static_cast<int>(kPPeakSpacings * s);
    int a = -1;
    int b = -1;
    int peaks = 0;
    int previous = -1;
    auto visit = [&](int j, bool lastTwo) -> bool {
        const int v = p[static_cast<std::size_t>(j)];
        if (a < 0) {
            if (v == max && v >= t) {
                a = j;
                previous = j;
                peaks = 1;
                t = static_cast<int>(kPLaterPeakShare * t);
            }
            return true;
        }
        if (v >= t && IsPeak(p, j, lastTwo) && j - previous > kPPeakGapSpacings * s) {
            if (v > p[static_cast<std::size_t>(a)])
                return false;
            ++peaks;
            if (peaks > 2)
                return false;
            b = j;
            previous = j;
        }
        return true;
    };
    for (int j = 2; j < w - 2; ++j)
        if (!visit(j, false))
            return false;
    for (int j = std::max(2, w - 2); j < w; ++j)
        if (!visit(j, true))
            return false;
    if (peaks < 2 || a < 0 || b < 0)
        return false;

    // The bowl's right side ends in the upper part, white below it.
    const int xb = r.left + b;
    const int mid = (r.top + r.bottom) / 2;
    PageRun side = ColumnRunAt(page, xb, mid);
    if (!side.black) {
        if (side.start <= r.top)
            return false;
        side = ColumnRunAt(page, xb, side.start - 1);
    }
    if (!side.black || side.end > mid + r.Height() / 4)
        return false;
    const PageRun below = ColumnRunAt(page, xb, side.end);
    if (below.black || below.end < r.bottom - kPBowlFootSpacings * s)
        return false;

    // The white inside the bowl, half way up the side.
    const int yh = (r.top + side.end) / 2;
    const int xm = r.left + (a + b) / 2;
    PageRun hole = RowRunAt(page, xm, yh);
    if (hole.black) {
        const bool nearerA = std::abs(xm - (r.left + a)) <= std::abs(xm - xb);
        hole = nearerA ? RowRunAt(page, hole.end, yh) : RowRunAt(page, hole.start - 1, yh);
    }
    if (hole.black || hole.start <= r.left + a || hole.end > r.right)
        return false;

    // The hole's rows from the foot of the side upwards.
    const int cx = (hole.start + hole.end) / 2;
    int white = 0;
    int widening = 0;
    double sum = 0.0;
    PageRun last{};
    bool lastWhite = false;
    for (int y = side.end; y > r.top; --y) {
        const PageRun run = RowRunAt(page, cx, y);
        if (!run.black) {
            if (run.start < r.left)
                return false;
            if (lastWhite && run.start <= last.start && run.end >= last.end && ++widening > kPHoleWideningSpacings * s)
                return false;
            ++white;
            if (white >= kPHoleSteadyRow && run.Width() > sum / (white - 1) + kPHoleWidthSlack)
                return false;
            sum += run.Width();
            if (white > kPHoleRowsSpacings * s)
                break;
        } else {
            if (white > kPHoleRestartRows)
                break;
            white = 0;
            widening = 0;
            sum = 0.0;
        }
        last = run;
        lastWhite = !run.black;
    }
    if (white < kPHoleMinRows || sum <= 0.0)
        return false;

    // The stem keeps its left edge in the lower half.
    int shifts = 0;
    int firstBlack = -1;
    for (int y = mid; y < r.bottom; ++y) {
        PageRun run = RowRunAt(page, r.left, y);
        const int x = run.black ? r.left : run.end;
        if (firstBlack >= 0 && x > firstBlack && ++shifts > kPStemShiftSpacings * s)
            return false;
        firstBlack = x;
    }
    return true;
}

bool DynamicsFirstPCheck(const CRecognitionPage& page, const LRect& t, double s)
{
    const int w = t.Width();
    const LRect part{t.left + w / 2, t.top, t.left + 3 * w / 4, t.top + 3 * t.Height() / 4};
    if (part.Width() <= 0)
        return false;
    const std::vector<int> p = Columns(page, part);
    const auto least = std::min_element(p.begin(), p.end());
    const int cut = part.left + static_cast<int>(least - p.begin());
    return DynamicsPCheck(page, LRect{t.left, t.top, cut, t.bottom}, s);
}

bool DynamicsRightHalfPCheck(const CRecognitionPage& page, const LRect& t, double s)
{
    return DynamicsPCheck(page, LRect{(t.left + t.right) / 2, t.top, t.right, t.bottom}, s);
}
