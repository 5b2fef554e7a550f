// Whether a note head stands on a trial rectangle beside a stem: the head's
// width is measured from the stem side two ways, and the head cut to each
// width is given to the hollow and the filled shape test; a hollow head
// an accidental crowds is measured again without the sign.

#include "recognition/symbols/loc_note.h"

#include "recognition/symbols/head_shape.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/trial_column_counts.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace
{

// The window reaches beyond the trial, away from the stem, by 3/4 of its width.
constexpr int kWindowReachNumerator = 3;
constexpr int kWindowReachDenominator = 4;
// A hollow test with the run width is tried again when the mean width
// exceeds it by more than a sixth of the trial's height.
constexpr int kRetryHeightDivisor = 6;

// A trial on a staff or ledger line is centred on the line; on a scan a
// head may stand a few rows off its line (the line printed across the
// head's lower half, 2 or 3 rows of a 19-row head on the real scans), and
// the trial's rows beyond the head then read as a stem side that does not
// reach the stem. Such a head is tested again on the rows of its own ink,
// moved by at most a fifth of the trial's height: a head in the space
// beside the line lies a quarter of its height or more off (a noisy page's
// head in a space was taken on the line below at a quarter).
constexpr int kLineHeadShiftDivisor = 5;
// The ink through the head's middle column is the head's when it is as
// tall as the trial within a quarter (a ragged rim, a line's edge beyond).
constexpr int kHeadInkSlackDivisor = 4;

// A trial on a line between two filled heads in the spaces beside it (a
// third) takes the lower half of the one and the upper half of the other
// with the line between them; where a scan prints the heads fat enough to
// fill those halves, the trial reads as one solid head and, ranked with the
// space heads, takes the place of one of them. The ink through its middle
// column then runs on beyond both of its edges by about half a line spacing
// and a line's width, where a head on the line ends within a line's
// half-width of its edges and the middle trial of three heads on lines runs
// on a whole spacing. Beyond each edge by a quarter to three quarters of a
// spacing is a neighbour head's half.
constexpr int kNeighbourHalfLeast = 1; // quarters of a line spacing
constexpr int kNeighbourHalfMost = 3;  // quarters of a line spacing
// A staff is four line spacings high, each four quarters.
constexpr int kQuartersInStaff = 16;

// Whether the filled ink of `head`, a trial on a line, is the halves of two
// heads in the spaces either side of the line.
bool HalvesOfTwoSpaceHeads(const CRecognitionPage& page, const LRect& head, int staffHeight)
{
    const PageRun ink = ColumnRunAt(page, (head.left + head.right) / 2, (head.top + head.bottom) / 2);
    if (!ink.black)
        return false;
    const auto neighbourHalf = [staffHeight](int beyond) {
        return kQuartersInStaff * beyond >= kNeighbourHalfLeast * staffHeight &&
               kQuartersInStaff * beyond <= kNeighbourHalfMost * staffHeight;
    };
    return neighbourHalf(head.top - ink.start) && neighbourHalf(ink.end - head.bottom);
}

// `head` moved up or down onto the ink through its middle column, keeping
// its height; empty when that ink is no head's height or lies further off.
LRect OntoHeadInk(const CRecognitionPage& page, const LRect& head)
{
    const int h = head.Height();
    const int middle = (head.top + head.bottom) / 2;
    const PageRun ink = ColumnRunAt(page, (head.left + head.right) / 2, middle);
    const int slack = h / kHeadInkSlackDivisor;
    const int inkHeight = ink.end - ink.start;
    if (!ink.black || inkHeight < h - slack || inkHeight > h + slack)
        return {};
    const int shift = (ink.start + ink.end) / 2 - middle;
    if (shift == 0 || std::abs(shift) > h / kLineHeadShiftDivisor)
        return {};
    LRect moved = head;
    moved.top += shift;
    moved.bottom += shift;
    return moved;
}

// The window reaches beyond the trial so that the blank columns past the
// head lower the profile's mean below the head's own columns. An accidental
// printed close before the head (a sharp's uprights taller than the head)
// raises that mean above a hollow head's rims instead, and the mean width
// ends a few columns into the head. For a head left of its stem (right of
// it the window reaches toward the next note; its own accidental stands
// beyond the stem), past the first column beyond half the trial that holds
// no more than a staff line's ink, the gap between the head and the sign,
// the window is read again as that column, and the hollow test is tried on
// the width so measured when it is wider than the mean width by more than
// the retry's sixth of the trial height (a column or two more tips ragged
// trials over the hollow test's bound).
// The retry is for a head of the page's own hollow width: the width so
// measured lies in the hollow test's full width band (Wh's quarters).
constexpr int kCrowdedWidthLeastQuarters = 3; // 3/4 Wh, where that band starts
constexpr int kCrowdedWidthMostQuarters = 5;  // 5/4 Wh, where it ends
// The stave's strokeBase is the ink of a column crossing its five lines.
constexpr int kLinesInStaff = 5;

// The ink of one staff line in a column, rounded up.
int LineInk(int strokeBase)
{
    return (strokeBase + kLinesInStaff - 1) / kLinesInStaff;
}

// `fromStem` (index 0 next to the stem) read as its first column past
// `least` that holds at most `lineInk`, beyond that column; false when no
// column is that blank.
bool BlankPastAGap(std::span<std::int16_t> fromStem, int least, int lineInk)
{
    const int n = static_cast<int>(fromStem.size());
    for (int c = least + 1; c < n; ++c)
        if (fromStem[c] <= lineInk) {
            std::fill(fromStem.begin() + c + 1, fromStem.end(), fromStem[c]);
            return true;
        }
    return false;
}

// The trial cut (or extended) to `width` columns from its stem side.
LRect CutFromStemSide(const LRect& trial, int left, int width)
{
    LRect head = trial;
    if (left != 0)
        head.left = trial.right - width;
    else
        head.right = trial.left + width;
    return head;
}

} // namespace

LRect CLocNote::TrialWindow(const LRect& trial, int left, const CLocStaveParams& params)
{
    LRect window = trial;
    const int reach = kWindowReachNumerator * trial.Width() / kWindowReachDenominator;
    if (left != 0)
        window.left = std::max(0, trial.left - reach);
    else
        window.right = std::min(static_cast<int>(params.m_pPage->m_nWidth), trial.right + reach);
    window.top = std::max(0, window.top);
    window.bottom = std::min(static_cast<int>(params.m_pPage->m_nHeight), window.bottom);
    return window;
}

int CLocNote::Classify(const CRecognitionPage& page, int left, int pos, const LRect& trial,
                       const CLocStaveParams& params, const CTrialColumnCounts* columns)
{
    m_bKeep = 0;
    m_bLeft = left;
    m_nPos = pos;
    const int tw = trial.Width();
    const int th = trial.Height();
    if (tw <= 0 || th <= 0)
        return 0;

    const LRect window = TrialWindow(trial, left, params);
    if (window.IsEmpty())
        return 0;
    std::int16_t* profile = params.GetTrBuf(kHeadWindowBuffer);
    ProjectTrialColumns(page, window, profile, columns);
    const int n = window.Width();
    for (int k = 1; k < n; ++k)
        profile[k] = static_cast<std::int16_t>((profile[k] + profile[k - 1]) / 2);
    if (left != 0)
        std::reverse(profile, profile + n);
    const std::span<const std::int16_t> fromStem(profile, static_cast<std::size_t>(n));

    int wr = WidthByRuns(fromStem, params.m_nHeadWidthA, th);
    const int wm = WidthByMean(fromStem, params.m_nHeadWidthB);
    const auto inLimits = [tw](int w) { return w > tw / 2 && w <= (3 * tw - 1) / 2 + 1; };
    if (!inLimits(wr))
        wr = wm;

    const auto test = [&](int width, bool hollow) {
        if (!inLimits(width))
            return false;
        m_rcHead = CutFromStemSide(trial, left, width);
        if (m_rcHead.left < 0 || m_rcHead.right > params.m_pPage->m_nWidth)
            return false;
        if (hollow)
            return ClassifyHollow(page, params, columns) != 0;
        if (ClassifyFilled(page, params) != 0)
            return pos % 2 != 0 || !HalvesOfTwoSpaceHeads(page, m_rcHead, params.m_nStaffHeight);
        if (pos % 2 != 0) // a space's trial is centred on its head already
            return false;
        const LRect moved = OntoHeadInk(page, m_rcHead);
        if (moved.IsEmpty() || moved.top < 0 || moved.bottom > params.m_pPage->m_nHeight)
            return false;
        m_rcHead = moved;
        return ClassifyFilled(page, params) != 0;
    };
    if (test(wm, true) || test(wr, false) || (wm - wr > th / kRetryHeightDivisor && test(wr, true))) {
        m_bKeep = 1;
        return 1;
    }
    if (left == 0) // right of its stem, a head's accidental stands beyond the stem
        return 0;
    if (!BlankPastAGap(std::span<std::int16_t>(profile, static_cast<std::size_t>(n)), tw / 2,
                       LineInk(params.m_pStaff->strokeBase)))
        return 0;
    const int wh = params.m_nHeadWidthB;
    const int wg = WidthByMean(fromStem, wh);
    if (wg - wm > th / kRetryHeightDivisor && 4 * wg >= kCrowdedWidthLeastQuarters * wh &&
        4 * wg <= kCrowdedWidthMostQuarters * wh && test(wg, true)) {
        m_bKeep = 1;
        return 1;
    }
    return 0;
}

