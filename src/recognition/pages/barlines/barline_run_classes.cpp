#include "recognition/pages/barlines/barline_run_classes.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{

// A line found by the central search: column indices, ends exclusive.
struct CentralRun {
    int innerStart = 0;
    int innerEnd = 0;
    int outerStart = 0;
    int outerEnd = 0;

    int InnerWidth() const { return innerEnd - innerStart; }
    int OuterWidth() const { return outerEnd - outerStart; }
};

// The central search over the first `width` counts: from the middle column,
// alternately right and left, no further than `reach` columns from it, for
// the first column at `search`; then the inner run at `search` and the
// outer run around it at `second`.
std::optional<CentralRun> SearchCentralRun(std::span<const std::int16_t> counts, int width,
                                           int search, int second, int reach)
{
    width = std::min<int>(width, static_cast<int>(counts.size()));
    const int middle = width / 2;
    int found = -1;
    for (int i = 0; i <= reach && found < 0; ++i) {
        const int right = middle + i;
        const int left = middle - i;
        if (right >= width && left < 0)
            break;
        if (right < width && counts[right] >= search)
            found = right;
        else if (i > 0 && left >= 0 && counts[left] >= search)
            found = left;
    }
    if (found < 0)
        return std::nullopt;
    CentralRun run;
    run.innerStart = found;
    while (run.innerStart > 0 && counts[run.innerStart - 1] >= search)
        --run.innerStart;
    run.innerEnd = found + 1;
    while (run.innerEnd < width && counts[run.innerEnd] >= search)
        ++run.innerEnd;
    run.outerStart = run.innerStart;
    while (run.outerStart > 0 && counts[run.outerStart - 1] >= second)
        --run.outerStart;
    run.outerEnd = run.innerEnd;
    while (run.outerEnd < width && counts[run.outerEnd] >= second)
        ++run.outerEnd;
    return run;
}

// How far from the middle the searches of the narrow classifiers look: a
// quarter of the window's width.
int NarrowReach(const WindowCounts& window)
{
    return window.Width() / 4;
}

// The search threshold of the narrow classifiers: the window's largest
// count less 2 RecUnit.
int NarrowSearchThreshold(const CRecognitionPage& page, int max)
{
    return max - 2 * page.RecUnit();
}

// Whether the outer run spreads so far beyond the inner one (RecUnit +
// RecUnit/2 or more) that the line is a blurred shape rather than a line.
bool SpreadsTooFar(const CRecognitionPage& page, const CentralRun& run)
{
    const int u = page.RecUnit();
    return run.OuterWidth() - run.InnerWidth() >= u + u / 2;
}

// The narrow classes by width: thin below 2 RecUnit, thick below 4.
int NarrowClass(const CRecognitionPage& page, int width)
{
    const int u = page.RecUnit();
    if (width < 2 * u)
        return kRunThin;
    return width < 4 * u ? kRunThick : kRunRejected;
}

} // namespace

int MeasureBarRun(const CRecognitionPage& page, const WindowCounts& window, int threshold, int& x,
                  int& width, std::span<const std::int16_t> counts)
{
    const int u = page.RecUnit();
    // At low resolution the outer run reaches a sixteenth below the line's threshold.
    const int second = IsHighResolution(page) ? threshold : threshold - threshold / 16;
    const std::optional<CentralRun> run =
        SearchCentralRun(counts, window.Width(), threshold, second, window.Width());
    if (!run) {
        x = window.window.Middle();
        width = 0;
        return kRunRejected;
    }
    x = window.window.left + run->outerStart;
    width = run->OuterWidth();
    // Widest thin line.
    const int thinLimit = u <= 1 ? 4 : 2 * u;
    if (width <= thinLimit)
        return kRunThin;
    // Wider than this is no barline.
    const int thickLimit = std::max(u, 3) + 2 * thinLimit;
    return width > thickLimit ? kRunTooWide : kRunThick;
}

int MeasureCentralRun(const CRecognitionPage& page, const WindowCounts& window, int threshold,
                      int max, std::span<const std::int16_t> counts)
{
    const std::optional<CentralRun> run = SearchCentralRun(
        counts, window.Width(), NarrowSearchThreshold(page, max), threshold, NarrowReach(window));
    if (!run || SpreadsTooFar(page, *run))
        return kRunRejected;
    return NarrowClass(page, run->OuterWidth());
}

int MeasureLineRun(const CRecognitionPage& page, const WindowCounts& window, int threshold, int max,
                   int& x, int& width, std::span<const std::int16_t> counts)
{
    const std::optional<CentralRun> run = SearchCentralRun(
        counts, window.Width(), NarrowSearchThreshold(page, max), threshold, NarrowReach(window));
    if (!run)
        return kRunRejected;
    x = window.window.left + run->innerStart;
    width = (run->OuterWidth() + run->InnerWidth()) / 2;
    if (SpreadsTooFar(page, *run))
        return kRunRejected;
    return NarrowClass(page, width);
}

int MeasureStaffBarRun(const CRecognitionPage& page, const WindowCounts& window, int threshold,
                       int max, int mean, int& x, int& width, std::span<const std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int columns = std::min<int>(window.Width(), static_cast<int>(counts.size()));
    // The outer run's threshold: 15/16 of the line's, and at low resolution
    // a sixteenth of that.
    const int fifteenSixteenths = threshold * 15 / 16;
    const int second = IsHighResolution(page) ? fifteenSixteenths : fifteenSixteenths / 16;
    const std::optional<CentralRun> run =
        SearchCentralRun(counts, columns, threshold, second, columns);
    if (!run)
        return kRunNotFound;
    // A line shorter than half the window and 4 RecUnit: a grey blob when
    // more than RecUnit/2 more columns reach the mean + RecUnit than reach
    // the top less RecUnit/2.
    if (max < window.Height() / 2 + 4 * u) {
        const int nearMean = static_cast<int>(
            std::count_if(counts.begin(), counts.begin() + columns,
                          [&](std::int16_t c) { return c >= mean + u; }));
        const int nearTop = static_cast<int>(
            std::count_if(counts.begin(), counts.begin() + columns,
                          [&](std::int16_t c) { return c >= max - u / 2; }));
        if (nearMean - nearTop > u / 2) {
            x = window.window.left + run->innerStart;
            width = nearMean;
            return kRunRejected;
        }
    }
    x = window.window.left + run->outerStart;
    width = run->OuterWidth();
    if (width < 2 * u)
        return kRunThin;
    if (width >= 4 * u)
        return kRunRejected;
    // A thick line: most of its columns cross the window but for 3 RecUnit.
    const int tall = static_cast<int>(std::count_if(
        counts.begin() + run->outerStart, counts.begin() + run->outerEnd,
        [&](std::int16_t c) { return c >= window.Height() - 3 * u; }));
    return std::abs(width - tall) <= u && tall > 2 * u - u / 2 ? kRunThick : kRunRejected;
}

int MeasureSingleStaffBarRun(const CRecognitionPage& page, const WindowCounts& window,
                             int threshold, int max, int mean, int& x, int& width,
                             std::span<const std::int16_t> counts)
{
    const int found = MeasureStaffBarRun(page, window, threshold, max, mean, x, width, counts);
    if (found != kRunNotFound)
        return found;
    x = window.window.Middle();
    width = 0;
    return kRunRejected;
}
