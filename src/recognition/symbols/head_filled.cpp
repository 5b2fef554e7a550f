// The filled-head test: a head almost wholly black is taken at once; else
// seven features of the head rectangle (size, column and row profile
// shapes, core and inner fill, breaks, the stem side) are scored by
// trapezoid memberships.

#include "recognition/symbols/loc_note.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/fuzzy_membership.h"
#include "recognition/symbols/head_shape.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <array>

namespace
{

// weight, z1, z2, o1, o2 (value and membership filled in).
constexpr std::array<FuzzyFeature, 7> kFilledFeatures{{
    {1.15, 0.6, 1.55, 0.75, 1.3, 0, 0},    // width / Wf
    {1.0, -0.2, 1.0, -0.15, 1.0, 0, 0},    // column profile shape
    {1.0, -0.15, 1.0, 0.0, 1.0, 0, 0},     // row profile shape
    {0.5, 0.6, 1.0, 0.8, 1.0, 0, 0},       // core fill
    {1.75, 0.91, 1.0, 0.96, 1.0, 0, 0},    // inner fill
    {1.0, 0.0, 2.5, 0.0, 1.5, 0, 0},       // breaks
    {1.15, 0.0, 0.525, 0.0, 0.425, 0, 0},  // stem side
}};
// Inner columns blacker than this are a head at once, with score 1.0;
// below half black no head.
constexpr double kFilledSolid = 0.975;
constexpr double kFilledHalf = 0.5;
// All seven features above this accept the head.
constexpr double kFilledAccept = 0.85;
// A filled head that every feature but the stem side reads as one in full
// (membership 1) is taken whatever its stem side, when its middle row's
// ink reaches within a sixth of its width of the stem side: a scan may
// print a head a pixel or two off its stem or ragged on that side, and the
// stem side's weight alone (1.15 of 7.55) then left it at 0.848, under the
// acceptance. Its middle column's ink spans the trial's rows within
// (height + 4) / 8, as the stem side's own test allows: a trial laid over
// part of a head drawn off its rows (a space's trial on a head of the line
// beside) reads the same stem side, and stays refused. The thick bar of a
// repeat sign beside its thin line (read as a stem) fills every feature
// too, but stands a quarter of a head's width off it.
constexpr int kStemSideFeature = 6;
constexpr int kNearStemDivisor = 6;
// The row profile is cut by (height + 5) / 8 at top and bottom, and peaks
// 3/8 of the way from the bottom (left heads) or the top (right heads).
constexpr int kFilledRowCutBias = 5;
constexpr int kFilledRowCutDivisor = 8;
// Rows within this distance of the peak row that break the pattern count as f.
constexpr int kFilledPeakNear = 2;
// A row of the head meeting this many white runs is broken.
constexpr int kFilledBrokenRuns = 3;
// A stem-side row must reach the edge within 1 (right edge) or 2 (left edge).
constexpr int kFilledReachRight = 1;
constexpr int kFilledReachLeft = 2;

int BlackIn(const CRecognitionPage& page, const LRect& r, std::int16_t* counts)
{
    if (r.IsEmpty())
        return 0;
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRect(page, HeadSRect(r), min, max, mean, counts, PageColumnRuns(page));
    int sum = 0;
    for (int c = 0; c < r.Width(); ++c)
        sum += counts[c];
    return sum;
}

// White runs of row y that lie wholly inside [left, right).
int WhiteRunsInside(const CRecognitionPage& page, int y, int left, int right)
{
    int runs = 0;
    for (int x = left; x < right;) {
        const PageRun run = RowRunAt(page, x, y);
        if (run.end <= x)
            break;
        if (!run.black && run.start > left - 1 && run.end < right + 1)
            ++runs;
        x = run.end;
    }
    return runs;
}

} // namespace

int CLocNote::ClassifyFilled(const CRecognitionPage& page, const CLocStaveParams& params)
{
    const LRect& r = m_rcHead;
    const int w = r.Width();
    const int h = r.Height();
    const int wf = params.m_nHeadWidthA;
    const int staffHeight = params.m_nStaffHeight;
    if (w <= 1 || h <= 1 || wf <= 1)
        return 0;
    std::int16_t* counts = params.GetTrBuf(kHeadTestBuffer);

    if (w > 3) {
        const LRect inner{r.left + 1, r.top, r.right - 2, r.bottom};
        const double fill = static_cast<double>(BlackIn(page, inner, counts)) / (inner.Width() * h);
        if (fill > kFilledSolid) {
            m_dScore = 1.0;
            m_bFilled = 1;
            return 1;
        }
        if (fill < kFilledHalf) {
            m_dScore = 0.0;
            return 0;
        }
    }

    std::array<FuzzyFeature, 8> f{};
    std::copy(kFilledFeatures.begin(), kFilledFeatures.end(), f.begin());
    const int quarterStaff = staffHeight / 4;
    f[0].value = w < quarterStaff ? static_cast<double>(w) / std::max(1, quarterStaff + wf - w - 1)
                                  : static_cast<double>(w) / wf;
    if (4 * w < 3 * h || 6 * w < staffHeight) {
        m_dScore = 0.0;
        return 0;
    }

    BlackIn(page, r, counts);
    int shape = 0;
    for (int c = 1; c <= (w - 1) / 2; ++c) {
        shape += counts[c] > counts[c - 1] ? 1 : counts[c] < counts[c - 1] ? -1 : 0;
        const int m = w - 1 - c;
        shape += counts[m] > counts[m + 1] ? 1 : counts[m] < counts[m + 1] ? -1 : 0;
    }
    f[1].value = static_cast<double>(shape) / w;

    const int cut = (h + kFilledRowCutBias) / kFilledRowCutDivisor;
    const LRect rows{r.left, r.top + cut, r.right, r.bottom - cut};
    int rowPattern = 0;
    int breaking = 0;
    if (!rows.IsEmpty()) {
        int min = 0;
        int max = 0;
        int mean = 0;
        ProjectRectRows(page, HeadSRect(rows), min, max, mean, counts, PageRowRuns(page));
        const int n = rows.Height();
        const int peak = m_bLeft != 0 ? n - 1 - 3 * n / 8 : 3 * n / 8;
        for (int i = 1; i < n; ++i) {
            const bool follows = i <= peak ? counts[i] >= counts[i - 1] : counts[i] <= counts[i - 1];
            if (follows)
                ++rowPattern;
            else if (std::abs(i - peak) <= kFilledPeakNear)
                ++breaking;
        }
    }
    f[2].value = static_cast<double>(rowPattern + std::max(0, 3 - breaking) - 2 * breaking) / h;

    const LRect core{r.left + w / 4, r.top, r.right - w / 4, r.bottom};
    f[3].value = core.IsEmpty() ? 0.0 : static_cast<double>(BlackIn(page, core, counts)) / (core.Width() * h);

    const LRect innerFill{r.left + w / 4, r.top + h / 4, r.right - w / 4, r.bottom - h / 4};
    f[4].value =
        innerFill.IsEmpty() ? 0.0 : static_cast<double>(BlackIn(page, innerFill, counts)) / (innerFill.Width() * innerFill.Height());

    int breaks = 0;
    for (int y = r.top; y < r.bottom; ++y)
        if (WhiteRunsInside(page, y, r.left, r.right) >= kFilledBrokenRuns)
            ++breaks;
    LRect around{r.left - w / 8, r.top - h / 2, r.right + w / 8, r.bottom + h / 2};
    around.left = std::max(0, around.left);
    around.top = std::max(0, around.top);
    around.right = std::min(static_cast<int>(params.m_pPage->m_nWidth), around.right);
    around.bottom = std::min(static_cast<int>(params.m_pPage->m_nHeight), around.bottom);
    if (!around.IsEmpty()) {
        BlackIn(page, around, counts);
        const int from = r.left + w / 4 - around.left;
        const int to = r.right - w / 4 - around.left;
        const int tall = 7 * around.Height() / 8;
        for (int c = std::max(1, from); c < to; ++c) {
            const int a = counts[c - 1];
            const int b = counts[c];
            if (std::abs(b - a) > h / 2 && std::max(a, b) >= tall)
                breaks += 2;
        }
    }
    f[5].value = breaks;

    int stemSide = 0;
    const int probe = m_bLeft != 0 ? r.right - 1 - w / 4 : r.left + w / 4;
    for (int y = r.top; y < r.bottom; ++y) {
        const PageRun run = RowRunAt(page, probe, y);
        if (!run.black || (m_bLeft != 0 ? run.end < r.right - kFilledReachRight : run.start > r.left + kFilledReachLeft))
            ++stemSide;
    }
    const int shortBy = (h + 4) / 8;
    const int middleRow = (r.top + r.bottom) / 2;
    const int quarterFrom = m_bLeft != 0 ? r.right - w / 4 : r.left;
    const int quarterTo = m_bLeft != 0 ? r.right : r.left + w / 4;
    for (int x = quarterFrom; x < quarterTo; ++x) {
        const PageRun run = ColumnRunAt(page, x, middleRow);
        if (run.black && run.start > r.top + shortBy && run.end < r.bottom - shortBy)
            stemSide += 2;
    }
    f[6].value = static_cast<double>(stemSide) / h;

    m_dScore = FuzzyMembership(f.data(), static_cast<int>(f.size()));
    const PageRun middle = RowRunAt(page, probe, middleRow);
    const int nearStem = w / kNearStemDivisor;
    const PageRun across = ColumnRunAt(page, (r.left + r.right) / 2, middleRow);
    bool onlyStemSide = middle.black && across.black && across.start <= r.top + shortBy &&
                        across.end >= r.bottom - shortBy &&
                        (m_bLeft != 0 ? middle.end >= r.right - nearStem : middle.start <= r.left + nearStem);
    for (int i = 0; i < static_cast<int>(kFilledFeatures.size()); ++i)
        onlyStemSide = onlyStemSide && (i == kStemSideFeature || f[static_cast<std::size_t>(i)].membership >= 1.0);
    if (m_dScore <= kFilledAccept && !onlyStemSide)
        return 0;
    m_bFilled = 1;
    return 1;
}
