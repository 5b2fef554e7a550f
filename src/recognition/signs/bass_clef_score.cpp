// ScoreBassClef: the fuzzy score of a bass (F) clef.
//
// Walks chosen here (each pinned by a test):
// - Feature 8 (contour sweep): the left contour is the first ink column of
//   the row; the right contour is where the white run reaching the right
//   edge starts, read at (W + 4) / 8 inside the edge (a white probe gives
//   its run's start, an ink probe the end of its run). A contour may jump
//   any distance between rows.
// - Feature 10 (centroid drift): a row with no ink from its start to the
//   right edge is skipped for the comparison; the next row with ink is
//   compared with the last row that had ink.
// - Feature 11 (descent): the traced run is the ink run right of the gap;
//   each next row probes at the middle of the run above and takes the ink
//   run there or, on white, the first ink right of it within a quarter of
//   the width; the trace ends when none is found.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/signs/clef_rows.h"
#include "recognition/signs/clef_scores.h"
#include "recognition/signs/fuzzy_ceiling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace
{

// Feature table: weight; outer low, outer high; core low, core high.
constexpr FuzzyFeature kBassTable[kBassFeatures + 1] = {
    {1.0, 0, 0.25, 0, 0.125, 0, 0},     // 1 (symbol top - rectangle top) / H
    {1.0, 0.33, 1.0, 0.55, 0.8, 0, 0},  // 2 symbol height / H
    {1.0, 0.8, 3.0, 1.2, 2.0, 0, 0},    // 3 symbol height / W
    {1.0, 1.0, 10, 1.45, 6.0, 0, 0},    // 4 upper half's mean row / lower half's
    {1.0, 0.175, 1.0, 0.38, 0.8, 0, 0}, // 5 top quarter's mean row / W
    {1.0, 0, 0.5, 0.1, 0.3, 0, 0},      // 6 bottom quarter's mean row / W
    {1.0, 0.8, 4.0, 1.05, 3.0, 0, 0},   // 7 quarter above the middle / quarter below
    {1.5, 0.15, 1.0, 0.4, 1.0, 0, 0},   // 8 contour sweep of the lower half
    {1.5, 0, 4.0, 1.75, 2.25, 0, 0},    // 9 dots right of the body
    {1.5, 0.05, 1.0, 0.2, 1.0, 0, 0},   // 10 centroid drift of the right-hand ink
    {1.5, 0, 2.0, 0.11, 2.0, 0, 0},     // 11 descent of the main stroke
    {1.0, 0, 1, 0, 1, 0, 0},            // the result
};

// Feature 11 in collecting mode: the gap's middle lies more than height /
// this right of the row's first ink (a quarter at a staff's start; an
// eighth for a clef change: the engraved clef's first gap under its top,
// inside the arc, starts 0.17 of its height right of the arc's left end,
// and with a quarter the feature was never measured, so no bass clef
// change reached the collecting threshold). At a staff's start the
// quarter stays: there the three scores compete, and a noisy C clef's
// bumps measured as a descent read as a bass clef.
constexpr int kDescentGapLeftDivisor = 8;
// Feature 4's value when the lower half is empty.
constexpr double kEmptyLowerHalf = 6.0;
// A row of at least this many pixels (and below W - 2) counts as clef ink.
constexpr int kMinRowInk = 2;
// Feature 9: a dot's rows hold at least this many pixels, over at least
// kMarkRows rows.
constexpr int kDotMinInk = 3;
constexpr int kMarkRows = 2;
// Feature 9: a dot ends within a space and a sixteenth (pixels) of its
// window's left, in every window (a longer run is no dot).
constexpr int DotReach(int sp)
{
    return sp + sp / 16;
}
// Feature 9: the weight of a penalty against a dot count.
constexpr double kDotPenalty = 0.55;
// Feature 9: at most two dots count.
constexpr double kMostDots = 2.0;
// Feature 10: the weight of an empty row.
constexpr double kEmptyRowWeight = 1.5;
// Feature 10: the probe starts this many pixels from the middle.
constexpr int kDriftProbeOffset = 3;

struct BassSymbol {
    int top;    // rows from the rectangle's top
    int bottom; // exclusive
};

bool ClefRow(std::span<const std::int16_t> p, int i, int w)
{
    return i >= 0 && i < static_cast<int>(p.size()) &&
           p[static_cast<std::size_t>(i)] >= kMinRowInk && p[static_cast<std::size_t>(i)] < w - 2;
}

BassSymbol FindSymbol(std::span<const std::int16_t> p, int h, int w, int mode)
{
    BassSymbol s{h / 2, h};
    for (int i = 0; i < h / 2; ++i)
        if (ClefRow(p, i, w) && ClefRow(p, i + 1, w) && (i == 0 || ClefRow(p, i - 1, w))) {
            s.top = i;
            break;
        }
    int j = s.top + 2;
    while (j < h && p[static_cast<std::size_t>(j)] < kMinRowInk) {
        s.top = j + 1;
        ++j;
    }
    if (j > (3 * h + 4) / 8)
        s.top = 0;
    const int start = h - (mode == kClefBest ? h / 8 + 2 : h / 4 + 2);
    int bottom = start;
    for (int i = start; i > h / 2; --i)
        if (ClefRow(p, i - 1, w) && ClefRow(p, i, w) && ClefRow(p, i + 1, w)) {
            bottom = i;
            break;
        }
    s.bottom = bottom;
    for (int r = h / 2; r <= bottom - 3; ++r)
        if (p[static_cast<std::size_t>(r)] < kMinRowInk) {
            s.bottom = r - 2;
            break;
        }
    return s;
}

// Step 5: the staff lines taken out of the row counts.
void RemoveStaffLines(const CRecognitionPage& page, const SRect& rect, std::span<std::int16_t> p)
{
    SpaceBand bands[4];
    GetSpaceBands(page, rect, bands);
    const int h = static_cast<int>(p.size());
    const auto at = [&](int i) -> std::int16_t& {
        return p[static_cast<std::size_t>(std::clamp(i, 0, h - 1))];
    };
    const std::int16_t first = at(bands[0].first);
    for (int i = 0; i < bands[0].first; ++i)
        at(i) = std::min(at(i), first);
    for (int k = 0; k + 1 < 4; ++k) {
        const std::int16_t below = at(bands[k + 1].first);
        for (int i = bands[k].end; i < bands[k + 1].first; ++i)
            at(i) = std::min(at(i), below);
    }
    const std::int16_t last = at(bands[3].end - 1);
    for (int i = bands[3].end; i < h; ++i)
        at(i) = std::min(at(i), last);
}

int LeftContour(const CRecognitionPage& page, int y, const SRect& rect)
{
    std::int16_t x = rect.left;
    std::int16_t end = 0;
    return FindRunInRow(page, x, end, y) != 0 ? end : rect.left;
}

int RightContour(const CRecognitionPage& page, int y, const SRect& rect, int w)
{
    std::int16_t x = static_cast<std::int16_t>(rect.right - (w + 4) / 8);
    std::int16_t end = 0;
    return FindRunInRow(page, x, end, y) != 0 ? x : end;
}

double ContourSweep(const CRecognitionPage& page, const SRect& rect,
                    std::span<const std::int16_t> raw, BassSymbol s, int w)
{
    const int c = (s.top + s.bottom) / 2;
    if (s.bottom - c < 6)
        return Unmeasured(kBassTable[7]);
    int increases = 0;
    int decreases = 0;
    int broken = 0;
    bool first = true;
    int lastLeft = 0;
    int lastRight = 0;
    for (int r = s.bottom - 4; r >= c + 2; --r) {
        if (r < 0 || r >= static_cast<int>(raw.size()) ||
            raw[static_cast<std::size_t>(r)] >= (5 * w + 3) / 6)
            continue;
        const int y = rect.top + r;
        const int left = LeftContour(page, y, rect);
        const int right = RightContour(page, y, rect, w);
        int a = 0;
        int b = 0;
        if (InkRunFrom(page, y, left, right, a, b) && b < right) {
            int c2 = 0;
            int d2 = 0;
            if (InkRunFrom(page, y, b, right, c2, d2))
                ++broken;
        }
        if (!first) {
            increases += (left > lastLeft) + (right > lastRight);
            decreases += (left < lastLeft) + (right < lastRight);
        }
        first = false;
        lastLeft = left;
        lastRight = right;
    }
    const double value = double(increases - 2 * broken - decreases) / ((s.bottom - c) - 5);
    return std::min(value, 1.0);
}

// A dot of feature 9: a run of at least kMarkRows rows of the window, clear
// of its top and bottom rows (where the staff lines cross), each holding at
// least kDotMinInk pixels; `mark` gets the run's rows and its ink's columns.
bool FindInkMark(const CRecognitionPage& page, const SRect& window, std::span<std::int16_t> counts,
                 SRect& mark)
{
    int mn = 0;
    int mx = 0;
    int mean = 0;
    const int n = window.bottom - window.top;
    if (n <= 2 || window.left < 0 || window.right > page.Width() ||
        n > static_cast<int>(counts.size()))
        return false;
    std::fill_n(counts.begin(), n, std::int16_t{0});
    ProjectRectRows(page, window, mn, mx, mean, counts.data(), PageRowRuns(page));
    int i = 0;
    while (i < n) {
        if (counts[static_cast<std::size_t>(i)] < kDotMinInk) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && counts[static_cast<std::size_t>(i)] >= kDotMinInk)
            ++i;
        if (start == 0 || i == n || i - start < kMarkRows)
            continue;
        int left = window.right;
        int right = window.left;
        for (int y = window.top + start; y < window.top + i; ++y) {
            int a = 0;
            int b = 0;
            for (int x = window.left; InkRunFrom(page, y, x, window.right, a, b); x = b) {
                left = std::min(left, a);
                right = std::max(right, b);
            }
        }
        SetSRect(mark, left, window.top + start, right, window.top + i);
        return true;
    }
    return false;
}

double Dots(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> scratch,
            BassSymbol s, int h, int w)
{
    const int sp = (h + 2) / 4;
    const int right = rect.right;
    std::int16_t* rows = scratch.data();
    int found = 0;
    int penalties = 0;
    int firstBand = -1;
    int secondBand = -1;
    int reach = right;
    for (int k = 0; k < 4; ++k) {
        const int top = k * sp;
        const int bottom = (k + 1) * sp;
        if (top + 3 >= s.bottom || bottom - 3 <= s.top)
            continue;
        const int y0 = rect.top + top;
        const int y1 = rect.top + bottom;
        SRect dot{};
        const auto look = [&](int left, int width) {
            const SRect window{static_cast<std::int16_t>(left), static_cast<std::int16_t>(y0),
                               static_cast<std::int16_t>(left + width),
                               static_cast<std::int16_t>(y1)};
            return width >= 1 &&
                   FindInkMark(page, window, std::span<std::int16_t>(rows, scratch.size() / 2),
                               dot);
        };
        // A blob reaching further than a dot's reach beyond its window's
        // left is a longer run (a tie, a slur, a turned page's staff line)
        // that only crosses the window.
        const auto dotAt = [&](int left, int width) {
            return look(left, width) && dot.right <= left + DotReach(sp);
        };
        const bool hit =
            dotAt(right - 2, sp / 2) || dotAt(right + 1, sp / 2) || dotAt(right + 1, sp);
        if (!hit)
            continue;
        ++found;
        reach = std::max<int>(reach, dot.right);
        if (firstBand < 0)
            firstBand = k;
        else if (secondBand < 0)
            secondBand = k;
    }
    if (found > 0) {
        if (secondBand >= 0 && secondBand != firstBand + 1)
            ++penalties;
        if (firstBand * sp >= s.top + (s.bottom - s.top) / 3)
            ++penalties;
        rect.right = static_cast<std::int16_t>(reach);
        return std::min(kMostDots, found - kDotPenalty * penalties);
    }
    // No dot: ink runs of dot height in the symbol's last quarter.
    const int stripWidth = (w + 2) / 4;
    const SRect strip{static_cast<std::int16_t>(right - 2 - stripWidth),
                      static_cast<std::int16_t>(rect.top + s.top),
                      static_cast<std::int16_t>(right - 2),
                      static_cast<std::int16_t>(rect.top + s.bottom)};
    int mn = 0;
    int mx = 0;
    int mean = 0;
    const int n = s.bottom - s.top;
    if (n <= 0 || stripWidth <= 0 || strip.left < 0)
        return 0;
    std::fill_n(rows, n, std::int16_t{0});
    ProjectRectRows(page, strip, mn, mx, mean, rows, PageRowRuns(page));
    StaffLineSample lines{strip.left, {}};
    GetCurStaffLinesAt(page, lines);
    long sum = 0;
    for (int i = 0; i < n; ++i) {
        const int y = strip.top + i;
        for (int line = 0; line < kStaffLineCount; ++line)
            if (rows[i] >= stripWidth - 1 && std::abs(y - lines.y[line]) <= sp / 4)
                rows[i] = 0;
        sum += rows[i];
    }
    const int threshold = std::max(static_cast<int>((sum + n / 2) / n), stripWidth / 2);
    int bands = 0;
    for (int start = 0; start < n; start += sp) {
        int run = 0;
        bool holds = false;
        for (int i = start; i < std::min(start + sp, n); ++i) {
            run = rows[i] >= threshold ? run + 1 : 0;
            const bool ends = i + 1 >= std::min(start + sp, n) || rows[i + 1] < threshold;
            if (ends && run > 2 && run <= h / 6)
                holds = true;
        }
        bands += holds;
    }
    if (bands > 2)
        bands = 4 - bands;
    return bands / 2.0;
}

double CentroidDrift(const CRecognitionPage& page, const SRect& rect,
                     std::span<const std::int16_t> raw, BassSymbol s, int w)
{
    const int middle = rect.left + w / 2;
    const int height = s.bottom - s.top;
    const int q = (height + 2) / 4;
    int forClef = 0;
    int againstClef = 0;
    int empty = 0;
    bool have = false;
    double last = 0;
    for (int r = s.top; r < s.bottom; ++r) {
        const int y = rect.top + r;
        const bool topQuarter = r < s.top + q;
        const int start = topQuarter ? middle + kDriftProbeOffset : middle - kDriftProbeOffset;
        if (raw[static_cast<std::size_t>(r)] == 0) {
            ++empty;
            continue;
        }
        const RowInk ink = InkBetween(page, y, start, rect.right);
        if (ink.pixels == 0)
            continue;
        const double mean = double(ink.sumX) / ink.pixels - middle;
        // In the top quarter growth counts for the clef (Y), below it
        // shrinking; the other way counts against it (X).
        if (have && mean != last)
            ((mean > last) == topQuarter ? forClef : againstClef)++;
        have = true;
        last = mean;
    }
    return (forClef - againstClef - kEmptyRowWeight * empty) / std::max(height, 1);
}

double Descent(const CRecognitionPage& page, const SRect& rect, BassSymbol s, int w, int mode)
{
    const int height = s.bottom - s.top;
    const int steps = (height + 3) / 5;
    if (height < 4 || steps <= 0)
        return Unmeasured(kBassTable[10]);
    const int c = (s.top + s.bottom) / 2;
    int probe = -1;
    int row = -1;
    for (int r = s.top; r < c && probe < 0; ++r) {
        const int y = rect.top + r;
        int a = 0;
        int b = 0;
        if (!InkRunFrom(page, y, rect.left, rect.right, a, b))
            continue;
        int c2 = 0;
        int d2 = 0;
        if (!InkRunFrom(page, y, b, rect.right, c2, d2))
            continue;
        const int gapMiddle = (b + c2) / 2;
        // Collecting mode measures the gap's right end from the ink that
        // closes it in this row, not from the candidate's right edge: a
        // clef change's candidate holds its dots, which stand further right
        // than a third of the height from the gap.
        const int gapLeft = mode == kClefCollecting ? height / kDescentGapLeftDivisor : height / 4;
        const int rightEdge = mode == kClefCollecting ? d2 : rect.right;
        if (gapMiddle - a <= gapLeft || rightEdge - gapMiddle > height / 3 ||
            c2 - b <= (w + 8) / 16)
            continue;
        if (r > s.top + 4) {
            std::int16_t x1 = static_cast<std::int16_t>(gapMiddle);
            std::int16_t e1 = 0;
            std::int16_t x2 = static_cast<std::int16_t>(gapMiddle);
            std::int16_t e2 = 0;
            if (FindRunInRow(page, x1, e1, y - 1) != 0 && FindRunInRow(page, x2, e2, y - 2) != 0)
                continue;
        }
        probe = (c2 + d2) / 2;
        row = r;
    }
    if (probe < 0)
        return Unmeasured(kBassTable[10]);
    int rights = 0;
    int lefts = 0;
    int lastEnd = -1;
    int lastWhiteEnd = -1;
    for (int r = row + 1; r <= row + steps && r < c; ++r) {
        const int y = rect.top + r;
        int a = 0;
        int b = 0;
        if (!InkRunFrom(page, y, probe, std::min<int>(probe + w / 4 + 1, rect.right), a, b))
            break;
        std::int16_t wx = static_cast<std::int16_t>(b);
        std::int16_t we = 0;
        FindRunInRow(page, wx, we, y);
        if (lastEnd >= 0) {
            rights += (b > lastEnd) + (we > lastWhiteEnd);
            lefts += b < lastEnd;
        }
        lastEnd = b;
        lastWhiteEnd = we;
        probe = (a + b) / 2;
    }
    if (rights < height / 20)
        return Unmeasured(kBassTable[10]);
    return double(rights - lefts) / steps;
}

} // namespace

double ScoreBassClef(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> scratch,
                     int mode, ClefFeatureValues* values)
{
    const int h = rect.bottom - rect.top;
    const int w = rect.right - rect.left;
    if (h < 4 || w < 1 || static_cast<int>(scratch.size()) < 4 * std::max(h, w))
        return 0;
    const std::span<std::int16_t> p = scratch.first(static_cast<std::size_t>(h));
    const std::span<std::int16_t> raw =
        scratch.subspan(static_cast<std::size_t>(h), static_cast<std::size_t>(h));
    int mn = 0;
    int mx = 0;
    int mean = 0;
    std::fill(p.begin(), p.end(), std::int16_t{0});
    ProjectRectRows(page, rect, mn, mx, mean, p.data(), PageRowRuns(page));
    std::copy(p.begin(), p.end(), raw.begin());
    const BassSymbol s = FindSymbol(p, h, w, mode);
    const int height = s.bottom - s.top;
    if (height < h / 4 || w < h / 4 || w > 2 * h)
        return 0;
    RemoveStaffLines(page, rect, p);
    const int t = s.top;
    const int b = s.bottom;
    const int c = (t + b) / 2;
    const int q = (b - t + 2) / 4;
    std::array<FuzzyFeature, kBassFeatures + 1> f{};
    std::copy(std::begin(kBassTable), std::end(kBassTable), f.begin());
    f[0].value = double(t) / h;
    f[1].value = double(height) / h;
    f[2].value = double(height) / w;
    const int lowerHalf = RoundedMean(p, c, b);
    f[3].value = lowerHalf == 0 ? kEmptyLowerHalf : double(RoundedMean(p, t, c)) / lowerHalf;
    f[4].value = double(RoundedMean(p, t, t + q + 1)) / w;
    f[5].value = double(RoundedMean(p, b - q, b)) / w;
    const int belowMiddle = RoundedMean(p, c, c + q + 1);
    f[6].value =
        belowMiddle == 0 ? kBassTable[6].low : double(RoundedMean(p, c - q, c + 1)) / belowMiddle;
    // The walks, cheapest first; Dots moves the rectangle's right edge and
    // goes last. Each may be the one after which the score cannot pass.
    CFuzzyStop stop(f, mode == kClefCollecting && values == nullptr, kClefCollectScore);
    if (stop.CannotPass({7, 8, 9, 10}))
        return stop.Ceiling();
    f[10].value = Descent(page, rect, s, w, mode);
    if (stop.CannotPass({7, 8, 9}))
        return stop.Ceiling();
    f[7].value = ContourSweep(page, rect, raw, s, w);
    if (stop.CannotPass({8, 9}))
        return stop.Ceiling();
    f[9].value = CentroidDrift(page, rect, raw, s, w);
    if (stop.CannotPass({8}))
        return stop.Ceiling();
    f[8].value = Dots(page, rect, scratch.subspan(static_cast<std::size_t>(2 * h)), s, h, w);
    const double score = FuzzyMembership(f.data(), kBassFeatures + 1);
    if (values != nullptr)
        for (int i = 0; i < kBassFeatures; ++i)
            values->value[i] = f[static_cast<std::size_t>(i)].value;
    return score;
}
