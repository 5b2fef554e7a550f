// The f check: ink in every row of the right three quarters, few rows at
// the top that start with a wide stroke on the left (the f's hook is on
// the right), and either thick rows throughout or a stroke of a stem's
// width that can be followed down from the hook.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_ink.h"

#include <cmath>

using namespace dynamics_ink;

namespace
{

// The rows of the hook: this many line spacings from the top.
constexpr double kFHookRowsSpacings = 0.5;
// A stroke at least this wide (line spacings) makes a hook row count.
constexpr double kFStrokeSpacings = 0.3;
// A white run ending this near the right (line spacings) makes it count too.
constexpr double kFRightMarginSpacings = 0.5;
// At most this many line spacings of such rows.
constexpr double kFCountedRowsSpacings = 0.3;
// Rows of at least this ink (line spacings) everywhere pass at once.
constexpr double kFThickRowSpacings = 0.3;
// The followed stroke: mean width at least this, widest at least that
// (line spacings, floored).
constexpr double kFStrokeMeanSpacings = 0.3;
constexpr double kFStrokeWidestSpacings = 0.4;

bool HookRowCounts(const CRecognitionPage& page, const LRect& t, int y, double s)
{
    const int mid = t.left + t.Width() / 2;
    PageRun run = RowRunAt(page, t.left, y);
    if (run.black) {
        if (run.Width() >= kFStrokeSpacings * s)
            return true;
        const PageRun after = RowRunAt(page, run.end, y);
        return !after.black && after.end <= mid;
    }
    if (run.end > mid)
        return false;
    const PageRun stroke = RowRunAt(page, run.end, y);
    if (stroke.Width() >= kFStrokeSpacings * s)
        return true;
    const PageRun after = RowRunAt(page, stroke.end, y);
    return !after.black && (after.end <= mid || after.end >= t.right - kFRightMarginSpacings * s);
}

} // namespace

bool DynamicsFCheck(const CRecognitionPage& page, const LRect& t, double s)
{
    const int quarter = t.left + t.Width() / 4;
    bool thick = true;
    for (int y = t.top; y < t.bottom; ++y) {
        const int ink = RowCount(page, y, quarter, t.right);
        if (ink == 0)
            return false;
        if (ink < kFThickRowSpacings * s)
            thick = false;
    }
    int counted = 0;
    for (int y = t.top; y < t.top + kFHookRowsSpacings * s && y < t.bottom; ++y)
        if (HookRowCounts(page, t, y, s) && ++counted > kFCountedRowsSpacings * s)
            return false;
    if (thick)
        return true;

    // The last black run of the top row, followed down.
    PageRun run{};
    bool found = false;
    for (int x = t.left; x < t.right;) {
        const PageRun r = RowRunAt(page, x, t.top);
        if (r.end <= x)
            break;
        if (r.black) {
            run = r;
            found = true;
        }
        x = r.end;
    }
    if (!found)
        return false;
    int rows = 0;
    int widest = 0;
    double sum = 0.0;
    for (int y = t.top; y < t.bottom; ++y) {
        if (y > t.top) {
            PageRun next = RowRunAt(page, run.start, y);
            if (!next.black)
                next = RowRunAt(page, (run.start + run.end) / 2, y);
            if (!next.black)
                break;
            run = next;
        }
        ++rows;
        sum += run.Width();
        widest = std::max(widest, run.Width());
    }
    if (rows == 0)
        return false;
    return sum / rows >= std::floor(kFStrokeMeanSpacings * s) && widest >= std::floor(kFStrokeWidestSpacings * s);
}
