// Tenuto lines above and below a chord: a thin band of rows near the
// chord, its extent from the column profile, isolated from anything else
// on the page.

#include "recognition/symbols/chord_marks.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <vector>

namespace
{

// The tenuto's window reaches 3a from the chord.
constexpr int kTenutoReach = 3;
// Rows black but for 2 pixels, or but for an eighth of the window, are
// staff lines (pixels; divisor of the width): white specks break a staff
// line on a noisy page, and one under a head was taken for a tenuto. A
// tenuto covers at most 2w of a window at least 2w wide, and LilyPond's
// under half of it.
constexpr int kStaffLineGaps = 2;
constexpr int kStaffLineHoleDivisor = 8;
// A band is 2 to 2a/3 rows thick.
constexpr int kThinnestBand = 2;
constexpr int kBandNumerator = 2;
constexpr int kBandDenominator = 3;
// The line's extent: columns above (largest + 3 smallest) / 4.
constexpr int kExtentSmallWeight = 3;
constexpr int kExtentDivisor = 4;
// Its length: w - w/4 to 2w; it sticks out of G by at most w/3 + 1 a side
// and 2w/3 + 2 together; anything touching it stays within m = w/3 + 1.
constexpr int kLongestLine = 2; // in w
constexpr int kThirdOfHead = 3;
constexpr int kOutTogetherSlack = 2;
// It is black over more than 2/3 of its rows on the mean.
constexpr int kFillNumerator = 2;
constexpr int kFillDenominator = 3;

struct Run {
    int start;
    int end;
};

// The black run of row y through x (nothing when white).
bool RowRun(const CRecognitionPage& page, int x, int y, Run& run)
{
    std::int16_t at = static_cast<std::int16_t>(x);
    std::int16_t end = 0;
    if (FindRunInRow(page, at, end, y) != 0)
        return false;
    run = {at, end};
    return true;
}

bool ColumnRun(const CRecognitionPage& page, int x, int y, Run& run)
{
    std::int16_t at = static_cast<std::int16_t>(y);
    std::int16_t end = 0;
    if (GetRunAt(page, x, at, end) != 0)
        return false;
    run = {at, end};
    return true;
}

// Whether the line [left, right) x [top, bottom) stands alone.
bool Isolated(const CRecognitionPage& page, int left, int right, int top, int bottom, int a, int w)
{
    const int m = w / kThirdOfHead + 1;
    const int centre = (left + right) / 2;
    Run run{};
    for (int y = top; y < bottom; ++y)
        if (RowRun(page, centre, y, run) &&
            (run.end - run.start > kLongestLine * w || run.start < left - m || run.end > right + m))
            return false;
    const int middle = (top + bottom) / 2;
    for (int x = left; x < right; ++x)
        if (ColumnRun(page, x, middle, run) &&
            (run.end - run.start > kBandNumerator * a / kBandDenominator || run.start < top - m ||
             run.end > bottom + m))
            return false;
    // At both ends, whatever rises from the line's top reaches no further out.
    for (const int x : {left, right - 1}) {
        if (!ColumnRun(page, x, top, run))
            continue;
        Run across{};
        if (RowRun(page, x, run.start, across) &&
            ((x == left && across.start < left - m) || (x != left && across.end > right + m)))
            return false;
    }
    return true;
}

// The line in the band rectangle; 1 with its box in `out`.
int LineInBand(const CRecognitionPage& page, const SRect& band, const SRect& group, int a, int w, SRect& out)
{
    const int width = band.right - band.left;
    const int height = band.bottom - band.top;
    if (width <= 0 || height <= 0)
        return 0;
    std::vector<std::int16_t> columns(static_cast<std::size_t>(width));
    int smallest = 0, largest = 0, mean = 0;
    ProjectRect(page, band, smallest, largest, mean, columns.data(), PageColumnRuns(page));
    const auto count = [&](int i) { return columns[static_cast<std::size_t>(i)]; };
    const int mid = width / 2;
    int start = -1;
    for (int d = 0; d <= width && start < 0; ++d) {
        if (mid - d >= 0 && count(mid - d) == largest)
            start = mid - d;
        else if (mid + d < width && count(mid + d) == largest)
            start = mid + d;
    }
    if (start < 0)
        return 0;
    const int level = (largest + kExtentSmallWeight * smallest) / kExtentDivisor;
    int left = start;
    while (left > 0 && count(left - 1) > level)
        --left;
    int right = start + 1;
    while (right < width && count(right) > level)
        ++right;
    left += band.left;
    right += band.left;
    const int length = right - left;
    const int centre = (left + right) / 2;
    const int outLeft = std::max(0, group.left - left);
    const int outRight = std::max(0, right - group.right);
    const int outMost = w / kThirdOfHead + 1;
    if (length < w - w / 4 || length > kLongestLine * w || centre < group.left || centre > group.right ||
        outLeft > outMost || outRight > outMost ||
        outLeft + outRight > kBandNumerator * w / kBandDenominator + kOutTogetherSlack)
        return 0;
    if (!Isolated(page, left, right, band.top, band.bottom, a, w))
        return 0;
    long sum = 0;
    for (int x = left; x < right; ++x)
        sum += count(x - band.left);
    if (kFillDenominator * sum <= static_cast<long>(kFillNumerator) * height * length)
        return 0;
    SetSRect(out, left, band.top, right, band.bottom);
    return 1;
}

// Whether the page row just past `wide`'s far edge (below it for
// direction 1, above it otherwise) holds at least w/2 black pixels between
// its columns, as a band's rows do.
bool RowBeyondHoldsBand(const CRecognitionPage& page, const SRect& wide, int direction, int w)
{
    const int y = direction == 1 ? wide.bottom : wide.top - 1;
    if (y < 0 || y >= page.Height())
        return false;
    SRect row{};
    SetSRect(row, wide.left, y, wide.right, y + 1);
    std::int16_t count = 0;
    int least = 0, most = 0, mean = 0;
    ProjectRectRows(page, row, least, most, mean, &count, PageRowRuns(page));
    return count >= w / 2;
}

} // namespace

bool ClipToPage(const CRecognitionPage& page, SRect& rect)
{
    SetSRect(rect, std::max<int>(rect.left, 0), std::max<int>(rect.top, 0), std::min<int>(rect.right, page.Width()),
             std::min<int>(rect.bottom, page.Height()));
    return !IsSRectEmpty(rect);
}

int TestTenutoLine(const CRecognitionPage& page, const SRect& window, const SRect& group, int a, int w,
                   std::int16_t* rows, int direction, SRect& out)
{
    SRect wide{};
    SetSRect(wide, window.left - w / 2, window.top, window.right + w / 2, window.bottom);
    if (!ClipToPage(page, wide))
        return 0;
    const int width = wide.right - wide.left;
    const int height = wide.bottom - wide.top;
    int least = 0, most = 0, mean = 0;
    ProjectRectRows(page, wide, least, most, mean, rows, PageRowRuns(page));
    const int holes = std::max(kStaffLineGaps, width / kStaffLineHoleDivisor);
    const auto count = [&](int i) { return rows[i] >= width - holes ? 0 : static_cast<int>(rows[i]); };
    const int step = direction == 1 ? 1 : -1;
    const int thickest = kBandNumerator * a / kBandDenominator;
    for (int i = direction == 1 ? 0 : height - 1; i >= 0 && i < height;) {
        if (count(i) <= w / 2) {
            i += step;
            continue;
        }
        int j = i;
        while (j + step >= 0 && j + step < height && count(j + step) >= w / 2)
            j += step;
        const int first = std::min(i, j);
        const int last = std::max(i, j);
        i = j + step;
        const int thickness = last - first + 1;
        if (thickness < kThinnestBand || thickness > thickest)
            continue;
        // A band that touches the chord's rectangle is the chord's own ink
        // (a head whose box ends short of its outline); a tenuto stands
        // apart from its chord.
        if ((direction == 1 && first == 0) || (direction != 1 && last == height - 1))
            continue;
        // A band cut by the window's far edge goes on beyond it when the
        // row past the edge holds as much ink: it is thicker than it looks
        // there (the top of the next chord's head under a stem's end).
        if (((direction == 1 && last == height - 1) || (direction != 1 && first == 0)) &&
            RowBeyondHoldsBand(page, wide, direction, w))
            continue;
        // The band's own rows on either side of the chord: a band below
        // taken one row higher (from the row above it to its last row,
        // that excluded) holds a white row, and a line two or three rows
        // thick never fills two thirds of it.
        SRect band{};
        SetSRect(band, wide.left, wide.top + first, wide.right, wide.top + last + 1);
        if (LineInBand(page, band, group, a, w, out) != 0)
            return 1;
    }
    return 0;
}

std::uint32_t FindTenutos(const CRecognitionPage& page, const SRect& group, int a, int w, std::int16_t* rows,
                          SRect& above, SRect& below)
{
    std::uint32_t bits = 0;
    SRect window{};
    SetSRect(window, group.left, group.bottom, group.right, group.bottom + kTenutoReach * a);
    if (ClipToPage(page, window) && TestTenutoLine(page, window, group, a, w, rows, 1, below) != 0)
        bits |= kMarkTenutoBelow;
    SetSRect(window, group.left, group.top - kTenutoReach * a, group.right, group.top);
    if (ClipToPage(page, window) && TestTenutoLine(page, window, group, a, w, rows, 0, above) != 0)
        bits |= kMarkTenutoAbove;
    return bits;
}
