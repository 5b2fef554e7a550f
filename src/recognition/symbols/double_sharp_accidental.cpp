// A double sharp left of a note head: a compact blob at the head's row,
// black in its middle, scored by its symmetries and the four notches
// between its arms.

#include "recognition/symbols/accidental_search.h"

#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/accidental_profiles.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The window: from H/2 + 1 left of the head to the head, H/8 above and
// below its row; the blob is sought from H/4 left of the head, its
// columns holding more than H/16 black.
constexpr int kDoubleSharpReachDivisor = 2;
constexpr int kRowsDivisor = 8;
constexpr int kSeedDivisor = 4;
constexpr int kColumnDivisor = 16;
// The walks pass a waist of up to H/32 columns below that: LilyPond's
// double sharp crosses its arms thinly at its middle, where the seed falls
// (the rule's walks stopped there with half the blob).
constexpr int kWaistDivisor = 32;
// The blob is H/8 to 3H/8 wide.
constexpr int NarrowestBlob(int h) { return h / 8; }
constexpr int WidestBlob(int h) { return 3 * h / 8; }
// The middle: a quarter of the width in from the sides, a third of the
// height in from top and bottom, at least half black.
constexpr int kMiddleSideDivisor = 4;
constexpr int kMiddleEndDivisor = 3;
// Mirror tests: columns or rows equal within 1 count in a third of the
// half; profiles agree within 3 (halves) or 5 (diagonals) in all but an
// eighth of them + 1; the diagonals stay at most 3H/8.
constexpr int kMirrorSlack = 1;
constexpr int kMirrorShareDivisor = 3;
constexpr int kHalvesSlack = 3;
constexpr int kDiagonalSlack = 5;
constexpr int kMissesDivisor = 8;
constexpr int LongestDiagonal(int h) { return 3 * h / 8; }
// Points: 2 for each symmetry, 3 for each notch; 18 of the 22 accept.
constexpr int kSymmetryPoints = 2;
constexpr int kNotchPoints = 3;
constexpr int kMostPoints = 22;
constexpr int kAcceptPoints = 18;
// A notch: a white run shorter than 3/4 of the blob across it, in its
// outer third, crossing the centre line (columns) or within 3 rows of the
// centre row (rows).
constexpr int kNotchNumerator = 3;
constexpr int kNotchDenominator = 4;
constexpr int kOuterDivisor = 3;
constexpr int kCentreRows = 3;

// A sharp's middle passes the double sharp's points; its two uprights run
// on beyond the window (a sharp is some three spaces tall), a double
// sharp's blob stands alone. The bands of H/8 rows just above and below
// the window: a column black over 3/4 of either is an upright's (of both
// once: on an old engraving the upper crossing of a heavy sharp, level
// with the head a third above the sharp's own, passed the points, its
// uprights running on below only, and that head took a double sharp).
constexpr int kUprightBandDivisor = 8;
constexpr int kUprightNumerator = 3;
constexpr int kUprightDenominator = 4;

int SumOf(const PartProfile& p)
{
    int sum = 0;
    for (const std::int16_t v : p.counts)
        sum += v;
    return sum;
}

// Entries of the first half of `p` within `slack` of their mirror entry.
int MirrorMatches(const PartProfile& p, int slack)
{
    const int n = p.size();
    int matches = 0;
    for (int i = 0; i < n / 2; ++i)
        if (std::abs(p.at(i) - p.at(n - 1 - i)) <= slack)
            ++matches;
    return matches;
}

// Entries where a and b (read forward, or b mirrored) differ by more than `slack`.
template <class A, class B> int Misses(const A& a, const B& b, int n, int slack, bool mirrored)
{
    int misses = 0;
    for (int i = 0; i < n; ++i)
        if (std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(mirrored ? n - 1 - i : i)]) > slack)
            ++misses;
    return misses;
}

// A white run at (x, y) of the row (`across` the columns) or of the
// column, inside [from, to) of that axis and shorter than `limit`.
bool Notch(const CRecognitionPage& page, bool inRow, int x, int y, int from, int to, int limit)
{
    std::int16_t start = static_cast<std::int16_t>(inRow ? x : y);
    std::int16_t end = 0;
    const int white = inRow ? FindRunInRow(page, start, end, y) : GetRunAt(page, x, start, end);
    return white != 0 && start > from && end < to && end - start < limit;
}

} // namespace

int RecognizeDoubleSharp(const CRecognitionPage& page, const AccidentalHead& head, int y, int h, SRect& out)
{
    const int x0 = head.left - h / kDoubleSharpReachDivisor - 1;
    const int top = y - h / kRowsDivisor;
    const int bottom = y + h / kRowsDivisor;
    const PartProfile window = ColumnProfile(page, x0, top, head.left, bottom);
    const int seed = head.left - h / kSeedDivisor - x0;
    if (window.size() == 0 || seed < 0 || seed >= window.size() || window.at(seed) <= h / kColumnDivisor)
        return 0;
    // A column of the blob, or of its waist: black over H/16, or within
    // H/32 columns of one that is on the side the walk goes.
    const auto inBlob = [&](int i, int step) {
        for (int k = 0; k <= h / kWaistDivisor; ++k)
            if (window.at(i + k * step) > h / kColumnDivisor)
                return true;
        return false;
    };
    int first = seed;
    while (first > 0 && inBlob(first - 1, -1))
        --first;
    int last = seed + 1;
    while (last < window.size() && inBlob(last, 1))
        ++last;
    const int w = last - first;
    const int height = bottom - top;
    if (w < NarrowestBlob(h) || w > WidestBlob(h) || height <= 0)
        return 0;
    const int left = x0 + first;
    const int right = x0 + last;

    const PartProfile middle = ColumnProfile(page, left + w / kMiddleSideDivisor, top + height / kMiddleEndDivisor,
                                             right - w / kMiddleSideDivisor, bottom - height / kMiddleEndDivisor);
    const PartProfile columns = ColumnProfile(page, left, top, right, bottom);
    if (middle.size() == 0 || 2 * SumOf(middle) < middle.size() * (bottom - top - 2 * (height / kMiddleEndDivisor)) ||
        columns.mean == columns.min || columns.mean == columns.max)
        return 0;

    const int band = h / kUprightBandDivisor;
    const PartProfile above = ColumnProfile(page, left, top - band, right, top);
    const PartProfile below = ColumnProfile(page, left, bottom, right, bottom + band);
    if ((above.size() > 0 && kUprightDenominator * above.max >= kUprightNumerator * band) ||
        (below.size() > 0 && kUprightDenominator * below.max >= kUprightNumerator * band))
        return 0;

    int points = 0;
    const PartProfile rows = RowProfile(page, left, top, right, bottom);
    if (kMirrorShareDivisor * MirrorMatches(columns, kMirrorSlack) >= w)
        points += kSymmetryPoints;
    if (kMirrorShareDivisor * MirrorMatches(rows, kMirrorSlack) >= height)
        points += kSymmetryPoints;
    SRect box{};
    SetSRect(box, left, top, right, bottom);
    const SlantedProfile down = ProfileColumnsSlanted(page, box, 1);
    const SlantedProfile up = ProfileColumnsSlanted(page, box, -1);
    if (down.max <= LongestDiagonal(h) && up.max <= LongestDiagonal(h) &&
        Misses(down.counts, up.counts, w, kDiagonalSlack, true) <= w / kMissesDivisor + 1)
        points += kSymmetryPoints;
    const PartProfile upper = ColumnProfile(page, left, top, right, y);
    const PartProfile lower = ColumnProfile(page, left, y, right, bottom);
    if (upper.size() == w && lower.size() == w &&
        Misses(upper.counts, lower.counts, w, kHalvesSlack, false) <= w / kMissesDivisor + 1)
        points += kSymmetryPoints;
    const PartProfile leftRows = RowProfile(page, left, top, left + w / 2, bottom);
    const PartProfile rightRows = RowProfile(page, right - w / 2, top, right, bottom);
    if (leftRows.size() == height && rightRows.size() == height &&
        Misses(leftRows.counts, rightRows.counts, height, kHalvesSlack, false) <= height / kMissesDivisor + 1)
        points += kSymmetryPoints;

    // The notches between the arms, from each side.
    const int cx = (left + right) / 2;
    const int outerRows = height / kOuterDivisor;
    const int outerColumns = w / kOuterDivisor;
    const int acrossLimit = kNotchNumerator * w / kNotchDenominator;
    const int upLimit = kNotchNumerator * height / kNotchDenominator;
    const auto rowNotch = [&](int from, int to) {
        for (int r = from; r < to; ++r)
            if (Notch(page, true, cx, r, left, right, acrossLimit))
                return true;
        return false;
    };
    const auto columnNotch = [&](int from, int to) {
        for (int c = from; c < to; ++c)
            for (int r = y - kCentreRows; r <= y + kCentreRows; ++r)
                if (Notch(page, false, c, r, top, bottom, upLimit))
                    return true;
        return false;
    };
    if (rowNotch(top, top + outerRows))
        points += kNotchPoints;
    if (rowNotch(bottom - outerRows, bottom))
        points += kNotchPoints;
    if (columnNotch(left, left + outerColumns))
        points += kNotchPoints;
    if (columnNotch(right - outerColumns, right))
        points += kNotchPoints;

    if (points < kAcceptPoints)
        return 0;
    out = box;
    return points * 1000 / kMostPoints;
}
