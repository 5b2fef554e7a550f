// The quarter rest: the candidate's top freed of a crossing staff line, its
// bottom freed of wide rows, its sides widened along the zigzag, and
// thirteen features of its outline rated against a quarter rest's; a
// near miss gets one more chance on the candidate as the classifier gave
// it.

#include "recognition/symbols/rest_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

// The top moves down while one of this many rows is one run across.
constexpr int kQuarterTopRows = 3;
// Empty rows may make up at most this share of the height.
constexpr double kQuarterEmptyShare = 0.05;
// Bottom rows at least this share of the width wide are cut.
constexpr double kQuarterWideRow = 0.5;
// Runs narrower than this widen the sides (spacings).
constexpr double kQuarterFollowWidth = 2.0;
// A scanned staff line is thicker over stretches by up to this many rows
// beside its full rows (a line of 3 rows, 4 over 27 columns on
// symbols_20_scan300-1): a row's ink beyond the rectangle that goes on no
// further from the line than these rows is the line's, and widened a
// quarter rest crossing it by 20 columns, its centre half a space off.
constexpr int kQuarterLineEdgeRows = 2;
// The shape rows: the lower part from 1.5 spacings below the top, the
// upper part from 0.3; rows whose ink run on the page is 1.3 spacings or
// longer (a staff line) are not the rest's (spacings). The upper part's
// first run from the left is read on past white specks: a scanned line's
// edge row under the rest's tail, parted from it by a speck, was taken for
// the rest's widest upper row (1.5 spacings) and lost a quarter rest.
constexpr double kQuarterLowerFrom = 1.5;
constexpr double kQuarterUpperFrom = 0.3;
constexpr double kQuarterShortRun = 1.3;
// A quarter rest on the staff crosses three lines, whose ink its tallest
// column holds; off the staff that column counts the three lines' ink as
// well, so that a rest measures alike wherever it stands (without them the
// quarter rests under a staff of two real scans peaked at 0.62 to 0.69,
// under the 0.699 the feature rates, and were refused).
constexpr int kQuarterLinesCrossed = 3;
// The straight run: its ends move at most max(1, 0.05 sp) a row, its
// width at most 0.3 sp; longer than one spacing refuses the candidate.
constexpr double kStraightStep = 0.05;
constexpr double kStraightWidth = 0.3;
constexpr double kStraightMax = 1.0;
// A quarter rest's diagonal runs straight at least 0.3 spacings (LilyPond
// and the real scans: 0.35 to 0.52); an arpeggio's zigzag at most 0.24.
constexpr double kQuarterStrokeMin = 0.3;
// Accept above 0.835; from 0.7 a second chance on the given rectangle.
constexpr double kQuarterAccept = 0.835;
constexpr double kQuarterSecondChance = 0.7;
// Ink beside a rest is looked at for being joined to it only where the
// rest keeps this far off the staff's outer lines (spacings): on the staff
// the lines join everything.
constexpr double kQuarterJoinedLineReach = 0.3;
// A quarter rest between parentheses is at most this wide (spacings; 1.5
// on zizi, the rest alone about 1).
constexpr double kQuarterBracketedWidth = 2.0;
// Off the staff the accepted rectangle, shrunk by 0.1 spacings at top and
// bottom, may have no empty row (spacings).
constexpr double kQuarterOffStaffInset = 0.1;
// Heights are measured in 2.55 spacings, other lengths in 2 (spacings).
constexpr double kQuarterHeightUnit = 2.55;
constexpr double kQuarterLengthUnit = 2.0;

// The feature table, in the order the features are measured.
constexpr RestFeature kQuarterFeatures[12] = {
    {0.79, 1.432, 1.16},   // height / 2.55 sp
    {0.526, 1.006, 0.91},  // aspect
    {0.923, 1.01, 0.999},  // full rows
    {0.69, 1.01, 0.98},    // full columns
    {0.133, 0.843, 0.429}, // last peak column / sp
    {0.699, 1.725, 1.274}, // peak / 2 sp
    {0.022, 0.615, 0.374}, // lower part: distance to bottom / 2 sp
    {0.601, 1.288, 1.001}, // lower part: count / sp
    {-0.01, 0.43, 0.24},   // first row with the largest count / 2 sp
    {-0.01, 0.724, 0.271}, // that count / sp
    {0.01, 0.524, 0.313},  // upper part: distance to bottom / 2 sp
    {0.305, 1.14, 0.725},  // upper part: count / sp
};
// The feature of the top part's widest row's index: its range bounds the
// rows searched.
constexpr int kQuarterFirstRowFeature = 8;
// The straight run has no range; it always contributes 1 - |v - 0.2|.
constexpr double kStraightTypical = 0.2;
constexpr int kQuarterFeatureCount = 13;

} // namespace

void CRestRecognizer::MeasureQuarterShape(const LRect& rect, double out[6])
{
    const double sp = m_nSpacing;
    std::fill(out, out + 6, -1.0);
    if (!ProjectRows(rect))
        return;
    const int h = rect.Height();
    const int middle = (rect.left + rect.right) / 2;
    const auto count = [&](int i) { return static_cast<int>(m_work[static_cast<std::size_t>(i)]); };
    const double shortRun = kQuarterShortRun * sp;

    int lower = -1;
    for (int i = static_cast<int>(kQuarterLowerFrom * sp); i < h; ++i) {
        // The whole run on the page: a staff line crossing the rest runs
        // far past the candidate, and its rows are not the rest's.
        const PageRun run = m_runs.Row(middle, rect.top + i);
        if ((run.black && run.Width() >= shortRun) || IsLineEdgeRow(rect.top + i, rect))
            continue;
        if (lower < 0 || count(i) > count(lower))
            lower = i;
    }
    if (lower >= 0) {
        out[0] = (h - lower) / (kQuarterLengthUnit * sp);
        out[1] = count(lower) / sp;
        // The widest row of the rest's own top: the rows above the first
        // staff line that crosses it, and no deeper than the rows the
        // feature rates. (Over all rows down to the lower part a line's
        // row, the widest of all, was taken, and quarter rests on the staff
        // were lost; where no line crosses the rest's top, the widest row
        // of its lower part was taken.)
        const int topRows =
            static_cast<int>(kQuarterFeatures[kQuarterFirstRowFeature].hi * kQuarterLengthUnit * sp);
        // A line's edge rows are the line's as well, on either side of it:
        // a scan's line blurs into the rest's ink beside it (a first row
        // on a line's ragged lower edge, or a top that widens into the
        // next line's upper edge, was taken for the top's widest row).
        int first = -1;
        for (int i = 0; i <= lower && i < topRows; ++i) {
            const int y = rect.top + i;
            const PageRun run = m_runs.Row(middle, y);
            if (run.black && run.Width() >= shortRun)
                break;
            if (IsLineEdgeRow(y, rect) || LineRowBeside(y, rect.left, rect.right) != 0) {
                if (first >= 0)
                    break;
                continue;
            }
            if (first < 0 || count(i) > count(first))
                first = i;
        }
        first = std::max(first, 0);
        out[2] = first / (kQuarterLengthUnit * sp);
        out[3] = count(first) / sp;
    }

    int upper = -1;
    for (int i = static_cast<int>(kQuarterUpperFrom * sp); i < h; ++i) {
        int x = rect.left;
        while (x < rect.right && !Black(x, rect.top + i))
            ++x;
        if (x < rect.right) {
            const PageRun run = m_runs.Row(x, rect.top + i);
            if (RunEndPastSpecks(run, rect.top + i, m_page.Width()) - run.start >= shortRun)
                continue;
        }
        if (IsLineEdgeRow(rect.top + i, rect))
            continue;
        if (upper < 0 || count(i) > count(upper))
            upper = i;
    }
    if (upper >= 0) {
        out[4] = (h - upper) / (kQuarterLengthUnit * sp);
        out[5] = count(upper) / sp;
    }
}

void CRestRecognizer::MeasureColumnPeak(const LRect& rect, double& column, double& peak)
{
    column = -1.0;
    peak = -1.0;
    if (!ProjectColumns(rect))
        return;
    int last = 0;
    for (int i = 1; i < rect.Width(); ++i)
        if (m_work[static_cast<std::size_t>(i)] >= m_work[static_cast<std::size_t>(last)])
            last = i;
    column = last / static_cast<double>(m_nSpacing);
    int ink = m_work[static_cast<std::size_t>(last)];
    const StaffBreakpoint lines = LinesAt((rect.left + rect.right) / 2);
    if (rect.top > lines.y[kStaffLineCount - 1] || rect.bottom <= lines.y[0])
        ink += kQuarterLinesCrossed * m_nLineThickness;
    peak = ink / (kQuarterLengthUnit * m_nSpacing);
}

double CRestRecognizer::MeasureStraightRun(const LRect& rect) const
{
    const double sp = m_nSpacing;
    const int step = std::max(1, static_cast<int>(kStraightStep * sp));
    const double widest = kStraightWidth * sp;
    int longest = 0;
    int stretch = 0;
    int lastStart = 0;
    int lastEnd = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        int x = rect.left;
        while (x < rect.right && !Black(x, y))
            ++x;
        if (x >= rect.right) {
            stretch = 0;
            continue;
        }
        const int end = std::min(m_runs.Row(x, y).end, rect.right);
        if (end - x > widest) {
            stretch = 0;
            continue;
        }
        if (stretch > 0 && std::abs(x - lastStart) <= step && std::abs(end - lastEnd) <= step)
            ++stretch;
        else
            stretch = 1;
        longest = std::max(longest, stretch);
        lastStart = x;
        lastEnd = end;
    }
    return longest / sp;
}

bool CRestRecognizer::HasQuarterStroke(const LRect& rect) const
{
    return MeasureStraightRun(rect) >= kQuarterStrokeMin;
}

double CRestRecognizer::ScoreQuarter(const LRect& rect, bool& refused)
{
    const double sp = m_nSpacing;
    refused = false;
    const double straight = MeasureStraightRun(rect);
    if (straight > kStraightMax) {
        refused = true;
        return 0.0;
    }
    double shape[6];
    double peakColumn = 0.0;
    double peak = 0.0;
    const double height = rect.Height() / (kQuarterHeightUnit * sp);
    const double aspect = Aspect(rect);
    const double fullRows = FullRowFeature(rect);
    const double fullColumns = FullColumnFeature(rect);
    MeasureColumnPeak(rect, peakColumn, peak);
    MeasureQuarterShape(rect, shape);
    const double values[12] = {height, aspect,   fullRows, fullColumns, peakColumn, peak,
                               shape[0], shape[1], shape[2], shape[3],  shape[4],   shape[5]};
    double sum = 1.0 - std::fabs(straight - kStraightTypical);
    for (int i = 0; i < 12; ++i)
        sum += RateRestFeature(values[i], kQuarterFeatures[i]);
    return sum / kQuarterFeatureCount;
}

int CRestRecognizer::LineRowBeside(int y, int left, int right) const
{
    const int lineWidth = static_cast<int>(kQuarterFollowWidth * m_nSpacing);
    for (const int toward : {1, -1}) {
        for (int d = 1; d <= kQuarterLineEdgeRows; ++d) {
            const PageRun line = m_runs.Row(left, y + toward * d);
            if (line.black && line.Width() >= lineWidth && line.start <= left && line.end >= right)
                return toward * d;
        }
    }
    return 0;
}

bool CRestRecognizer::IsLineEdgeRow(int y, const LRect& rect) const
{
    if (!Black(rect.left - 1, y) && !Black(rect.right, y))
        return false;
    return LineRowBeside(y, rect.left - 1, rect.right + 1) != 0;
}

PageRun CRestRecognizer::WithoutLineEdge(PageRun run, int y, const LRect& rect) const
{
    if (run.start >= rect.left && run.end <= rect.right)
        return run;
    const int beside = LineRowBeside(y, run.start, run.end);
    if (beside == 0)
        return run;
    // The row beyond the line's edge rows, on the rest's side.
    const int toward = beside > 0 ? 1 : -1;
    const int away = y + beside - toward * (1 + kQuarterLineEdgeRows);
    while (run.end > rect.right && !Black(run.end - 1, away))
        --run.end;
    while (run.start < rect.left && !Black(run.start, away))
        ++run.start;
    return run;
}

bool CRestRecognizer::TestQuarterRest(LRect& rect, int& score)
{
    if (TestQuarterRestIn(rect, score))
        return true;
    // Off the staff a rest may stand between parentheses, whose strokes,
    // no white column away from it, the fit takes in (and the profile,
    // with their tops and feet, is jumpy): there the rest is looked for
    // once more in its own joined ink, where that ink's height and aspect
    // lie within the ranges their features rate.
    const double least = kQuarterFeatures[0].lo * kQuarterHeightUnit * m_nSpacing;
    const double most = kQuarterFeatures[0].hi * kQuarterHeightUnit * m_nSpacing;
    if (rect.Height() < least || rect.Width() > kQuarterBracketedWidth * m_nSpacing ||
        !IsProfileJumpy(rect))
        return false;
    LRect joined = rect;
    if (!FitJoinedInkOffStaff(joined) || joined.Height() < least || joined.Height() > most ||
        Aspect(joined) < kQuarterFeatures[1].lo || Aspect(joined) > kQuarterFeatures[1].hi)
        return false;
    int joinedScore = 0;
    if (!TestQuarterRestIn(joined, joinedScore))
        return false;
    rect = joined;
    score = joinedScore;
    return true;
}

bool CRestRecognizer::FitJoinedInkOffStaff(LRect& rect) const
{
    const StaffBreakpoint lines = LinesAt((rect.left + rect.right) / 2);
    const int reach = static_cast<int>(kQuarterJoinedLineReach * m_nSpacing);
    if (rect.IsEmpty() ||
        (rect.top <= lines.y[kStaffLineCount - 1] + reach && rect.bottom >= lines.y[0] - reach))
        return false;
    // Row by row, the black runs (clipped to the rectangle) joined to the
    // middle column's, 8-connected.
    std::vector<std::vector<int>> starts(static_cast<std::size_t>(rect.Height()));
    std::vector<std::pair<int, PageRun>> todo;
    LRect joined{rect.right, rect.bottom, rect.left, rect.top};
    const auto visitRow = [&](int y, int from, int to) {
        if (y < rect.top || y >= rect.bottom)
            return;
        std::vector<int>& seen = starts[static_cast<std::size_t>(y - rect.top)];
        int x = std::max(from, rect.left);
        const int stop = std::min(to, rect.right);
        while (x < stop) {
            PageRun run = m_runs.Row(x, y);
            x = std::max(run.end, x + 1);
            run.start = std::max(run.start, rect.left);
            run.end = std::min(run.end, rect.right);
            if (!run.black || std::find(seen.begin(), seen.end(), run.start) != seen.end())
                continue;
            seen.push_back(run.start);
            todo.emplace_back(y, run);
            joined.left = std::min(joined.left, run.start);
            joined.right = std::max(joined.right, run.end);
            joined.top = std::min(joined.top, y);
            joined.bottom = std::max(joined.bottom, y + 1);
        }
    };
    // The rest's ink crosses the rectangle's middle column.
    const int middle = (rect.left + rect.right) / 2;
    for (int y = rect.top; y < rect.bottom; ++y)
        visitRow(y, middle, middle + 1);
    while (!todo.empty()) {
        const auto [y, run] = todo.back();
        todo.pop_back();
        visitRow(y - 1, run.start - 1, run.end + 1);
        visitRow(y + 1, run.start - 1, run.end + 1);
    }
    // Parentheses stand on both sides.
    if (joined.IsEmpty() || joined.left == rect.left || joined.right == rect.right)
        return false;
    rect = joined;
    return true;
}

bool CRestRecognizer::TestQuarterRestIn(LRect& rect, int& score)
{
    const double sp = m_nSpacing;
    LRect r = rect;
    const auto crossed = [&](int y) {
        const PageRun run = m_runs.Row(r.left, y);
        return run.black && run.start <= r.left && run.end >= r.right;
    };
    while (r.bottom - r.top > kQuarterTopRows) {
        bool any = false;
        for (int k = 0; k < kQuarterTopRows; ++k)
            any = any || crossed(r.top + k);
        if (!any)
            break;
        ++r.top;
    }
    if (IsProfileJumpy(r) || !ProjectRows(r))
        return false;
    const int empty = static_cast<int>(
        std::count(m_work.begin(), m_work.begin() + r.Height(), std::int16_t{0}));
    if (empty > 0 && empty > kQuarterEmptyShare * r.Height())
        return false;

    while (r.Height() > 1 && m_work[static_cast<std::size_t>(r.Height() - 1)] >= kQuarterWideRow * r.Width())
        --r.bottom;

    int middle = (r.left + r.right) / 2;
    for (int y = r.bottom - 1; y >= r.top; --y) {
        const PageRun run = m_runs.Row(middle, y);
        if (!run.black)
            continue;
        // A wider run is a line crossing the rest: not followed.
        if (run.Width() >= kQuarterFollowWidth * sp)
            continue;
        const PageRun own = WithoutLineEdge(run, y, r);
        r.left = std::min(r.left, own.start);
        r.right = std::max(r.right, own.end);
        middle = (own.start + own.end) / 2;
    }

    bool refused = false;
    double value = ScoreQuarter(r, refused);
    score = static_cast<int>(100.0 * value);
    if (refused)
        return false;
    if (value <= kQuarterAccept) {
        if (value < kQuarterSecondChance)
            return false;
        r = m_rcGiven;
        value = ScoreQuarter(r, refused);
        score = static_cast<int>(100.0 * value);
        if (refused || value <= kQuarterAccept)
            return false;
    }

    const StaffBreakpoint lines = LinesAt((r.left + r.right) / 2);
    if (r.top >= lines.y[kStaffLineCount - 1] || r.bottom <= lines.y[0]) {
        const int inset = static_cast<int>(kQuarterOffStaffInset * sp);
        const LRect inner{r.left, r.top + inset, r.right, r.bottom - inset};
        if (!inner.IsEmpty()) {
            if (!ProjectRows(inner))
                return false;
            if (std::find(m_work.begin(), m_work.begin() + inner.Height(), std::int16_t{0}) !=
                m_work.begin() + inner.Height())
                return false;
        }
    }
    rect = r;
    return true;
}
