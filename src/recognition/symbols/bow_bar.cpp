// The bar of a down-bow sign: a thick band of rows with a leg at each end
// reaching well below it and nothing as long between them.

#include "recognition/symbols/chord_marks.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <vector>

namespace
{

// Band rows are black over half the window; the bar's columns over half
// the band; the region for its extent reaches a third of the window out.
constexpr int kHalf = 2;
constexpr int kRegionDivisor = 3;
// A leg reaches more than twice the band's height below the band's top; a
// column between the legs may rise at most the band's height above it.
constexpr int kLegReach = 2;
// The legs are sought in the bar's outer quarters.
constexpr int kQuarter = 4;

struct ColumnRun {
    int start = 0;
    int end = 0;
    bool black = false;
};

ColumnRun RunThrough(const CRecognitionPage& page, int x, int y)
{
    std::int16_t start = static_cast<std::int16_t>(y);
    std::int16_t end = 0;
    ColumnRun run;
    run.black = GetRunAt(page, x, start, end) == 0;
    run.start = start;
    run.end = end;
    return run;
}

} // namespace

int TestBowBar(const CRecognitionPage& page, const SRect& window, int w, std::int16_t* rows, SRect& out)
{
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    if (width <= 0 || height <= 0)
        return 0;
    int least = 0, most = 0, mean = 0;
    ProjectRectRows(page, window, least, most, mean, rows, PageRowRuns(page));
    for (int i = height - 1; i >= 0;) {
        if (kHalf * rows[i] < width) {
            --i;
            continue;
        }
        int top = i;
        while (top > 0 && kHalf * rows[top - 1] >= width)
            --top;
        const int bandTop = window.top + top;
        const int bandBottom = window.top + i + 1;
        const int bandHeight = bandBottom - bandTop;
        i = top - 1;
        // The bar's extent round the middle.
        SRect region{};
        SetSRect(region, std::max(0, window.left - width / kRegionDivisor), bandTop,
                 std::min(page.Width(), window.right + width / kRegionDivisor), bandBottom);
        const int regionWidth = region.right - region.left;
        std::vector<std::int16_t> columns(static_cast<std::size_t>(std::max(regionWidth, 0)));
        if (columns.empty())
            continue;
        int cLeast = 0, cMost = 0, cMean = 0;
        ProjectRect(page, region, cLeast, cMost, cMean, columns.data(), PageColumnRuns(page));
        const auto full = [&](int k) { return kHalf * columns[static_cast<std::size_t>(k)] >= bandHeight; };
        const int middle = regionWidth / 2;
        if (!full(middle))
            continue;
        int left = middle;
        while (left > 0 && full(left - 1))
            --left;
        int right = middle + 1;
        while (right < regionWidth && full(right))
            ++right;
        left += region.left;
        right += region.left;
        if (right - left < w)
            continue;
        // The legs at the bar's ends, and nothing as long between them.
        const int row = (bandTop + bandBottom) / 2;
        const int reach = bandTop + kLegReach * bandHeight;
        const auto leg = [&](int x) {
            const ColumnRun run = RunThrough(page, x, row);
            return run.black && run.end > reach;
        };
        const int quarter = (right - left) / kQuarter;
        int leftLeg = -1;
        for (int x = left + quarter; x >= left && leftLeg < 0; --x)
            if (leg(x))
                leftLeg = x;
        int rightLeg = -1;
        for (int x = right - 1 - quarter; x < right && rightLeg < 0; ++x)
            if (leg(x))
                rightLeg = x;
        if (leftLeg < 0 || rightLeg < 0)
            continue;
        bool clear = true;
        for (int x = leftLeg + 1; x < rightLeg && clear; ++x) {
            const ColumnRun run = RunThrough(page, x, row);
            clear = !run.black || (run.end <= reach && run.start >= bandTop - bandHeight);
        }
        if (!clear)
            continue;
        const int bottom = std::max(RunThrough(page, leftLeg, row).end, RunThrough(page, rightLeg, row).end);
        SetSRect(out, left, bandTop, right, bottom);
        return 1;
    }
    return 0;
}
