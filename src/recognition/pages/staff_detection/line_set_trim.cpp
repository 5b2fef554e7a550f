#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_detection/staff_detection_steps.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A staff has five lines; with more than seven both outer lines go on a
// tie of their extents.
constexpr int kStaffLines = 5;
constexpr int kManyLines = 7;
// Lines are added while the set spans fewer than 7 entries, below only
// above entry 12.
constexpr int kAddedSpan = 7;
constexpr int kLastAddedEntry = 12;

// Entry `entry` becomes a line a spacing `dy` above (negative) or below
// its neighbour `from`: the neighbour's four points moved by dy; level
// ones are placed at W/2 - 2s, W/2 - s, W/2 + s, W/2 + 2s, others keep the
// neighbour's densest-row points with the ends RecUnit outside them.
void AddLineBeside(const CRecognitionPage& page, LineSet& set, int entry, int from, int dy)
{
    const LineEntry& neighbour = set.entries[from];
    LineEntry& line = set.entries[entry];
    std::fill(std::begin(line), std::end(line), std::int16_t{0});
    line[kLineFirst] = kLineNewFirst;
    line[kLineEnd] = kLineNewEnd;
    line[kLineSlope] = neighbour[kLineSlope];
    int lowest = neighbour[kLineNewFirst + 1];
    int highest = lowest;
    for (int w = kLineNewFirst; w < kLineNewEnd; w += 2) {
        lowest = std::min<int>(lowest, neighbour[w + 1]);
        highest = std::max<int>(highest, neighbour[w + 1]);
    }
    const LinePoint denseStart = PointAt(neighbour, kLineDenseStartWord);
    const LinePoint denseEnd = PointAt(neighbour, kLineDenseEndWord);
    if (highest - lowest <= page.RecUnit()) {
        const int s = std::abs(dy);
        const int middle = page.Width() / 2;
        const int xs[4] = {middle - 2 * s, middle - s, middle + s, middle + 2 * s};
        for (int p = 0; p < 4; ++p)
            SetPoint(line, kLineNewFirst + 2 * p, xs[p], neighbour[kLineNewFirst + 2 * p + 1] + dy);
        return;
    }
    SetPoint(line, kLineNewFirst, denseStart.x - page.RecUnit(), denseStart.y + dy);
    SetPoint(line, kLineDenseStartWord, denseStart.x, denseStart.y + dy);
    SetPoint(line, kLineDenseEndWord, denseEnd.x, denseEnd.y + dy);
    SetPoint(line, kLineNewEnd - 2, denseEnd.x + page.RecUnit(), denseEnd.y + dy);
}

} // namespace

void TrimLineSet(LineSet& set)
{
    std::int16_t* header = set.entries[0];
    while (header[kSetEnd] - header[kSetFirst] > kStaffLines) {
        const int first = LineExtent(set.entries[header[kSetFirst]]);
        const int last = LineExtent(set.entries[header[kSetEnd] - 1]);
        if (first < last) {
            ++header[kSetFirst];
        } else if (last < first) {
            --header[kSetEnd];
        } else {
            if (header[kSetEnd] - header[kSetFirst] > kManyLines)
                ++header[kSetFirst];
            --header[kSetEnd];
        }
    }
}

void AddLines(const CRecognitionPage& page, LineSet& set)
{
    const int u = page.RecUnit();
    const int height = page.Height();
    std::int16_t* header = set.entries[0];
    const int s = header[kSetSpacing];
    // A first line at entry 1 counts down as if a line were added above.
    int first = header[kSetFirst];
    while (header[kSetEnd] - first < kAddedSpan) {
        bool added = false;
        if (header[kSetFirst] > kFirstLineEntry) {
            if (LineDenseRow(set.entries[header[kSetFirst]]) - s > u) {
                AddLineBeside(page, set, header[kSetFirst] - 1, header[kSetFirst], -s);
                --header[kSetFirst];
                first = header[kSetFirst];
                added = true;
            }
        } else {
            --first;
        }
        const int end = header[kSetEnd];
        if (end < kLastAddedEntry && LineDenseRow(set.entries[end - 1]) + s < height - u) {
            AddLineBeside(page, set, end, end - 1, s);
            ++header[kSetEnd];
            added = true;
        }
        if (!added)
            break;
    }
}
