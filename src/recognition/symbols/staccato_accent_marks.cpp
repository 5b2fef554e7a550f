// Staccato dots and accents of both kinds above and below a chord.

#include "recognition/symbols/chord_marks.h"

#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/wedge_finder.h"
#include "recognition/symbols/wedge_trace.h"

#include <algorithm>
#include <vector>

namespace
{

// A staccato's window reaches a + (a + 1) / 2 from the chord; its dot is
// d to a - (a + 2) / 4 across and ends d short of the window's right, with
// d = (a + 4) / 8 for a stroke base above 27, else 4.
constexpr int kLargeStrokeBase = 27;
constexpr int kSmallDotSize = 4;
constexpr int kDotSizeDivisor = 8;
constexpr int kDotSizeSlack = 4;
// A staccato's ink stays within its own size of the dot found (factor of
// the dot's larger side): the ball ending a stroke, as of a numeral 3 over
// a chord, reaches further and is no staccato.
constexpr int kDotAloneReach = 1;

// Whether the ink of the dot in `dot` stays within kDotAloneReach of its
// larger side around it: the runs connected to the dot's middle row,
// followed row by row (touching diagonally too).
bool DotStandsAlone(const CRecognitionPage& page, const SRect& dot)
{
    const int reach = kDotAloneReach * std::max(dot.right - dot.left, dot.bottom - dot.top) + 1;
    const int left = dot.left - reach;
    const int right = dot.right + reach;
    const int top = dot.top - reach;
    const int bottom = dot.bottom + reach;
    const int y0 = (dot.top + dot.bottom) / 2;
    const int x0 = (dot.left + dot.right) / 2;
    const PageRun seed = RowRunAt(page, x0, y0);
    if (!seed.black)
        return true;
    struct Span {
        int y, start, end;
    };
    std::vector<Span> found{{y0, seed.start, seed.end}};
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Span here = found[k];
        if (here.start < left || here.end > right || here.y < top || here.y >= bottom)
            return false;
        for (const int y : {here.y - 1, here.y + 1}) {
            if (y < 0 || y >= page.Height())
                continue;
            for (int x = std::max(0, here.start - 1); x <= here.end && x < page.Width();) {
                const PageRun run = RowRunAt(page, x, y);
                if (run.black && std::none_of(found.begin(), found.end(), [&](const Span& s) {
                        return s.y == y && s.start == run.start;
                    }))
                    found.push_back({y, run.start, run.end});
                x = std::max(x + 1, run.end);
            }
        }
    }
    return true;
}

// An accent's window reaches 6a beyond the staff.
constexpr int kAccentReach = 6;
// An accent opens at most 1.2 head widths (factor of w): a printed accent
// opens about 0.8 w, while a dynamic letter or a pedal mark in the window,
// taller than it is long, was read as an accent of the chords on both
// sides of it (1.4 to 2.3 w).
constexpr double kAccentMaxOpening = 1.2;

// Whether the wedge found opens no wider than an accent.
bool OpensLikeAnAccent(const SRect& found, int w)
{
    return found.bottom - found.top <= kAccentMaxOpening * w;
}

// Whether the wedge found has its middle row in its window: the trace may
// leave the window, and a hollow head whose ink begins two rows above the
// chord's box (a scan's) was followed down into itself and read as an
// accent above its own chord.
bool CentredInWindow(const SRect& found, const SRect& window)
{
    const int middle = (found.top + found.bottom) / 2;
    return middle >= window.top && middle < window.bottom;
}

} // namespace

std::uint32_t FindStaccatos(const CRecognitionPage& page, const SRect& group, int a, std::int16_t* rows,
                            std::int16_t* edges, SRect& above, SRect& below)
{
    const int reach = a + (a + 1) / 2;
    const int d = a > kLargeStrokeBase ? (a + kDotSizeSlack) / kDotSizeDivisor : kSmallDotSize;
    const int widest = a - (a + 2) / 4;
    SRect window{};
    SetSRect(window, group.left, group.bottom, group.right, group.bottom + reach);
    if (ClipToPage(page, window) && FindDotInRect(page, window, rows, edges, d, widest, d, below) != 0 &&
        DotStandsAlone(page, below))
        return kMarkStaccatoBelow;
    SetSRect(window, group.left, group.top - reach, group.right, group.top);
    if (ClipToPage(page, window) && FindDotInRect(page, window, rows, edges, d, widest, d, above) != 0 &&
        DotStandsAlone(page, above))
        return kMarkStaccatoAbove;
    return 0;
}

std::uint32_t FindAccentsA(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop, int yBottom,
                           std::int16_t* rows, std::int16_t* edges, SRect& above, SRect& below)
{
    std::uint32_t bits = 0;
    SRect window{};
    SetSRect(window, group.left, std::min<int>(group.top, yTop) - kAccentReach * a, group.right, group.top);
    if (ClipToPage(page, window) && IsWedgeAt(page, window, a, w, rows, edges, above) != 0 &&
        OpensLikeAnAccent(above, w) && CentredInWindow(above, window))
        bits |= kMarkAccentAbove;
    SetSRect(window, group.left, group.bottom, group.right, std::max<int>(group.bottom, yBottom) + kAccentReach * a);
    if (ClipToPage(page, window) && IsWedgeAt(page, window, a, w, rows, edges, below) != 0 &&
        OpensLikeAnAccent(below, w) && CentredInWindow(below, window))
        bits |= kMarkAccentBelow;
    return bits;
}

std::uint32_t FindAccentsB(const CRecognitionPage& page, const SRect& group, int a, int w, int yTop, int yBottom,
                           SRect& above, SRect& below)
{
    std::uint32_t bits = 0;
    int widthLeft = 0, widthRight = 0;
    SRect window{};
    SetSRect(window, group.left, group.bottom, group.right, std::max<int>(group.bottom, yBottom) + kAccentReach * a);
    if (ClipToPage(page, window) && TraceWedge(page, window, a, w, 1, below, widthLeft, widthRight) != 0 &&
        widthLeft > 0)
        bits |= kMarkWedgeBelow;
    SetSRect(window, group.left, std::min<int>(group.top, yTop) - kAccentReach * a, group.right, group.top);
    if (ClipToPage(page, window) && TraceWedge(page, window, a, w, 0, above, widthLeft, widthRight) != 0 &&
        widthLeft > 0)
        bits |= kMarkWedgeAbove;
    return bits;
}
