// A sharp or a natural left of a note head: two upright strokes right of
// any barline, the span between their outer edges, and the sign
// recognition's two shape scores over that span.

#include "recognition/symbols/accidental_search.h"

#include "recognition/pages/key_signatures/accidental_shapes.h"
#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/runs/run_measures.h"

#include <algorithm>
#include <vector>

namespace
{

// The window reaches 3H/4 left of the head and ends 3 columns short of it.
constexpr int kReachNumerator = 3;
constexpr int kReachDenominator = 4;
constexpr int kSharpHeadGap = 3;
// A column of more than H - 1 black pixels is a barline or a stem; the
// window starts 2 columns right of the rightmost one.
constexpr int kTallColumnSlack = 1;
constexpr int kPastTallColumn = 2;
// The strokes' band: H/5 above and below the head's row; its profile must
// vary by more than 2 pixels either side of its mean.
constexpr int kBandDivisor = 5;
constexpr int kBandContrast = 2;
// The right stroke is searched with a tolerance of H/8.
constexpr int kStrokeToleranceDivisor = 8;
// Around the right stroke: H/5 to its right and 2H/5 to its left, so
// that the window reaches past a sharp's left bars (a sharp is a line
// space wide and more; H/5 on the left stops inside it); the halves H/4 high.
constexpr int kAroundDivisor = 5;
constexpr int kAroundLeft = 2; // in H/5
constexpr int kHalfDivisor = 4;
// The span is measured in m = H/5 and must be 7m/16 to 2m wide: the
// widths the key signature's sharps take in the same measure.
constexpr int kMeasureDivisor = 5;
constexpr int kWidestSpan = 2; // in m
constexpr int NarrowestSpan(int m) { return m / 16 + m / 8 + m / 4; }
// The vertical runs through the head's row bridge gaps of H/8 within H/8
// and must reach H/4 to 15H/16.
constexpr int kGapDivisor = 8;
constexpr int kSharpShortestRunDivisor = 4;
constexpr int kSharpLongestRunNumerator = 15;
constexpr int kSharpLongestRunDenominator = 16;
// A column between the strokes lower than 3/4 of the longest run.
constexpr int kDipNumerator = 3;
constexpr int kDipDenominator = 4;
// The strokes' runs are searched, from the left and from the right, with
// a tolerance of a quarter of the longest run.
constexpr int kStrokeRunToleranceDivisor = 4;
// The box scored reaches 2m above and below the head's row.
constexpr int kBoxHalfHeight = 2; // in m
// A sharp scoring below 150 per mille counts as none.
constexpr int kLowestSharpScore = 150;

// The extent of the stroke at index `at` of `half` within [first, end):
// walking left while columns exceed `leftLevel`, right while they exceed
// `rightLevel`; left inclusive, right exclusive.
void StrokeEdges(const PartProfile& half, int at, int leftLevel, int rightLevel, int& left, int& right)
{
    left = at;
    while (left > 0 && half.at(left - 1) > leftLevel)
        --left;
    right = at + 1;
    while (right < half.size() && half.at(right) > rightLevel)
        ++right;
}

} // namespace

int RecognizeSharpOrNatural(const CRecognitionPage& page, const AccidentalHead& head, int y, int h,
                            SRect& out, int& code, const StaffRecord& staff)
{
    code = 0;
    StaffBreakpoint lines{};
    lines.x = head.left;
    GetStaffLinesAt(lines, staff);
    const int lineTop = lines.y[0];
    const int lineBottom = lines.y[kStaffLineCount - 1];
    int x0 = head.left - kReachNumerator * h / kReachDenominator;
    const int x1 = head.left - kSharpHeadGap;
    if (x1 - x0 <= 0)
        return 0;

    // A barline or a stem in the window, beside the head's sign: start right of it.
    const BarlineRows rows = BarlineTestRows(y, lineTop, lineBottom);
    const PartProfile staffBand = ColumnProfile(page, x0, rows.top, x1, rows.bottom);
    for (int i = staffBand.size() - 1; i >= 0; --i)
        if (staffBand.at(i) > h - kTallColumnSlack) {
            x0 += i + kPastTallColumn;
            break;
        }
    const int cut = x0;

    const int band = h / kBandDivisor;
    const PartProfile strokes = ColumnProfile(page, x0, y - band, x1, y + band);
    if (strokes.size() == 0 || !(strokes.min < strokes.mean - kBandContrast && strokes.mean + kBandContrast < strokes.max))
        return 0;
    const int stroke =
        x0 + FindProfileValueBackward(strokes.counts, strokes.size() - 1, strokes.max, h / kStrokeToleranceDivisor);

    // The upper and the lower half around the right stroke.
    const int around = h / kAroundDivisor;
    const int left = std::max(stroke - kAroundLeft * around, cut);
    const int right = std::min(stroke + around, head.left);
    const int at = stroke - left;
    const int halfHeight = h / kHalfDivisor;
    const bool onLine = head.pos % 2 == 0;
    int lefts[2] = {0, 0};
    int rights[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const int top = k == 0 ? y - halfHeight : y;
        const PartProfile half = ColumnProfile(page, left, top, right, top + halfHeight);
        if (half.size() == 0 || half.min == half.max || at >= half.size())
            return 0;
        const int minLeft = ProfileMinimum(half.counts, 0, at);
        const int minRight = ProfileMinimum(half.counts, at + 1, half.size());
        const int leftLevel = (half.mean + minLeft) / 2;
        const int rightLevel = onLine ? (half.mean + minRight) / 2 : minRight + (half.mean - minRight) / 4;
        StrokeEdges(half, at, leftLevel, rightLevel, lefts[k], rights[k]);
    }
    const int spanLeft = left + std::max(lefts[0], lefts[1]);
    const int spanRight = left + std::min(rights[0], rights[1]);
    const int width = spanRight - spanLeft;
    const int m = h / kMeasureDivisor;
    if (width < NarrowestSpan(m) || width > kWidestSpan * m)
        return 0;

    // Both parts hold a stroke; the runs through the row show two strokes
    // with a dip between them.
    if (2 * ColumnProfile(page, spanLeft, y - band, spanRight, y).max < band ||
        2 * ColumnProfile(page, spanLeft, y, spanRight, y + band).max < band)
        return 0;
    std::vector<std::int16_t> runs(static_cast<std::size_t>(width));
    int most = 0, least = 0;
    MeasureColumnRunsBridged(page, spanLeft, spanRight, y, h / kGapDivisor, h / kGapDivisor, runs.data(), most,
                             least);
    if (most < h / kSharpShortestRunDivisor || most > kSharpLongestRunNumerator * h / kSharpLongestRunDenominator)
        return 0;
    const int first = FindProfileValue(runs, most, most / kStrokeRunToleranceDivisor);
    const int last = FindProfileValueBackward(runs, width - 1, most, most / kStrokeRunToleranceDivisor);
    if (first < 0 || last < 0 || first == last || first > width / 2 || last < width / 2)
        return 0;
    bool dip = false;
    for (int i = std::min(first, last) + 1; i < std::max(first, last) && !dip; ++i)
        dip = kDipDenominator * runs[static_cast<std::size_t>(i)] < kDipNumerator * most;
    if (!dip)
        return 0;

    SRect box{};
    SetSRect(box, spanLeft, y - kBoxHalfHeight * m, spanRight, y + kBoxHalfHeight * m);
    SRect sharpBox{};
    SRect naturalBox{};
    int sharp = ScoreSharpShape(page, box, sharpBox, y, width / 2, m, h);
    if (sharp < kLowestSharpScore)
        sharp = 0;
    const int natural = ScoreNaturalShape(page, box, naturalBox, y, width / 2, m, h);
    if (sharp < natural) {
        code = kAccNatural;
        out = naturalBox;
        return natural;
    }
    if (sharp == 0)
        return 0;
    code = kAccSharp;
    out = sharpBox;
    return sharp;
}
