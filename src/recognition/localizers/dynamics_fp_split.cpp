// The fp split: the p found right of the white run at the mark's foot, and
// an f on the left that rises gently column by column.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_ink.h"

using namespace dynamics_ink;

namespace
{

// The p's top row has its rightmost ink within this many line spacings of
// the right edge.
constexpr double kFpTopReachSpacings = 0.1;

int RightmostInk(const CRecognitionPage& page, int y, int left, int right)
{
    int last = -1;
    for (int x = left; x < right;) {
        const PageRun r = RowRunAt(page, x, y);
        if (r.end <= x)
            break;
        if (r.black)
            last = std::min(r.end, right) - 1;
        x = r.end;
    }
    return last;
}

} // namespace

bool DynamicsFortepianoSplit(const CRecognitionPage& page, const LRect& t, double s)
{
    const int mid = t.left + t.Width() / 2;
    const int foot = t.bottom - 2;
    int m = mid;
    const PageRun run = RowRunAt(page, mid, foot);
    if (!run.black && run.end < t.right)
        m = run.end;
    int top = t.top;
    while (top < t.bottom && RightmostInk(page, top, t.left, t.right) < t.right - 1 - kFpTopReachSpacings * s)
        ++top;
    int bottom = t.bottom;
    while (bottom > top && RowCount(page, bottom - 1, m, t.right) == 0)
        --bottom;
    if (!DynamicsPCheck(page, LRect{m, top, t.right, bottom}, s))
        return false;
    const std::vector<int> left = Columns(page, LRect{t.left, t.top, m, t.bottom});
    for (std::size_t i = 1; i < left.size(); ++i)
        if (left[i] - left[i - 1] > s)
            return false;
    return true;
}
