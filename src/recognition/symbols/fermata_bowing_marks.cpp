// Fermatas above and below a chord and bowing signs above it.

#include "recognition/symbols/chord_marks.h"

#include "recognition/symbols/wedge_trace.h"

#include <algorithm>

namespace
{

// Their windows reach 6a beyond the staff or the chord.
constexpr int kFermataReach = 6;

} // namespace

// Each side is searched on its own, so both bits can be set. Both searches use rows and edges as
// scratch for the dot, and a box counts only where its bit is set.
std::uint32_t FindFermatas(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop, int yBottom,
                           std::int16_t* rows, std::int16_t* edges, SRect& above, SRect& below)
{
    std::uint32_t bits = 0;
    int widthLeft = 0, widthRight = 0;
    // The higher of chord and staff: with group.top 140, yTop 100 and a 10, the window spans rows
    // 40 to 100.
    const int over = std::min<int>(group.top, yTop);
    SRect window{};
    SetSRect(window, group.left, over - kFermataReach * a, group.right, over);
    if (ClipToPage(page, window) &&
        TraceFermataArc(page, window, a, w, 0, rows, edges, above, widthLeft, widthRight) != 0 && widthLeft > 0)
        bits |= kMarkFermataUp;
    const int under = std::max<int>(group.bottom, yBottom);
    SetSRect(window, group.left, under, group.right, under + kFermataReach * a);
    // Direction 1 follows the strokes upward from the crest, so this arc opens towards the chord.
    // The trace zeroes both widths first, so none carries over from above.
    if (ClipToPage(page, window) &&
        TraceFermataArc(page, window, a, w, 1, rows, edges, below, widthLeft, widthRight) != 0 && widthLeft > 0)
        bits |= kMarkFermataDown;
    return bits;
}

std::uint32_t FindBowings(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop,
                          std::int16_t* rows, SRect& bar, SRect& wedge)
{
    std::uint32_t bits = 0;
    const int over = std::min<int>(group.top, yTop);
    SRect window{};
    SetSRect(window, group.left, over - kFermataReach * a, group.right, over);
    if (ClipToPage(page, window) && TestBowBar(page, window, w, rows, bar) != 0)
        bits |= kMarkBowBar;
    // Unlike the bar's window, this one runs down to the chord's top even inside the staff: rows
    // 40 to 140 with group.top 140, yTop 100 and a 10.
    SetSRect(window, group.left, over - kFermataReach * a, group.right, group.top);
    int widthLeft = 0, widthRight = 0;
    if (ClipToPage(page, window) && TraceWedge(page, window, a, w, 1, wedge, widthLeft, widthRight) != 0 &&
        widthLeft > 0)
        bits |= kMarkBowWedge;
    return bits;
}
