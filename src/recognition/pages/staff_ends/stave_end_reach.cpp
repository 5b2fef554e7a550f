#include "platform/message_box.h"
#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/staff_ends/staff_ends.h"
#include "recognition/pages/staff_ends/stave_end_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// The window reaches 4 spacings either side of the end and 2 spacings
// beyond the set's outer lines; mode 0 shifts it 2 spacings inwards.
constexpr int kReachSpacings = 4;
constexpr int kRowMarginSpacings = 2;
constexpr int kInwardShiftSpacings = 2;
// Mode 1 grows the window's rows by half a spacing each way.
constexpr int kModeOneGrowthDivisor = 2;
// The line search starts at the largest row count less max(2 RecUnit, 4)
// and lowers its threshold by half a spacing; it makes no search above 8
// spacings.
constexpr int kSearchDropUnits = 2;
constexpr int kLeastSearchDrop = 4;
constexpr int kSearchCeilingSpacings = 8;
// A line is searched half a spacing either side of its expected row.
constexpr int kSearchReachDivisor = 2;
// Mode 1: a window whose every column crosses more than 1.5 RecUnit black
// is crossed by the lines end to end.
constexpr int kFullColumnsNumerator = 3;
constexpr int kFullColumnsDenominator = 2;
// Mode 0 keeps at most five found lines; the cut looks among the set's
// first seven lines.
constexpr int kKeptLines = 5;
constexpr int kCutSearchLines = 7;
// The left ends are confirmed with all but two of the set's lines found.
constexpr int kMissingLeftLines = 2;
// Mode 1 at the left with fewer than 5 lines found cuts the first points
// back when the reference's first segment is longer than 16 spacings:
// 16 spacings along each line's first segment when it is longer than 17.
constexpr int kCutBackLines = 5;
constexpr int kCutBackSpacings = 16;
constexpr int kCutAlongSpacings = 17;

// One line's search: whether it was searched and found, its row and value
// (the largest row count of its run).
struct LineFind {
    bool searched = false;
    bool found = false;
    int row = 0;
    int value = 0;
};

// The row projection of the window and the search over it.
class CLineSearch
{
public:
    CLineSearch(const WindowCounts& rows, std::span<const std::int16_t> counts, int spacing,
                int unit)
        : m_rows(rows), m_counts(counts), m_nSpacing(spacing), m_nUnit(unit)
    {
    }

    LineFind Find(int expected) const
    {
        const int s = m_nSpacing;
        const int floor = m_rows.mean - (m_rows.min >> 2);
        int t = m_rows.max - std::max(kSearchDropUnits * m_nUnit, kLeastSearchDrop);
        LineFind line;
        line.searched = true;
        for (;;) {
            if (t <= kSearchCeilingSpacings * s && Search(expected, t, line))
                return line;
            // A spacing below two rows still lowers the threshold.
            t -= std::max(s / 2, 1);
            if (t <= floor + s / 2 || t <= s / 2)
                return line;
        }
    }

    const BarWindow& Window() const { return m_rows.window; }

private:
    int Count(int row) const { return m_counts[row - m_rows.window.top]; }

    // Visits the rows around `expected` from it outwards, down first, for
    // a row above `t`, and follows its run in the direction it was met.
    bool Search(int expected, int t, LineFind& line) const
    {
        const int reach = m_nSpacing / kSearchReachDivisor;
        const int top = std::max(expected - reach, m_rows.window.top);
        const int bottom = std::min(expected + reach, m_rows.window.bottom - 1);
        for (int k = 0; k <= reach; ++k)
            for (const int step : {1, -1}) {
                if (k == 0 && step < 0)
                    continue;
                const int row = expected + step * k;
                if (row < top || row > bottom || Count(row) <= t)
                    continue;
                line.found = true;
                line.row = row;
                line.value = 0;
                for (int r = row; r >= top && r <= bottom && Count(r) > t; r += step)
                    line.value = std::max(line.value, Count(r));
                return true;
            }
        return false;
    }

    const WindowCounts& m_rows;
    std::span<const std::int16_t> m_counts;
    int m_nSpacing;
    int m_nUnit; // RecUnit of the page
};

// The lines found that take the new end: with `cut` (mode 0, more than
// five found) the run of found lines is cut to five as staff_ends.h says;
// the lines cut keep their end points.
std::vector<bool> KeptLines(const CRecognitionPage& page, const std::vector<LineFind>& finds,
                            bool cut)
{
    const int n = static_cast<int>(finds.size());
    std::vector<bool> kept(finds.size());
    for (int l = 0; l < n; ++l)
        kept[l] = finds[l].found;
    int a = 0;
    while (a < n && a < kCutSearchLines && !finds[a].found)
        ++a;
    if (!cut || a >= n || a >= kCutSearchLines)
        return kept;
    int b = a;
    while (b + 1 < n && finds[b + 1].found)
        ++b;
    while (b - a + 1 > kKeptLines) {
        const int va = finds[a].value;
        const int vb = finds[b].value;
        if (std::abs(va - vb) < page.RecUnit())
            break;
        if (va < vb)
            kept[a++] = false;
        else
            kept[b--] = false;
    }
    return kept;
}

// Step 8: cuts the first points of the lines the search reached back by
// 16 spacings (along each line's own first segment), or drops them.
void CutBackFirstPoints(LineSet& set, const std::vector<LineFind>& finds, bool along)
{
    const int s = set.entries[0][kSetSpacing];
    const int first = set.entries[0][kSetFirst];
    const int cut = kCutBackSpacings * s;
    for (std::size_t i = 0; i < finds.size(); ++i) {
        if (!finds[i].searched)
            continue;
        LineEntry& line = set.entries[first + static_cast<int>(i)];
        const int word = LineFirstWord(line);
        if (LinePointWords(line) < 4)
            continue;
        const LinePoint a = PointAt(line, word);
        const LinePoint b = PointAt(line, word + 2);
        if (along && b.x - a.x > cut) {
            const double rise = static_cast<double>(b.y - a.y) * cut / (b.x - a.x);
            SetPoint(line, word, a.x + cut, a.y + static_cast<int>(std::lround(rise)));
        } else if (LinePointWords(line) > 4) {
            line[kLineFirst] = static_cast<std::int16_t>(word + 2);
        }
    }
}

} // namespace

ReferenceEnd ReferenceEndOf(const LineSet& set, int side)
{
    const std::int16_t* header = set.entries[0];
    ReferenceEnd ref;
    ref.line = ClusterLineOf(set, side == kLeftSide ? kSetStartLine : kSetEndLine);
    const LineEntry& line = set.entries[ref.line];
    const LinePoint p = side == kLeftSide ? FirstPoint(line) : LastPoint(line);
    ref.x = p.x;
    ref.y = p.y;
    ref.above = ref.line - header[kSetFirst];
    ref.below = header[kSetEnd] - 1 - ref.line;
    return ref;
}

std::span<std::int16_t> WorkBlockCounts(CRecognitionPage& page)
{
    WorkBlock* block = page.GetWorkBlock();
    if (block == nullptr)
        return {};
    return std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(block->bytes),
                                   sizeof(block->bytes) / sizeof(std::int16_t));
}

int ReachStaveEnds(CRecognitionPage& page, LineSet& set, int side, int mode)
{
    const std::span<std::int16_t> counts = WorkBlockCounts(page);
    if (counts.empty()) {
        platform::ShowMessage(IDS_REC_MEMORY, IDS_REC_REACH_ENDS_CAPTION, platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
        return 0;
    }
    const int width = page.Width();
    const int height = page.Height();
    const int u = page.RecUnit();
    const bool left = side == kLeftSide;
    std::int16_t* header = set.entries[0];
    const int s = header[kSetSpacing];
    const int first = header[kSetFirst];
    const int end = header[kSetEnd];
    const ReferenceEnd ref = ReferenceEndOf(set, side);

    // 1. The window around the end.
    BarWindow window{std::max(ref.x - kReachSpacings * s, 0),
                     std::max(ref.y - (ref.above + kRowMarginSpacings) * s, 0),
                     std::min(ref.x + kReachSpacings * s, width),
                     std::min(ref.y + (ref.below + kRowMarginSpacings) * s, height)};
    // Whether the ends may be written back in mode 0 is judged by the
    // window around the end, before it is shifted inwards: shifted, it
    // could never reach the page's right edge, nor come near its left.
    const bool awayFromLeftEdge = window.left > u;
    const bool atRightEdge = window.right + u > width;
    int result = 0;
    int candidate = ref.x;
    if (mode == 0) {
        const int shift = kInwardShiftSpacings * s;
        if (left) {
            window.left += shift;
            window.right = std::min(window.right + shift, width);
        } else {
            window.left = std::max(window.left - shift, 0);
            window.right -= shift;
        }
    } else {
        result = ImproveEnds(page, set, candidate, window, side);
        window.top = std::max(window.top - s / kModeOneGrowthDivisor, 0);
        window.bottom = std::min(window.bottom + s / kModeOneGrowthDivisor, height);
    }

    // 2.-4. The lines in the window's row projection, from the reference
    // line up and down.
    const WindowCounts rows = MeasureRows(page, window, counts);
    const BarWindow& w = rows.window;
    if (w.Width() <= 0 || w.Height() <= 0)
        return 0;
    const CLineSearch search(rows, counts, s, u);
    std::vector<LineFind> finds(static_cast<std::size_t>(end - first));
    const auto at = [&](int l) -> LineFind& { return finds[static_cast<std::size_t>(l - first)]; };
    at(ref.line) = search.Find(ref.y);
    for (int l = ref.line - 1, r = at(ref.line).row; l >= first && at(l + 1).found; --l) {
        const int expected = r - s;
        if (expected < w.top)
            break;
        at(l) = search.Find(expected);
        r = at(l).row;
    }
    for (int l = ref.line + 1, r = ref.y; l < end; ++l) {
        const int expected = r + s;
        if (w.bottom - expected < s)
            break;
        at(l) = search.Find(expected);
        if (!at(l).found)
            break;
        r = at(l).row;
    }
    int found = 0;
    int smallest = 0;
    int sum = 0;
    for (const LineFind& line : finds)
        if (line.found) {
            smallest = found == 0 ? line.value : std::min(smallest, line.value);
            sum += line.value;
            ++found;
        }

    // 5. The end the lines' values give.
    if (found > 0) {
        int m = smallest;
        if (mode != 0) {
            const WindowCounts columns = MeasureColumns(page, w, counts);
            if (columns.min > u * kFullColumnsNumerator / kFullColumnsDenominator)
                m = w.Width();
        }
        const int estimate = left ? w.right - m : w.left + m;
        if (std::abs(estimate - candidate) > u) {
            candidate = left ? std::min(candidate, estimate) : std::max(candidate, estimate);
            result = -1;
        }
    }

    // 6.-7. Confirmation of the lines found, and their new ends.
    const std::vector<bool> kept = KeptLines(page, finds, mode == 0 && found > kKeptLines);
    const int setLines = end - first;
    const int mean = setLines > 0 ? sum / setLines : 0;
    const int half = (std::min(kSearchCeilingSpacings * s, w.Width()) + 1) / 2;
    bool confirmed = false;
    if (left && (mode == 0 || found >= kKeptLines))
        confirmed = mean >= half && (mode != 0 || awayFromLeftEdge) && found >= setLines - kMissingLeftLines;
    else if (!left)
        confirmed = mean >= half && (mode != 0 || atRightEdge) && found == setLines;
    if (confirmed) {
        for (int l = first; l < end; ++l) {
            if (!kept[static_cast<std::size_t>(l - first)])
                continue;
            LineEntry& line = set.entries[l];
            const LinePoint old = left ? FirstPoint(line) : LastPoint(line);
            // A new end far off the old end's row drops the points the line
            // extension added on that side.
            if (std::abs(at(l).row - old.y) > ((s - 1) >> 1)) {
                if (left && LineFirstWord(line) < kLineNewFirst)
                    line[kLineFirst] = kLineNewFirst;
                if (!left && LineEndWord(line) > kLineNewEnd)
                    line[kLineEnd] = kLineNewEnd;
            }
            SetLineEnd(line, side, candidate, at(l).row);
        }
    } else {
        ++result;
    }

    // 8. Mode 1 at the left with too few lines: a long first segment of
    // the reference line is cut back.
    if (mode != 0 && left && found < kCutBackLines) {
        const LineEntry& line = set.entries[ref.line];
        const int segment = PointAt(line, LineFirstWord(line) + 2).x - FirstPoint(line).x;
        if (segment > kCutBackSpacings * s) {
            CutBackFirstPoints(set, finds, segment > kCutAlongSpacings * s);
            result = 0;
        }
    }
    return std::max(result, 0);
}
