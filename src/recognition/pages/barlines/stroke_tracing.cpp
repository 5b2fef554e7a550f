#include "recognition/pages/barlines/stroke_tracing.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <functional>

namespace
{

struct Run {
    bool black = false;
    int start = 0;
    int end = 0;
    int length() const { return end - start; }
};

// The run of line `line` (a row, or a column) holding position `pos`
// along it.
using RunReader = std::function<Run(int line, int pos)>;

Run RowRun(const CRecognitionPage& page, int y, int x)
{
    std::int16_t start = static_cast<std::int16_t>(x);
    std::int16_t end = 0;
    const int white = FindRunInRow(page, start, end, y);
    return Run{white == 0, start, end};
}

Run ColumnRun(const CRecognitionPage& page, int x, int y)
{
    std::int16_t start = static_cast<std::int16_t>(y);
    std::int16_t end = 0;
    const int white = GetRunAt(page, x, start, end);
    return Run{white == 0, start, end};
}

// One end of the stroke being traced: its position along the lines and
// the line it lies on.
struct StrokeEnd {
    int pos = 0;
    int line = 0;
};

struct Stroke {
    StrokeEnd first; // left (top) end
    StrokeEnd last;  // right (bottom) end, exclusive
    int length() const { return last.pos - first.pos; }
};

// A run found at each end carries the stroke on across a white gap shorter
// than `gap` when it is longer than a quarter of max(stroke, 2 RecUnit).
void BridgeGaps(const CRecognitionPage& page, const RunReader& read, Stroke& s, int gap)
{
    if (gap <= 0)
        return;
    const int u = page.RecUnit();
    const Run before = read(s.first.line, s.first.pos - 1);
    if (!before.black && before.end == s.first.pos && before.length() < gap && before.start > 0) {
        const Run far = read(s.first.line, before.start - 1);
        if (far.black && far.length() > std::max(s.length(), 2 * u) / 4)
            s.first.pos = far.start;
    }
    const Run after = read(s.last.line, s.last.pos);
    if (!after.black && after.start == s.last.pos && after.length() < gap) {
        const Run far = read(s.last.line, after.end);
        if (far.black && far.start == after.end && far.length() > std::max(s.length(), 2 * u) / 4)
            s.last.pos = far.end;
    }
}

// Follows one end outwards (`leftwards` for the first end) from line to
// line: the runs through the end's position one and two lines away on
// either side offer a move; the longer wins (the earlier line on equal
// length) and is taken when it reaches further out, is longer than the step
// length per line jumped and overlaps the stroke by more than a quarter of
// that.
void TraceEnd(const CRecognitionPage& page, const RunReader& read, StrokeEnd& e, bool leftwards)
{
    const int step = page.RecSixth() - page.RecSixth() / 4;
    for (;;) {
        const int probe = leftwards ? e.pos : e.pos - 1;
        const auto further = [&](const Run& a, const Run& b) {
            return leftwards ? a.start < b.start - step : a.end > b.end + step;
        };
        const auto candidate = [&](int direction, Run& run, int& jump) {
            run = read(e.line + direction, probe);
            jump = 1;
            if (!run.black)
                return false;
            const Run two = read(e.line + 2 * direction, probe);
            if (two.black && further(two, run)) {
                run = two;
                jump = 2;
            }
            return true;
        };
        Run up, down;
        int upJump = 0, downJump = 0;
        const bool hasUp = candidate(-1, up, upJump);
        const bool hasDown = candidate(1, down, downJump);
        if (!hasUp && !hasDown)
            return;
        const bool takeUp = hasUp && (!hasDown || up.length() >= down.length());
        const Run& run = takeUp ? up : down;
        const int jump = takeUp ? upJump : downJump;
        const int threshold = step * jump;
        const bool outwards = leftwards ? run.start < e.pos : run.end > e.pos;
        const bool overlaps =
            leftwards ? run.end > e.pos + threshold / 4 : run.start < e.pos - threshold / 4;
        if (!outwards || run.length() <= threshold || !overlaps)
            return;
        e.pos = leftwards ? run.start : run.end;
        e.line += takeUp ? -jump : jump;
    }
}

// Steps 2 to 4 of both scans, from the longest run.
void Trace(const CRecognitionPage& page, const RunReader& read, Stroke& s, int gap)
{
    BridgeGaps(page, read, s, gap);
    TraceEnd(page, read, s.first, true);
    TraceEnd(page, read, s.last, false);
}

} // namespace

int ScanHorizontalSegments(const CRecognitionPage& page, const SRect& rect, int gap, RunPoint& left,
                           RunPoint& right)
{
    Stroke best;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right;) {
            const Run run = RowRun(page, y, x);
            if (run.end <= x)
                break;
            if (run.black && run.length() > best.length())
                best = Stroke{{run.start, y}, {run.end, y}};
            x = run.end;
        }
    if (best.length() == 0) {
        left = right = RunPoint{rect.left, rect.top};
        return 0;
    }
    Trace(
        page, [&page](int y, int x) { return RowRun(page, y, x); }, best, gap);
    left = RunPoint{static_cast<std::int16_t>(best.first.pos), static_cast<std::int16_t>(best.first.line)};
    right = RunPoint{static_cast<std::int16_t>(best.last.pos), static_cast<std::int16_t>(best.last.line)};
    return 1;
}

int ScanVerticalSegments(const CRecognitionPage& page, const SRect& rect, int gap, RunPoint& top,
                         RunPoint& bottom)
{
    Stroke best;
    for (int x = rect.left; x < rect.right; ++x)
        for (int y = rect.top; y < rect.bottom;) {
            Run run = ColumnRun(page, x, y);
            if (run.end <= y)
                break;
            const int next = run.end;
            const int inside = std::min<int>(run.end, rect.bottom) - std::max<int>(run.start, rect.top);
            const bool full = run.start <= rect.top && run.end >= rect.bottom;
            const bool mostlyInside =
                full ||
                (run.start >= rect.top && std::max(0, run.end - rect.bottom) < inside) ||
                (run.start < rect.top && rect.top - run.start < inside);
            if (run.start >= rect.top && run.end > rect.bottom)
                run.end = (rect.bottom + run.end) / 2;
            if (run.black && mostlyInside && run.length() > best.length())
                best = Stroke{{run.start, x}, {run.end, x}};
            y = next;
        }
    if (best.length() == 0) {
        top = bottom = RunPoint{rect.left, rect.top};
        return 0;
    }
    Trace(
        page, [&page](int x, int y) { return ColumnRun(page, x, y); }, best, gap);
    top = RunPoint{static_cast<std::int16_t>(best.first.line), static_cast<std::int16_t>(best.first.pos)};
    bottom = RunPoint{static_cast<std::int16_t>(best.last.line), static_cast<std::int16_t>(best.last.pos)};
    return 1;
}
