// The sf test: the box of the first glyph (the s) isolated in the left
// half, its spine no wider than its foot, of an s's size, and the whole
// mark passing the f check.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_ink.h"

#include <algorithm>

using namespace dynamics_ink;

namespace
{

// Top rows of at most this ink (line spacings) are skipped.
constexpr double kSfSkipInkSpacings = 0.2;
// The glyph's foot is searched from this many line spacings below its top.
constexpr double kSfFootStartSpacings = 0.5;
// The last rows (line spacings) where the foot may be the widest white lead.
constexpr double kSfFootReachSpacings = 0.2;
// The s's right edge lies within this many line spacings left of the middle.
constexpr double kSfGapSpacings = 0.3;
// The box grows left up to this width (line spacings).
constexpr double kSfMaxWidthSpacings = 2.0;
// The top and bottom stroke rows (line spacings). The top rows are not
// measured: a printed s (LilyPond's among them) ends in a thin curl at the
// top and its spine is its thickest stroke, so a spine at least as wide as
// the top (refused before, which lost every sf at two of three staff
// sizes) is ordinary.
constexpr double kSfEndRowsSpacings = 0.3;
// A run reaching further than this (line spacings) past the box's right.
constexpr double kSfOverreachSpacings = 0.2;
// The s's box: width and height in line spacings.
constexpr double kSfMinWidth = 0.8;
constexpr double kSfMaxWidth = 1.4;
constexpr double kSfMinHeight = 0.8;
constexpr double kSfMaxHeight = 1.5;

// The white run at the row's left edge, or none.
int LeadingWhiteEnd(const CRecognitionPage& page, int y, int left)
{
    const PageRun run = RowRunAt(page, left, y);
    return run.black ? left : run.end;
}

} // namespace

bool DynamicsSforzatoShape(const CRecognitionPage& page, const LRect& t, double s)
{
    const int mid = t.left + t.Width() / 2;
    const int quarter = t.left + t.Width() / 4;
    int top = t.top;
    while (top < t.bottom &&
           (RowCount(page, top, t.left, mid) <= kSfSkipInkSpacings * s || LeadingWhiteEnd(page, top, t.left) > quarter))
        ++top;
    if (top >= t.bottom)
        return false;

    int limit = -1;
    int furthest = t.left;
    for (int y = top + static_cast<int>(kSfFootStartSpacings * s); y < t.bottom; ++y) {
        const int lead = LeadingWhiteEnd(page, y, t.left);
        if (y < t.bottom - kSfFootReachSpacings * s) {
            if (lead > quarter) {
                limit = y;
                break;
            }
        } else if (lead > furthest) {
            furthest = lead;
            limit = y;
        }
    }
    const int bottom = limit >= 0 ? limit : t.bottom;
    if (bottom <= top)
        return false;

    // The box's right edge: the least ink near the middle, then the first
    // empty column from half way towards it.
    int least = mid;
    int leastInk = -1;
    for (int x = std::max(t.left, mid - static_cast<int>(kSfGapSpacings * s)); x <= mid; ++x) {
        const int ink = ColumnCount(page, x, top, bottom);
        if (leastInk < 0 || ink < leastInk) {
            leastInk = ink;
            least = x;
        }
    }
    int right = least;
    for (int x = (t.left + least) / 2; x <= least; ++x) {
        const int ink = ColumnCount(page, x, top, bottom);
        if (ink >= bottom - top)
            return false;
        if (ink == 0) {
            right = x;
            break;
        }
    }
    int left = t.left;
    while (left > 0 && right - left < kSfMaxWidthSpacings * s && ColumnCount(page, left - 1, top, bottom) > 0)
        --left;

    int bottomMax = 0;
    int middleMax = 0;
    int x = left;
    for (int y = top; y < bottom; ++y) {
        PageRun run = RowRunAt(page, x, y);
        if (!run.black)
            run = RowRunAt(page, run.end, y);
        if (!run.black || run.start >= right)
            continue;
        if (run.end > right + kSfOverreachSpacings * s) {
            if (bottomMax > 0)
                break;
            return false;
        }
        x = run.start;
        if (y < top + kSfEndRowsSpacings * s)
            continue;
        if (y >= bottom - kSfEndRowsSpacings * s)
            bottomMax = std::max(bottomMax, run.Width());
        else
            middleMax = std::max(middleMax, run.Width());
    }
    const int w = right - left;
    const int h = bottom - top;
    // The spine may be as wide as the foot (it was asked to be thinner,
    // which lost LilyPond's sf at the largest staff size, spine and foot
    // of one width there).
    return middleMax <= bottomMax && DynamicsFCheck(page, t, s) && w >= kSfMinWidth * s && w <= kSfMaxWidth * s &&
           h >= kSfMinHeight * s && h <= kSfMaxHeight * s;
}
