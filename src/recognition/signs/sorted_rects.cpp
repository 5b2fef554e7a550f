/*
 * Does one step of an insertion sort in place, on the list's flat array of 16-bit values.
 */
#include "recognition/signs/sorted_rects.h"

#include <algorithm>

namespace
{

bool Before(const SRect& a, const SRect& b)
{
    return a.left < b.left || (a.left == b.left && a.top < b.top);
}

} // namespace

int AddSortedRect(const SRect& rect, RectList& list)
{
    if (!list.HasRoom())
        return 0;
    const int end = list.End();
    int at = end;
    // Stopping at the header offset keeps the header out of the shift below.
    while (at > kRectListHeader && Before(rect, list.RectAt(at - kRectListItem)))
        at -= kRectListItem;
    std::int16_t* from = list.At(at);
    // Source and target overlap, so copying starts from the back; appending at the end moves
    // nothing.
    std::copy_backward(from, list.At(end), list.At(end) + kRectListItem);
    from[0] = rect.left;
    from[1] = rect.top;
    from[2] = rect.right;
    from[3] = rect.bottom;
    list.SetEnd(end + kRectListItem);
    list.SetBatchStart(at);
    return 1;
}
