#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_ends/staff_ends.h"

#include <cstdlib>

namespace
{

// Starts open their clusters at this x, ends at 0.
constexpr int kNoStart = 32767;
constexpr int kNoEnd = 0;

// A cluster of line ends: its x, the lines in it, and its line (for starts
// the last that joined, for ends the one that opened it).
struct EndCluster {
    int x = 0;
    int lines = 0;
    int line = 0;
};

void WriteCluster(std::int16_t* header, int word, const EndCluster& c)
{
    header[word] = static_cast<std::int16_t>(c.x);
    header[word + 1] = static_cast<std::int16_t>(c.lines);
    header[word + 2] = static_cast<std::int16_t>(c.line);
}

} // namespace

void ClusterLineEnds(const CRecognitionPage& page, LineSet& set, int side)
{
    // Ends closer than this share a cluster.
    const int b = (page.RecUnit() + 1) / 2 + 1;
    const bool starts = side == kLeftSide;
    // How far `x` lies outside a cluster at `c` (left of it for starts,
    // right of it for ends).
    const auto outside = [&](int x, int c) { return starts ? c - x : x - c; };
    EndCluster outer{starts ? kNoStart : kNoEnd, 0, 0};
    EndCluster next = outer;
    std::int16_t* header = set.entries[0];
    for (int l = header[kSetFirst]; l < header[kSetEnd]; ++l) {
        const LineEntry& line = set.entries[l];
        const int x = starts ? FirstPoint(line).x : LastPoint(line).x;
        if (std::abs(x - outer.x) < b) {
            ++outer.lines;
            if (starts)
                outer.line = l;
        } else if (std::abs(x - next.x) < b) {
            ++next.lines;
            if (starts)
                next.line = l;
        } else if (outside(x, outer.x) > b) {
            next = outer;
            outer = EndCluster{x, 1, l};
        } else if (outside(x, next.x) > b) {
            next = EndCluster{x, 1, l};
        }
    }
    WriteCluster(header, starts ? kSetStartX : kSetEndX, outer);
    WriteCluster(header, starts ? kSetNextStartX : kSetNextEndX, next);
}
