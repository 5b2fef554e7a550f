// FindBassClefs: bass clef candidates from the valleys of the smoothed
// column profile.
//
// The walk: a segment's scan starts two columns after its start; a column
// rises when it is at least 3 above the column two back (or, from the
// fourth column on, three back) and falls when it is at least 3 below one
// of them. After a fall the first rising column ends the segment there,
// and a flat stretch of more than two columns ends it two columns back
// unless the level changed by less than a third of a pixel a column over
// the stretch (then the fall is forgotten), but not within a step of the
// level of a column holding the staff lines alone: that is a white gap
// between two symbols, and forgetting the fall there joined a bass clef
// change to the note before it, so the clef was never a candidate of its
// own. A segment narrower than h / 8 is scanned on over the next.
// Candidates: each segment; the segment joined back to the previous
// candidate's start when it begins within h / 8 + 1 of the previous
// segment's scan start (a joined candidate ends at the segment's end); the
// last three segments joined when their gaps are at most (h + 8) / 16 (the
// body and its two dots). Each candidate loses the columns at its edges
// that hold the staff lines alone.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_candidates.h"
#include "recognition/signs/clef_scores.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

namespace
{

// A rise or fall is a change of at least this many pixels.
constexpr int kStep = 3;
// A flat stretch longer than this many columns after a fall ends a segment.
constexpr int kFlatColumns = 2;
// A flat stretch whose level changes by less than this per column forgets
// the fall.
constexpr double kForgetSlope = 1.0 / 3.0;
// A smoothed column at most this many pixels over the blank level holds
// the staff lines alone.
constexpr int kBlankMargin = 1;
constexpr int kBassCode = kClefInsideStaff | kClefBass;

struct Segment {
    int start;
    int end; // last column
};

void Smooth(std::span<std::int16_t> p, int n)
{
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i + 1 < n; ++i)
            p[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                (p[static_cast<std::size_t>(i - 1)] + 2 * p[static_cast<std::size_t>(i)] +
                 p[static_cast<std::size_t>(i + 1)] + 2) /
                4);
}

// The end (exclusive) of the segment starting at `start`. `blank` is the
// level of a column with no ink but the staff lines'.
int SegmentEnd(std::span<const std::int16_t> p, int start, int n, int blank)
{
    const auto at = [&](int i) { return int{p[static_cast<std::size_t>(i)]}; };
    bool fell = false;
    int flat = 0;
    for (int i = start + 2; i < n; ++i) {
        const int back2 = at(i - 2);
        const bool deep = i - start >= 3;
        const int back3 = deep ? at(i - 3) : back2;
        const bool rising = at(i) >= back2 + kStep || (deep && at(i) >= back3 + kStep);
        const bool falling = at(i) <= back2 - kStep || (deep && at(i) <= back3 - kStep);
        if (falling) {
            fell = true;
            flat = 0;
        } else if (rising) {
            if (fell)
                return i;
            flat = 0;
        } else if (fell && ++flat > kFlatColumns) {
            if (std::abs(at(i) - at(i - flat)) < kForgetSlope * flat && at(i) > blank + kStep) {
                fell = false;
                flat = 0;
            } else {
                return i - kFlatColumns;
            }
        }
    }
    return n;
}

} // namespace

void FindBassClefs(const ClefFinderInput& in, int h, ClefBest* best)
{
    const int n = in.window.right - in.window.left;
    const int hw = in.window.bottom - in.window.top;
    if (n < 2 || h < 4)
        return;
    const int mode = best != nullptr ? kClefBest : kClefCollecting;
    // Smoothed apart: the caller's projection is the other finders' too.
    std::vector<std::int16_t> smoothed(in.profile.begin(), in.profile.begin() + n);
    Smooth(smoothed, n);
    const std::span<const std::int16_t> profile(smoothed);
    const int blank = *std::min_element(profile.begin(), profile.end());
    int start = 0;
    if (best != nullptr)
        while (start < std::min(n, hw / 3) &&
               profile[static_cast<std::size_t>(start)] <= (h + 2) / 4)
            ++start;
    CClefCollector collector(in);
    const auto tryRange = [&](int s, int e) {
        // A candidate's edge columns holding the staff lines alone are a
        // gap beside the symbol, not its ink.
        while (s < e && profile[static_cast<std::size_t>(s)] <= blank + kBlankMargin)
            ++s;
        while (e > s && profile[static_cast<std::size_t>(e)] <= blank + kBlankMargin)
            --e;
        if (e <= s)
            return;
        SRect rect = CandidateRect(in, s, e, h);
        const double score = ScoreBassClef(in.page, rect, in.scratch, mode);
        if (best != nullptr)
            OfferBest(*best, score, rect, kClefBass);
        else
            collector.Offer(score, rect, kBassCode);
    };
    std::array<Segment, 3> last{}; // the newest first
    int known = 0;
    int previousCandidateStart = -1;
    int previousScanStart = -1;
    int segStart = start;
    while (segStart < n) {
        int end = SegmentEnd(profile, segStart, n, blank);
        while (end - segStart < h / 8 && end < n)
            end = SegmentEnd(profile, end, n, blank);
        if (end <= segStart + 1 && end >= n - 1)
            break;
        const Segment seg{segStart, std::min(end, n) - 1};
        tryRange(seg.start, seg.end);
        int candidateStart = seg.start;
        if (previousScanStart >= 0 && seg.start - previousScanStart <= h / 8 + 1) {
            tryRange(previousCandidateStart, seg.end);
            candidateStart = previousCandidateStart;
        }
        for (int j = 2; j > 0; --j)
            last[static_cast<std::size_t>(j)] = last[static_cast<std::size_t>(j - 1)];
        last[0] = seg;
        known = std::min(known + 1, 3);
        const int dotGap = (h + 8) / 16;
        if (known == 3 && last[1].start - last[2].end <= dotGap &&
            last[0].start - last[1].end <= dotGap)
            tryRange(last[2].start, last[0].end);
        previousCandidateStart = candidateStart;
        previousScanStart = seg.start + 2;
        if (end <= segStart)
            break;
        segStart = end;
    }
}
