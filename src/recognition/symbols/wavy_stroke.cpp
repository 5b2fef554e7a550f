// The wavy-line test: the stroke's band is found from the column
// projection, the stroke's left and right edge are followed row by row, and
// both edges must swing with three peaks and three troughs at a similar,
// short enough period over the whole height. A stroke shorter than three
// bands (an arpeggio beside a chord within one staff) may swing only twice,
// but must then show the printed zigzag: see IsPrintedZigzag. One less than
// twice as tall as wide (the arpeggio of a third) is one wave: it swings
// once, in the printed zigzag, its edges in step.

#include "recognition/symbols/wavy_stroke.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{

// The candidate is at least twice as tall as wide. A stroke three times as
// tall as its band passes on its swings alone; a shorter one (refused
// outright before, which lost every arpeggio of a chord within one staff:
// its band is twice the stroke's width, so three bands are some four and a
// half staff spaces) must also pass IsPrintedZigzag.
constexpr int kWavyTallness = 2;
constexpr int kWavyBandTallness = 3;
// A stroke less than kWavyTallness times as tall as wide, but at least
// one and a half times, may be the arpeggio of a third: one wave,
// LilyPond's glyph 1.9 times as tall as wide, 1.74 on a 400 dpi scan.
// Refused outright before, every such arpeggio was lost; it must swing
// once (one peak, then one trough per edge) in the printed zigzag with its
// edges in step.
constexpr double kWavyOneSwingTallness = 1.5;
// Its band reaches a quarter of its width beyond the candidate at either
// side: a wave's tip touching a chord's stem lies beyond the candidate cut
// from the page without the stem.
constexpr int kWavyOneSwingMarginDivisor = 4;
// A short stroke needs two peaks and two troughs per edge (a tall one
// kWavyMinExtremes): LilyPond's arpeggio of a triad swings twice.
constexpr int kWavyShortMinExtremes = 2;
// The printed zigzag, measured on LilyPond's arpeggios at 300 and 600 dpi
// and scanned at 400 dpi against the short strokes that are none (the rims
// of stacked whole notes, quarter rests, time signature digits, letters):
// each edge swings by at least two thirds of the stroke's median row run
// and less than one run (rims swing by half a run or less, letters and
// rests by more than one) ...
constexpr double kZigzagMinSwing = 0.65;
constexpr double kZigzagMaxSwing = 1.0;
// A stroke right of a chord's heads, where a stem was read along it, is
// asked for a swing below 1.5 runs: it is no letter or rest, and a noisy
// page's arpeggio swings by one run; a stem through ledger lines swings by
// more than two.
constexpr double kZigzagBesideHeadsMaxSwing = 1.5;
// Asked of every stroke beside heads too: its two edges swing in step,
// the sum of the products of their deviations from their means above 0. A
// stem with heads or lines at both its sides, whose edges step outwards
// together, swings against itself.
constexpr long long kZigzagMinInStep = 0;
// ... the widest rows (90th percentile) at least 1.45 times the narrowest
// (10th): the zigzag's thick strokes and thin turns (an arpeggio 1.45 to
// 2.2, rims 1.1 to 1.45 at equal swing) ...
constexpr double kZigzagMinThickThin = 1.45;
constexpr int kZigzagLowPercentile = 10;
constexpr int kZigzagHighPercentile = 90;
// ... and at most a tenth of the rows with an edge more than 2 pixels off
// the row before: a stroke is continuous, a rest's or a digit's edges jump.
constexpr int kZigzagEdgeStep = 2;
constexpr int kZigzagJumpRowsDivisor = 10;
// The band ends at columns of at most a third of the height.
constexpr int kWavyBandColumnDivisor = 3;
// The stroke run is looked for a quarter of the band's width in.
constexpr int kWavyProbeDivisor = 4;
// The edges' ranges are measured over the rows but a tenth at each end,
// and must agree within a factor of 2.
constexpr int kWavyEndRowsDivisor = 10;
constexpr int kWavyRangeFactor = 2;
// Hysteresis: a quarter of the range, at least 2; a range below 4 fails.
constexpr int kWavyHysteresisDivisor = 4;
constexpr int kWavyMinHysteresis = 2;
constexpr int kWavyMinRange = 4;
// Spacings agree within a factor of 2 and are at most 1.5 period limits.
constexpr double kWavySpacingFactor = 2.0;
constexpr double kWavyPeriodSlack = 1.5;
// The extremes cover at least 4/5 of the rows.
constexpr int kWavyCoverNumerator = 4;
constexpr int kWavyCoverDenominator = 5;
// The extremes are found on edges smoothed by a median over 5 rows (the
// edges as read before): a scanned edge's specks and notches last one or
// two rows and made extremes some 9 rows apart on a 400 dpi arpeggio whose
// period is 27 rows; a median over 3 rows left some, and the swings and
// the zigzag stay measured on the edges as read, which the median would
// flatten by a pixel.
constexpr int kWavyEdgeMedianRows = 5;
// A row's run more than twice the stroke's median run is a staff line's
// remains, not the stroke ...
constexpr int kWavyLineRunFactor = 2;
// ... and one less than a third of it a notch or a speck (less than half
// lost the thin turns of LilyPond's own arpeggios).
constexpr int kWavyNotchRunFactor = 3;
// IsWavyStrokeRect's period limit: a fifth of the rect's height.
constexpr int kWavyPeriodDivisor = 5;

// The mean spacing of one kind of extreme and the number of spacings.
struct Spacing {
    double mean = 0.0;
    int count = 0;
    // The row of the first extreme; -1 without one.
    int first = -1;
};

// The peaks (largest values) and troughs of one edge with hysteresis;
// nothing when the edge's range is below the minimum.
std::optional<std::array<Spacing, 2>> EdgeSpacings(const std::vector<int>& edge, int range)
{
    if (range < kWavyMinRange)
        return std::nullopt;
    const int hysteresis = std::max(range / kWavyHysteresisDivisor, kWavyMinHysteresis);
    std::vector<int> peaks;
    std::vector<int> troughs;
    bool seekingPeak = true;
    int best = edge.empty() ? 0 : edge[0];
    int bestRow = 0;
    int pendingPeak = -1;
    for (int i = 1; i < static_cast<int>(edge.size()); ++i) {
        const int v = edge[i];
        if (seekingPeak) {
            if (v >= best) {
                best = v;
                bestRow = i;
            } else if (v <= best - hysteresis) {
                pendingPeak = bestRow;
                seekingPeak = false;
                best = v;
                bestRow = i;
            }
        } else {
            if (v <= best) {
                best = v;
                bestRow = i;
            } else if (v >= best + hysteresis) {
                if (pendingPeak >= 0)
                    peaks.push_back(pendingPeak);
                troughs.push_back(bestRow);
                pendingPeak = -1;
                seekingPeak = true;
                best = v;
                bestRow = i;
            }
        }
    }
    // A last trough still falling at the end follows its peak too.
    if (!seekingPeak && pendingPeak >= 0 && bestRow > pendingPeak) {
        peaks.push_back(pendingPeak);
        troughs.push_back(bestRow);
    }
    const auto spacing = [](const std::vector<int>& rows) {
        Spacing s;
        s.count = static_cast<int>(rows.size()) - 1;
        if (!rows.empty())
            s.first = rows.front();
        if (s.count > 0)
            s.mean = static_cast<double>(rows.back() - rows.front()) / s.count;
        return s;
    };
    return std::array<Spacing, 2>{spacing(peaks), spacing(troughs)};
}

// Whether the two edges (of equal length) swing in step.
bool SwingInStep(const std::vector<int>& left, const std::vector<int>& right)
{
    const long long n = static_cast<long long>(left.size());
    long long sumLeft = 0;
    long long sumRight = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        sumLeft += left[i];
        sumRight += right[i];
    }
    // n squared times the sum of the products of the deviations.
    long long products = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        products += (n * left[i] - sumLeft) * (n * right[i] - sumRight);
    return products > kZigzagMinInStep;
}

bool Agree(double a, double b)
{
    return a <= kWavySpacingFactor * b && b <= kWavySpacingFactor * a;
}

// Whether both edges swing once: one peak, then one trough, twice the rows
// between them (the wave's period) within the period limit, the two edges'
// alike.
bool SwingsOnce(const std::array<Spacing, 2>& left, const std::array<Spacing, 2>& right, int periodLimit)
{
    const auto halfWave = [](const std::array<Spacing, 2>& edge) {
        return edge[0].count == 0 && edge[1].count == 0 ? edge[1].first - edge[0].first : 0;
    };
    const int a = halfWave(left);
    const int b = halfWave(right);
    return a > 0 && b > 0 && 2 * std::max(a, b) <= kWavyPeriodSlack * periodLimit && Agree(a, b);
}

int Range(const std::vector<int>& values, int from, int to)
{
    if (from >= to)
        return 0;
    const auto [lo, hi] = std::minmax_element(values.begin() + from, values.begin() + to);
    return *hi - *lo;
}

// Missing edges (-1) filled by linear interpolation; rows at either end
// with no row beyond them take the edge of the nearest row that has one.
// The stroke's first and last rows always had a run when they were read,
// but DropLineRows may take it away (a thin end row counts as a notch),
// and such a row filled towards column 0 swung both edges by the stroke's
// whole distance from the page's left side.
void FillEdges(std::vector<int>& edge)
{
    const int n = static_cast<int>(edge.size());
    for (int i = 0; i < n;) {
        if (edge[i] >= 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && edge[j] < 0)
            ++j;
        // No row has one: nothing to fill from.
        if (i == 0 && j == n)
            return;
        const int a = i > 0 ? edge[i - 1] : edge[j];
        const int b = j < n ? edge[j] : edge[i - 1];
        for (int k = i; k < j; ++k)
            edge[k] = a + (b - a) * (k - i + 1) / (j - i + 1);
        i = j;
    }
}

// Rows whose run is more than kWavyLineRunFactor times the stroke's median
// run, or less than its 1/kWavyNotchRunFactor, are taken for missing (-1 on
// both edges): on a scan a staff line's fringe, a few rows thick, survives
// the line's removal where it crosses the stroke, and its run swung both
// edges by the line's reach beyond the stroke, twice the zigzag's own
// swing; a notch or a speck read instead of the stroke swung one edge as
// far.
void DropLineRows(std::vector<int>& left, std::vector<int>& right)
{
    thread_local std::vector<int> runs;
    runs.clear();
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i] >= 0)
            runs.push_back(right[i] - left[i]);
    if (runs.empty())
        return;
    const auto middle = runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2);
    std::nth_element(runs.begin(), middle, runs.end());
    const int most = kWavyLineRunFactor * *middle;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i] >= 0 && (right[i] - left[i] > most || kWavyNotchRunFactor * (right[i] - left[i]) < *middle))
            left[i] = right[i] = -1;
}

// `edge` becomes `source` with each value replaced by the median of the
// kWavyEdgeMedianRows rows around it (fewer at the ends): a speck beside a
// scanned stroke or a notch in its rough edge moves the edge for a row or
// two, which the wave's extremes must not take for a swing.
void SmoothEdge(const std::vector<int>& source, std::vector<int>& edge)
{
    edge.resize(source.size());
    const int n = static_cast<int>(source.size());
    const int half = kWavyEdgeMedianRows / 2;
    std::array<int, kWavyEdgeMedianRows> window{};
    for (int i = 0; i < n; ++i) {
        const int from = std::max(0, i - half);
        const int to = std::min(n, i + half + 1);
        const auto end = std::copy(source.begin() + from, source.begin() + to, window.begin());
        const auto middle = window.begin() + (end - window.begin()) / 2;
        std::nth_element(window.begin(), middle, end);
        edge[static_cast<std::size_t>(i)] = *middle;
    }
}

// Whether the stroke's runs (left and right edges per row, both filled)
// show the printed zigzag of an arpeggio; the swings are the edges' ranges
// over the middle rows [from, to).
bool IsPrintedZigzag(const std::vector<int>& left, const std::vector<int>& right, int from, int to,
                     int leftRange, int rightRange, double maxSwing)
{
    if (from >= to)
        return false;
    // Kept from call to call, as the edges are.
    thread_local std::vector<int> runs;
    runs.clear();
    for (int i = from; i < to; ++i)
        runs.push_back(right[i] - left[i]);
    std::sort(runs.begin(), runs.end());
    const int n = static_cast<int>(runs.size());
    const double median = runs[n / 2];
    const double thin = runs[n * kZigzagLowPercentile / 100];
    const double thick = runs[n * kZigzagHighPercentile / 100];
    const double swing = std::min(leftRange, rightRange);
    if (median <= 0 || swing < kZigzagMinSwing * median || swing >= maxSwing * median)
        return false;
    if (thick < kZigzagMinThickThin * thin)
        return false;
    int jumps = 0;
    for (std::size_t i = 1; i < left.size(); ++i)
        if (std::abs(left[i] - left[i - 1]) > kZigzagEdgeStep ||
            std::abs(right[i] - right[i - 1]) > kZigzagEdgeStep)
            ++jumps;
    return jumps * kZigzagJumpRowsDivisor <= static_cast<int>(left.size());
}

// IsWavyStroke; with `everyStrokeMaxSwing` every stroke must show the
// printed zigzag, its swing below that many median runs, else only a short
// one, below kZigzagMaxSwing runs.
int WavyStroke(const CRecognitionPage& page, SRect& rect, std::int16_t* buffer, int capacity, int periodLimit,
               std::optional<double> everyStrokeMaxSwing)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 0 || h < kWavyOneSwingTallness * w)
        return 0;
    const bool isOneSwing = h < kWavyTallness * w;
    SRect inner = rect;
    inner.top = static_cast<std::int16_t>(rect.top + w / 2);
    inner.bottom = static_cast<std::int16_t>(rect.bottom - w / 2);
    const int innerHeight = inner.bottom - inner.top;
    if (innerHeight <= 0 || innerHeight > capacity || w > capacity)
        return 0;
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRectRows(page, inner, min, max, mean, buffer, PageRowRuns(page));
    if (min <= 0)
        return 0;

    ProjectRect(page, inner, min, max, mean, buffer, PageColumnRuns(page));
    const int tallest = static_cast<int>(std::max_element(buffer, buffer + w) - buffer);
    const int low = innerHeight / kWavyBandColumnDivisor;
    int from = tallest;
    while (from > 0 && buffer[from] > low)
        --from;
    int to = tallest;
    while (to < w - 1 && buffer[to] > low)
        ++to;
    // The span lies between the two low columns.
    const int span = std::max(1, to - from - 1);
    // One wave swings across the candidate's whole width, so no column
    // stands out: its band is the candidate's own columns and a margin (on
    // a scan a staff line fused with the wave raised every column above the
    // band's limit, and the band, twice the candidate's width, was taller
    // than the wave).
    const int margin = w / kWavyOneSwingMarginDivisor;
    const int bandLeft = isOneSwing ? rect.left - margin : rect.left + from + 1 - span / 2;
    const int bandRight = isOneSwing ? rect.right + margin : rect.left + from + 1 + span + span / 2;
    const int bandWidth = bandRight - bandLeft;
    const bool isShort = h < kWavyBandTallness * bandWidth;

    // The edges of each row; kept from call to call, so that a page's many
    // candidates cost no allocation.
    thread_local std::vector<int> left;
    thread_local std::vector<int> right;
    left.assign(static_cast<std::size_t>(h), -1);
    right.assign(static_cast<std::size_t>(h), -1);
    const int probe = bandLeft + bandWidth / kWavyProbeDivisor;
    int first = -1;
    int last = -1;
    for (int i = 0; i < h; ++i) {
        const int y = rect.top + i;
        PageRun run = RowRunAt(page, probe, y);
        if (!run.black && run.end > run.start)
            run = RowRunAt(page, run.end, y);
        if (!run.black || run.start < bandLeft || run.end > bandRight || run.end <= run.start)
            continue;
        left[i] = run.start;
        right[i] = run.end;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first < 0)
        return 0;
    for (std::vector<int>* edge : {&left, &right}) {
        edge->erase(edge->begin() + last + 1, edge->end());
        edge->erase(edge->begin(), edge->begin() + first);
    }
    const int rows = last - first + 1;
    if (rows < bandWidth)
        return 0;
    // A stem asked for the zigzag keeps its rows through ledger lines: they
    // are what tells it from an arpeggio.
    if (!everyStrokeMaxSwing)
        DropLineRows(left, right);
    FillEdges(left);
    FillEdges(right);

    const int skip = rows / kWavyEndRowsDivisor;
    const int leftRange = Range(left, skip, rows - skip);
    const int rightRange = Range(right, skip, rows - skip);
    if (leftRange > kWavyRangeFactor * rightRange || rightRange > kWavyRangeFactor * leftRange)
        return 0;
    // The extremes are found on the smoothed edges; the swings stay the
    // edges' own.
    thread_local std::vector<int> smoothLeft;
    thread_local std::vector<int> smoothRight;
    SmoothEdge(left, smoothLeft);
    SmoothEdge(right, smoothRight);
    const auto l = EdgeSpacings(smoothLeft, leftRange);
    const auto r = EdgeSpacings(smoothRight, rightRange);
    if (!l || !r)
        return 0;
    if (isOneSwing) {
        if (!SwingsOnce(*l, *r, periodLimit))
            return 0;
    } else {
        const int minExtremes = isShort ? kWavyShortMinExtremes : kWavyMinExtremes;
        for (const auto& edge : {*l, *r})
            for (const Spacing& s : edge)
                if (s.count < minExtremes - 1 || s.mean > kWavyPeriodSlack * periodLimit ||
                    s.mean * (s.count + 2) * kWavyCoverDenominator < kWavyCoverNumerator * rows)
                    return 0;
        if (!Agree((*l)[0].mean, (*r)[0].mean) || !Agree((*l)[1].mean, (*r)[1].mean))
            return 0;
    }
    // One wave swings from its peak to its trough: its tails run on beyond
    // them and widened the edges' ranges by half.
    const auto swing = [&](const std::vector<int>& edge, const std::array<Spacing, 2>& extremes, int range) {
        return isOneSwing ? edge[static_cast<std::size_t>(extremes[0].first)] -
                                edge[static_cast<std::size_t>(extremes[1].first)]
                          : range;
    };
    if ((isShort || isOneSwing || everyStrokeMaxSwing) &&
        !IsPrintedZigzag(left, right, skip, rows - skip, swing(left, *l, leftRange), swing(right, *r, rightRange),
                         everyStrokeMaxSwing.value_or(kZigzagMaxSwing)))
        return 0;
    if ((isOneSwing || everyStrokeMaxSwing) && !SwingInStep(smoothLeft, smoothRight))
        return 0;
    // The stroke's own columns, not the whole band: the band reaches half
    // the stroke's width beyond it, into the stem of a chord close beside
    // it, and a stroke over its chord's stem is attached to no chord.
    const int inkLeft = *std::min_element(left.begin(), left.end());
    const int inkRight = *std::max_element(right.begin(), right.end());
    SetSRect(rect, std::max(inkLeft, static_cast<int>(rect.left)), rect.top + first,
             std::min(inkRight, static_cast<int>(rect.right)), rect.top + last + 1);
    return 1;
}

// The shared profile buffer of kWavyBufferValues values: its real length
// goes with it, so a candidate taller than it is refused instead of
// written past it.
std::int16_t* SharedProfile()
{
    thread_local std::array<std::int16_t, kWavyBufferValues> buffer{};
    return buffer.data();
}

} // namespace

int IsWavyStroke(const CRecognitionPage& page, SRect& rect, std::int16_t* buffer, int capacity, int periodLimit)
{
    return WavyStroke(page, rect, buffer, capacity, periodLimit, std::nullopt);
}

bool IsZigzagStroke(const CRecognitionPage& page, const SRect& rect)
{
    SRect work = rect;
    return WavyStroke(page, work, SharedProfile(), kWavyBufferValues, (rect.bottom - rect.top) / kWavyPeriodDivisor,
                      kZigzagBesideHeadsMaxSwing) != 0;
}

int IsWavyStrokeRect(const CRecognitionPage& page, const SRect& rect)
{
    SRect work = rect;
    return IsWavyStroke(page, work, SharedProfile(), kWavyBufferValues, (rect.bottom - rect.top) / kWavyPeriodDivisor);
}
