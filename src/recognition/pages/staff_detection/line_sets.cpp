#include "recognition/pages/staff_detection/line_sets.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <cassert>

void SetPoint(LineEntry& line, int word, int x, int y)
{
    assert(word >= kLinePointsBegin && word + 1 < kLinePointsEnd);
    line[word] = static_cast<std::int16_t>(x);
    line[word + 1] = static_cast<std::int16_t>(y);
}

int LineYAt(const LineEntry& line, int x)
{
    const int first = LineFirstWord(line);
    const int end = LineEndWord(line);
    if (x <= line[first])
        return line[first + 1];
    for (int w = first; w + 2 < end; w += 2) {
        const LinePoint a = PointAt(line, w);
        const LinePoint b = PointAt(line, w + 2);
        if (x <= b.x)
            return b.x == a.x ? b.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return line[end - 1];
}

namespace
{

// Rows either side of an end's row in which the line may go on: a line a
// row or two thick, on a page turned by a degree or two (RecSixth at the
// steepest slope a line set takes, 63 / 1024, drifts 3 rows at 300 dpi).
constexpr int kEndRowsAround = 3;

// Whether the page has black in columns [from, to) of the rows around
// `row`, within the page.
bool InkAlongLine(const CRecognitionPage& page, int from, int to, int row)
{
    const std::int16_t* base = PageRowRuns(page);
    if (base == nullptr)
        return true;
    from = std::max(from, 0);
    to = std::min(to, page.Width());
    if (from >= to)
        return false;
    for (int r = std::max(row - kEndRowsAround, 0);
         r <= std::min(row + kEndRowsAround, page.Height() - 1); ++r)
        if (CountBlackInRecord(from, to, RowRecord(page, r, base)) > 0)
            return true;
    return false;
}

} // namespace

void LineFromLongRun(const CRecognitionPage& page, LineEntry& line, const LongRun& run,
                     int runIndex)
{
    std::fill(std::begin(line), std::end(line), std::int16_t{0});
    line[kLineFirst] = kLineNewFirst;
    line[kLineEnd] = kLineNewEnd;
    line[kLineRun] = static_cast<std::int16_t>(runIndex);
    line[kLineSlope] = run[kRunSlope];
    // An end found no farther out than RecSixth / 2 from the densest row's
    // interval was not followed: it is put RecSixth outside, unless the
    // page is white there (the line ends where the scan's band began, on
    // a staff as short as the band is wide).
    const int near = page.RecSixth() / 2;
    int left = run[kRunLeftX];
    if (run[kRunDenseStart] - left <= near &&
        InkAlongLine(page, left - page.RecSixth(), left, run[kRunLeftRow]))
        left = std::max(left - page.RecSixth(), 0);
    int right = run[kRunRightX];
    if (right - run[kRunDenseEnd] <= near &&
        InkAlongLine(page, right, right + page.RecSixth(), run[kRunRightRow]))
        right = std::min(right + page.RecSixth(), page.Width());
    SetPoint(line, kLineNewFirst, left, run[kRunLeftRow]);
    SetPoint(line, kLineDenseStartWord, run[kRunDenseStart], run[kRunRow]);
    SetPoint(line, kLineDenseEndWord, run[kRunDenseEnd], run[kRunRow]);
    SetPoint(line, kLineNewEnd - 2, right, run[kRunRightRow]);
}

void SetLineEnd(LineEntry& line, int side, int x, int y)
{
    int first = LineFirstWord(line);
    int end = LineEndWord(line);
    if (side == 0) {
        while (end - first >= 6 && line[first + 2] <= x)
            first += 2;
        if (end - first >= 4)
            x = std::min(x, line[first + 2] - 1);
        line[kLineFirst] = static_cast<std::int16_t>(first);
        SetPoint(line, first, x, y);
        return;
    }
    while (end - first >= 6 && line[end - 4] >= x)
        end -= 2;
    if (end - first >= 4)
        x = std::max(x, line[end - 4] + 1);
    line[kLineEnd] = static_cast<std::int16_t>(end);
    SetPoint(line, end - 2, x, y);
}

int ClusterLineOf(const LineSet& set, int word)
{
    const std::int16_t* header = set.entries[0];
    const int first = header[kSetFirst];
    const int last = header[kSetEnd] - 1;
    return last < first ? first : std::clamp<int>(header[word], first, last);
}
