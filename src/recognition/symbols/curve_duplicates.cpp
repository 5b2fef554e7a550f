/*
 * Tells whether a curve is already listed, by seeking an overlapping box of similar width in the
 * lists of both staff parities.
 */
#include "recognition/symbols/tie_slur_attachment.h"

#include <cstdlib>

namespace
{

bool MeetsListedCurve(const SRect& curve, std::span<std::int16_t> block, int slack)
{
    const RectList list(block);
    if (!list.Valid())
        return false;
    const int width = curve.right - curve.left;
    for (int index = kRectListHeader; index + kRectListItem <= list.SafeEnd(); index += kRectListItem) {
        const SRect other = list.RectAt(index);
        // The comparisons are strict, so boxes that only share an edge do not meet.
        const bool meets = other.left < curve.right && curve.left < other.right && other.top < curve.bottom &&
                           curve.top < other.bottom;
        // Heights are not compared: with slack 5, a curve 100 wide matches overlapping boxes 95 to
        // 105 wide.
        if (meets && std::abs((other.right - other.left) - width) <= slack)
            return true;
    }
    return false;
}

} // namespace

bool IsDuplicateCurve(const SRect& curve, const CurveLists& lists, int staff, int slack)
{
    // A curve between two staves is listed under its neighbour's parity.
    const bool even = staff % 2 == 0;
    // Staff 3 searches the even list first, then the odd.
    const auto other = even ? lists.odd : lists.even;
    const auto own = even ? lists.even : lists.odd;
    return MeetsListedCurve(curve, other, slack) || MeetsListedCurve(curve, own, slack);
}
