// The eighth, 16th, 32nd and 64th rests: the bottom trimmed of a crossing
// line, the flag heads found from the top down and the stem traced up from
// its foot, the parts checked against each other and the features rated
// against the class's table.

#include "recognition/symbols/rest_recognizer.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <cmath>

namespace
{

// Bottom rows fuller than this share of the width are a line and cut.
constexpr double kTrimFullRow = 0.85;
constexpr int kTrimRows = 3;
// The eighth rest: four inked rows end the walk up from the bottom; the
// top moves within the first 0.2 x (height - 1) rows to the last row
// lighter than 0.2 spacings (spacings).
constexpr int kEighthInkedRows = 4;
constexpr double kEighthTopShare = 0.2;
constexpr double kEighthTopLight = 0.2;
// The row projection, widened right by 0.2 of the width, may have fewer
// empty rows than 0.1 of its height.
constexpr double kEighthWiden = 0.2;
constexpr double kEighthEmptyShare = 0.1;
// The stem starts at most half a spacing below the head (spacings); the
// head's right edge + 2 reaches the stem (pixels).
constexpr double kEighthStemGap = 0.5;
constexpr int kEighthStemReach = 2;
// Wholly below the staff, neither of the first two rows may be fuller than
// 0.9 of the width.
constexpr double kEighthBelowFullRow = 0.9;
constexpr int kEighthBelowRows = 2;
// The 16th rest's stem starts less than half a spacing from the lower
// head (spacings); the 32nd's at most 0.3 from the lowest (spacings).
constexpr double k16thStemGap = 0.5;
constexpr double k32ndStemGap = 0.3;
// Rows crossed by a staff line (a run more than this many widths of the
// rectangle, from left of it to right of it) do not count in the 32nd
// rest's gap: the stem's trace stops at a line under the lowest head, and
// with the line counted the gap of every such rest was 0.33 spacings or
// more, and the rest was lost.
constexpr int k32ndLineWidths = 2;
// Relative heights are measured in these many spacings.
constexpr double kEighthHeightUnit = 1.7;
constexpr double k16thHeightUnit = 2.55;
constexpr double k32ndHeightUnit = 3.4;
// Each flag head adds 0.85 spacings to the unit, so the 64th rest's is 4.25.
constexpr double k64thHeightUnit = 4.25;
// Thresholds of the mean rating.
constexpr double kEighthAccept = 0.87;
constexpr double k16thAccept = 0.85;
constexpr double k32ndAccept = 0.88;
// The 64th rest is the 32nd rest with one more head: its threshold, its
// stem's gap and its heads' ranges are the 32nd rest's.
constexpr double k64thAccept = k32ndAccept;
constexpr double k64thStemGap = k32ndStemGap;

// Feature tables: relative height, aspect, full columns, full rows, the
// heads' height, width and fill from the top head down, stem length and
// width.
constexpr RestFeature kEighthFeatures[] = {
    {0.84, 1.31, 1.034}, {0.57, 1.01, 0.926}, {0.93, 1.01, 1.0},   {0.86, 1.01, 1.0},   {0.19, 1.83, 0.664},
    {0.29, 0.93, 0.586}, {0.7, 1.01, 1.0},    {0.39, 1.51, 1.0},   {-0.01, 0.456, 0.242},
};
constexpr RestFeature k16thFeatures[] = {
    {0.83, 1.245, 1.098}, {0.64, 1.01, 0.882}, {0.99, 1.01, 1.0},   {0.79, 1.01, 1.0},
    {0.46, 0.851, 0.625}, {0.39, 0.81, 0.567}, {0.732, 1.01, 0.865}, {0.39, 0.82, 0.631},
    {0.39, 0.973, 0.599}, {0.69, 1.01, 0.836}, {0.89, 1.91, 1.611},  {0.08, 0.41, 0.21},
};
constexpr RestFeature k32ndFeatures[] = {
    {0.99, 1.31, 1.15},    {0.49, 0.91, 0.882},  {0.99, 1.01, 1.0},    {0.99, 1.01, 1.0},   {0.34, 0.76, 0.625},
    {0.434, 0.81, 0.567},  {0.732, 1.01, 0.865}, {0.34, 0.81, 0.625},  {0.434, 0.81, 0.567}, {0.732, 1.01, 0.865},
    {0.34, 0.76, 0.625},   {0.434, 0.81, 0.567}, {0.732, 1.01, 0.865}, {0.79, 1.31, 0.9},   {0.09, 0.41, 0.21},
};

// The 64th rest's table: the 32nd rest's, with the fourth head rated as
// the other lower heads.
constexpr RestFeature k64thFeatures[] = {
    {0.99, 1.31, 1.15},    {0.49, 0.91, 0.882},  {0.99, 1.01, 1.0},    {0.99, 1.01, 1.0},   {0.34, 0.76, 0.625},
    {0.434, 0.81, 0.567},  {0.732, 1.01, 0.865}, {0.34, 0.81, 0.625},  {0.434, 0.81, 0.567}, {0.732, 1.01, 0.865},
    {0.34, 0.81, 0.625},   {0.434, 0.81, 0.567}, {0.732, 1.01, 0.865}, {0.34, 0.76, 0.625},  {0.434, 0.81, 0.567},
    {0.732, 1.01, 0.865},  {0.79, 1.31, 0.9},    {0.09, 0.41, 0.21},
};

double MeanRating(std::span<const double> values, std::span<const RestFeature> table)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        sum += RateRestFeature(values[i], table[i]);
    return sum / static_cast<double>(values.size());
}

template <std::size_t N> double MeanRating(const double (&values)[N], const RestFeature (&table)[N])
{
    return MeanRating(std::span<const double>(values), std::span<const RestFeature>(table));
}

// A table's features besides the heads' three each: relative height,
// aspect, full columns, full rows, stem length and width.
constexpr std::size_t kFeaturesBesideHeads = 6;
constexpr std::size_t kFeaturesOfAHead = 3;

constexpr std::size_t HeadsOfTable(std::size_t features)
{
    return (features - kFeaturesBesideHeads) / kFeaturesOfAHead;
}

static_assert(HeadsOfTable(std::size(k32ndFeatures)) == 3);
static_assert(HeadsOfTable(std::size(k64thFeatures)) == 4);

} // namespace

void CRestRecognizer::TrimRestBottom(LRect& rect)
{
    // Cutting the bottom row leaves the other rows' counts as they were: one
    // projection serves the whole trim.
    if (rect.Height() <= 1 || !ProjectRows(rect))
        return;
    while (rect.Height() > 1) {
        const int h = rect.Height();
        bool full = false;
        for (int k = 1; k <= kTrimRows && k <= h; ++k)
            full = full || m_work[static_cast<std::size_t>(h - k)] > kTrimFullRow * rect.Width();
        if (!full)
            break;
        --rect.bottom;
    }
}

bool CRestRecognizer::TestEighthRest(LRect& rect, int& score)
{
    const double sp = m_nSpacing;
    LRect r = rect;
    TrimRestBottom(r);
    if (!ProjectRows(r))
        return false;
    int inked = 0;
    for (int i = r.Height() - 1; i >= 0 && inked < kEighthInkedRows; --i) {
        if (m_work[static_cast<std::size_t>(i)] == 0) {
            r.bottom = r.top + i;
            inked = 0;
        } else {
            ++inked;
        }
    }
    if (r.IsEmpty() || !ProjectRows(r))
        return false;
    const int topRows = static_cast<int>(kEighthTopShare * (r.Height() - 1));
    if (topRows > 0) {
        int last = -1;
        for (int i = 0; i < topRows; ++i)
            if (m_work[static_cast<std::size_t>(i)] < kEighthTopLight * sp)
                last = i;
        if (last > 0)
            r.top += last;
    }
    LRect widened = r;
    widened.right = std::min(m_page.Width(), r.right + static_cast<int>(kEighthWiden * r.Width()));
    if (!ProjectRows(widened))
        return false;
    const int empty = static_cast<int>(
        std::count(m_work.begin(), m_work.begin() + widened.Height(), std::int16_t{0}));
    if (empty > 0 && empty >= std::floor(kEighthEmptyShare * widened.Height()))
        return false;
    if (IsProfileJumpy(r))
        return false;

    m_Upper = {};
    m_Middle = {};
    m_Lowest = FindEighthHead(r);
    TraceRestStem(r);
    const FlagHead& head = m_Lowest;
    if (m_rcStem.top - head.box.bottom > kEighthStemGap * sp || m_rcStem.Width() >= head.box.Width() ||
        m_rcStem.Height() <= head.box.Height() || head.box.right + kEighthStemReach < m_rcStem.left)
        return false;

    const StaffBreakpoint lines = LinesAt((r.left + r.right) / 2);
    if (r.top >= lines.y[kStaffLineCount - 1] && ProjectRows(r)) {
        for (int i = 0; i < kEighthBelowRows && i < r.Height(); ++i)
            if (m_work[static_cast<std::size_t>(i)] > kEighthBelowFullRow * r.Width())
                return false;
    }

    const double values[] = {
        r.Height() / (kEighthHeightUnit * sp), Aspect(r), FullColumnFeature(r), FullRowFeature(r),
        head.height,  head.width, head.fill, m_dStemLength, m_dStemWidth,
    };
    const double value = MeanRating(values, kEighthFeatures);
    score = static_cast<int>(100.0 * value);
    if (value < kEighthAccept)
        return false;
    rect = r;
    return true;
}

bool CRestRecognizer::Test16thRest(LRect& rect, int& score)
{
    const double sp = m_nSpacing;
    LRect r = rect;
    TrimRestBottom(r);
    m_Middle = {};
    m_Upper = FindUpperHead(r, false);
    m_Lowest = FindLowerHead(r, m_Upper, 1, 2);
    TraceRestStem(r);
    const FlagHead& upper = m_Upper;
    const FlagHead& lower = m_Lowest;
    const int larger = std::max(upper.box.Width(), lower.box.Width());
    if (2 * std::abs(upper.box.Width() - lower.box.Width()) >= larger || lower.box.left > upper.box.left ||
        std::abs(m_rcStem.top - lower.box.bottom) >= k16thStemGap * sp || m_rcStem.Width() >= lower.box.Width() ||
        m_rcStem.Height() < lower.box.Height())
        return false;

    const double values[] = {
        r.Height() / (k16thHeightUnit * sp),
        Aspect(r),
        FullColumnFeature(r),
        FullRowFeature(r),
        upper.height,
        upper.width,
        upper.fill,
        lower.height,
        lower.width,
        lower.fill,
        m_dStemLength,
        m_dStemWidth,
    };
    const double value = MeanRating(values, k16thFeatures);
    score = static_cast<int>(100.0 * value);
    if (value < k16thAccept)
        return false;
    rect = r;
    return true;
}

bool CRestRecognizer::Test32ndRest(LRect& rect, int& score)
{
    return TestStackedFlagRest(rect, score, {k32ndHeightUnit, k32ndStemGap, k32ndAccept, k32ndFeatures});
}

bool CRestRecognizer::Test64thRest(LRect& rect, int& score)
{
    return TestStackedFlagRest(rect, score, {k64thHeightUnit, k64thStemGap, k64thAccept, k64thFeatures});
}

bool CRestRecognizer::TestStackedFlagRest(LRect& rect, int& score, const StackedFlagRest& kind)
{
    const double sp = m_nSpacing;
    LRect r = rect;
    TrimRestBottom(r);
    const int heads = static_cast<int>(HeadsOfTable(kind.features.size()));
    std::array<FlagHead, kMostFlagHeads> found{};
    found[0] = FindUpperHead(r, true);
    for (int i = 1; i < heads; ++i)
        found[static_cast<std::size_t>(i)] = FindLowerHead(r, found[static_cast<std::size_t>(i - 1)], i, heads);
    m_Upper = found[0];
    m_Middle = found[1];
    m_Lowest = found[static_cast<std::size_t>(heads - 1)];
    // A refused lowest head rates its three features 0, which keeps the
    // score under the threshold; and the gap's walk would start from its
    // empty box at the page's top row.
    if (m_Lowest.box.IsEmpty())
        return false;
    TraceRestStem(r);
    if (StemGapPastLines(r) > kind.stemGap * sp)
        return false;

    std::array<double, kFeaturesBesideHeads + kFeaturesOfAHead * kMostFlagHeads> values{};
    std::size_t n = 0;
    for (const double v : {r.Height() / (kind.heightUnit * sp), Aspect(r), FullColumnFeature(r), FullRowFeature(r)})
        values[n++] = v;
    for (int i = 0; i < heads; ++i) {
        const FlagHead& head = found[static_cast<std::size_t>(i)];
        for (const double v : {head.height, head.width, head.fill})
            values[n++] = v;
    }
    values[n++] = m_dStemLength;
    values[n++] = m_dStemWidth;
    const double value = MeanRating(std::span<const double>(values.data(), n), kind.features);
    score = static_cast<int>(100.0 * value);
    if (value < kind.accept)
        return false;
    rect = r;
    return true;
}

int CRestRecognizer::StemGapPastLines(const LRect& rect) const
{
    int gap = std::abs(m_rcStem.top - m_Lowest.box.bottom);
    for (int y = m_Lowest.box.bottom; y < m_rcStem.top; ++y) {
        const PageRun run = m_runs.Row(std::max(rect.left - 1, 0), y);
        if (run.black && run.start < rect.left && run.end > rect.right &&
            run.Width() > k32ndLineWidths * rect.Width())
            --gap;
    }
    return gap;
}

