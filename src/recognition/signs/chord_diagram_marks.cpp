// What a diagram says of each string: the finger dot in a fret space, the
// ring or cross above the top fret line of an open or muted string, and
// the bracket of a barre over the grid.

#include "recognition/signs/chord_diagram_steps.h"

#include "recognition/pages/barlines/stroke_tracing.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A dot band keeps a quarter of a wide space (at least half a unit) clear of
// the fret lines; a space of at most 2 units is read across its lines.
constexpr int kWideSpaceUnits = 2;
// A dot is wider than 1 1/2 string widths (and one pixel), and reaches less
// than 3/4 of a string gap beyond its string.
constexpr int kDotReachQuarters = 3;
// The first pass takes segments narrower than a string gap; the string
// width becomes at least a third of their mean.
constexpr int kWidthSamples = 3;
// A ring or cross above the top fret line is narrower and lower than 1 1/2
// string gaps.
constexpr int kMarkGapHalves = 3;
// The lowest mark row lies at least a quarter of the area below its top.
constexpr int kMarkAreaShift = 2;
// A barre stroke is at least 7/8 of a gap long, its ends going down half a
// unit.
constexpr int kBarreLengthShift = 3;

struct Segment {
    int left = 0;
    int right = 0;
    int Width() const { return right - left; }
};

// The widest ink segment met across the string's columns in rows top..bottom.
Segment SegmentIn(const CRecognitionPage& page, const GridLine& string, int top, int bottom)
{
    SRect band{};
    SetSRect(band, string.start, top, string.end, bottom);
    RunPoint left{}, right{};
    if (bottom <= top || ScanHorizontalSegments(page, band, 0, left, right) == 0)
        return {};
    return {left.x, right.x};
}

// The ink runs of row y that meet x0..x1: the outermost extent and the
// white between the first two (the hole of a ring); false when none.
bool RowExtent(const CRecognitionPage& page, int y, int x0, int x1, int& left, int& right, int& holeLeft,
               int& holeRight)
{
    bool found = false;
    holeLeft = holeRight = -1;
    for (int x = x0; x < x1;) {
        std::int16_t start = static_cast<std::int16_t>(x);
        std::int16_t end = 0;
        const bool ink = FindRunInRow(page, start, end, y) == 0;
        if (end <= x)
            break;
        if (ink) {
            if (!found)
                left = start;
            else if (holeLeft < 0)
                holeRight = start;
            right = end;
            found = true;
        } else if (found && holeLeft < 0) {
            holeLeft = start;
        }
        x = end;
    }
    if (holeRight < 0)
        holeLeft = -1;
    return found;
}

struct DotBand {
    int top = 0;
    int bottom = 0;
    bool wide = false;
};

// The band of fret space k where its dots are read; bottom <= top when it
// is skipped.
DotBand BandOf(const std::vector<GridLine>& frets, std::size_t k, int u)
{
    const GridLine& upper = frets[k];
    const GridLine& lower = frets[k + 1];
    const int s = lower.start - upper.end;
    if (s > kWideSpaceUnits * u) {
        const int m = std::max((s + 2) >> 2, (u + 1) >> 1);
        return {upper.end + m, lower.start - m, true};
    }
    if (s <= u && lower.start - upper.start <= kWideSpaceUnits * u)
        return {};
    const int m = std::max(u, (lower.end - upper.start + 2) >> 2);
    return {upper.start + m, lower.end - m, false};
}

} // namespace

std::vector<std::uint16_t> ReadStringMarks(const CRecognitionPage& page, const std::vector<GridLine>& strings,
                                           const std::vector<GridLine>& frets, int gap, int& top)
{
    const int u = page.RecUnit();
    const int count = static_cast<int>(strings.size());
    std::vector<std::uint16_t> marks(strings.size(), 0);
    int widths = 0;
    for (const GridLine& s : strings)
        widths += s.end - s.start;
    int meanW = (widths + ((count + 2) >> 1)) / count;
    const int gs = (strings.back().end - strings.front().start + ((count + 2) >> 1)) / (count - 1);

    // Step 6.1: dots set the string width they are measured against.
    int sum = 0;
    int samples = 0;
    for (std::size_t k = 0; k + 1 < frets.size(); ++k) {
        const DotBand band = BandOf(frets, k, u);
        if (!band.wide)
            continue;
        for (const GridLine& s : strings) {
            const int w = SegmentIn(page, s, band.top, band.bottom).Width();
            if (w < gs && w >= meanW + ((meanW + 1) >> 1)) {
                sum += w;
                ++samples;
            }
        }
    }
    if (samples > 1)
        meanW = std::max(meanW, ((2 * sum + kWidthSamples * samples + 1) >> 1) / (kWidthSamples * samples));

    // Step 6.2: each string's widest dot names its fret space.
    std::vector<int> widest(strings.size(), 0);
    const int reach = (kDotReachQuarters * gs) >> 2;
    for (std::size_t k = 0; k + 1 < frets.size(); ++k) {
        const DotBand band = BandOf(frets, k, u);
        if (band.bottom <= band.top)
            continue;
        for (std::size_t j = 0; j < strings.size(); ++j) {
            const Segment seg = SegmentIn(page, strings[j], band.top, band.bottom);
            const bool dot = seg.Width() > meanW + ((meanW + 1) >> 1) + 1 && strings[j].start - seg.left < reach &&
                             seg.right - strings[j].end < reach;
            if (dot && seg.Width() > widest[j]) {
                widest[j] = seg.Width();
                marks[j] = static_cast<std::uint16_t>((k + 1) | kStringMarked);
            }
        }
    }

    // Step 7: a ring or cross above the top fret line.
    const int fretTop = frets.front().start;
    for (std::size_t j = 0; j < strings.size(); ++j) {
        if (marks[j] != 0)
            continue;
        const GridLine& s = strings[j];
        const int x0 = std::max(0, s.start - u);
        const int x1 = std::min(page.Width(), s.end + u);
        const int areaTop = std::max(0, fretTop - gap - u);
        int r = fretTop - 1;
        int ink = 0;
        while (r >= areaTop && RowHasInk(page, x0, x1, r)) {
            ++ink;
            --r;
        }
        if (ink > u) {
            marks[j] = kStringMarked;
            continue;
        }
        while (r >= areaTop && !RowHasInk(page, x0, x1, r))
            --r;
        if (r < areaTop || r - areaTop < (fretTop - areaTop + 2) >> kMarkAreaShift)
            continue;
        int x[4] = {};
        int y[4] = {};
        if (FindStringRing(page, s.Centre(), r, gap >> 1, areaTop, x, y) == 0)
            continue;
        const int limit = gap * kMarkGapHalves / 2;
        const bool small = x[3] - x[0] < limit && y[3] - y[0] < limit;
        const bool overStrings = x[0] < s.end && x[3] > s.start;
        const bool inner = j == 0 || j + 1 == strings.size() || (x[0] <= s.start && x[3] >= s.end);
        if (small && overStrings && y[3] != fretTop && inner) {
            marks[j] = kStringMarked;
            top = std::min(top, y[0]);
        }
    }
    return marks;
}

int FindStringRing(const CRecognitionPage& page, int centre, int bottom, int reach, int top, int x[4], int y[4])
{
    const int x0 = std::max(0, centre - reach);
    const int x1 = std::min(page.Width(), centre + reach + 1);
    int left = 0, right = 0, holeLeft = 0, holeRight = 0;
    if (!RowExtent(page, bottom, x0, x1, left, right, holeLeft, holeRight))
        return 0;
    x[0] = left;
    x[3] = right;
    x[1] = x[2] = centre;
    y[3] = bottom + 1;
    y[0] = bottom;
    int widestHole = 0;
    for (int r = bottom - 1; r >= top; --r) {
        if (!RowExtent(page, r, x0, x1, left, right, holeLeft, holeRight))
            break;
        y[0] = r;
        x[0] = std::min(x[0], left);
        x[3] = std::max(x[3], right);
        if (holeLeft >= 0 && holeRight - holeLeft > widestHole) {
            widestHole = holeRight - holeLeft;
            x[1] = holeLeft;
            x[2] = holeRight;
        }
    }
    // The hole's rows along the centre column.
    y[1] = y[2] = (y[0] + y[3]) >> 1;
    if (widestHole > 0) {
        const int mid = (x[1] + x[2]) >> 1;
        std::int16_t start = static_cast<std::int16_t>((y[0] + y[3]) >> 1);
        std::int16_t end = 0;
        if (GetRunAt(page, mid, start, end) != 0 && start > y[0] && end < y[3]) {
            y[1] = start;
            y[2] = end;
        }
    }
    return 1;
}

int FindBarre(const CRecognitionPage& page, const SRect& band, int gap, int& left, int& right)
{
    const int u = page.RecUnit();
    RunPoint l{}, r{};
    if (band.bottom <= band.top || ScanHorizontalSegments(page, band, u, l, r) == 0)
        return -1;
    if (r.x - l.x < gap - (gap >> kBarreLengthShift))
        return -1;
    const int down = (u + 1) >> 1;
    // Both ends turn down.
    for (const RunPoint end : {l, RunPoint{static_cast<std::int16_t>(r.x - 1), r.y}}) {
        std::int16_t start = end.y;
        std::int16_t stop = 0;
        if (GetRunAt(page, end.x, start, stop) != 0 || stop - end.y < down + 1)
            return -1;
    }
    left = l.x;
    right = r.x;
    return 1;
}
