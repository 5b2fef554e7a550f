/*
 * Turns a page rectangle into ink counts per column or per row: the four public functions only
 * choose the axis and the window, and one shared helper clips it and projects it into the caller's
 * list.
 */
#include "recognition/signs/time_windows.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>

namespace
{

ClippedProfile Project(const CRecognitionPage& page, std::span<std::int16_t> list, int left,
                       int top, int right, int bottom, bool columns)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, page.Width());
    bottom = std::min(bottom, page.Height());
    ClippedProfile out;
    // Taken after clipping, so page positions still map to the right entry: a window from column
    // -3 gets origin 0, not -3.
    out.origin = columns ? left : top;
    // A window wholly off the page, or one given with crossed edges, yields an empty profile.
    if (left >= right || top >= bottom)
        return out;
    DigitProfileCarver carve(page, list);
    out.p =
        columns ? carve.Columns(left, top, right, bottom) : carve.Rows(left, top, right, bottom);
    return out;
}

int BandHalf(int h)
{
    // A sixteenth of the height, rounded: 40 gives 48 >> 4 = 3, below 8 gives 0.
    return (h + 8) >> 4;
}

} // namespace

ClippedProfile WindowColumns(const CRecognitionPage& page, std::span<std::int16_t> list, int left,
                             int top, int right, int bottom)
{
    return Project(page, list, left, top, right, bottom, true);
}

ClippedProfile WindowRows(const CRecognitionPage& page, std::span<std::int16_t> list, int left,
                          int top, int right, int bottom)
{
    return Project(page, list, left, top, right, bottom, false);
}

ClippedProfile BandRows(const CRecognitionPage& page, std::span<std::int16_t> list, int y, int h,
                        int left, int right)
{
    // The + 1 makes the exclusive bottom include the last row, so a half of 3 covers 7 rows and a
    // half of 0 still covers row y.
    return WindowRows(page, list, left, y - BandHalf(h), right, y + BandHalf(h) + 1);
}

ClippedProfile BandColumns(const CRecognitionPage& page, std::span<std::int16_t> list, int y, int h,
                           int left, int right)
{
    return WindowColumns(page, list, left, y - BandHalf(h), right, y + BandHalf(h) + 1);
}

