// FindCClefs: C clef candidates over the middle half of the window.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_candidates.h"
#include "recognition/signs/clef_scores.h"
#include "recognition/signs/column_operations.h"
#include "recognition/signs/region_walk.h"

#include <cstdlib>
#include <vector>

// Turns stretches of columns from the middle half's projection into candidate rects, has
// ScoreCClef score each and shrink it to the symbol, then picks the clef kind by comparing the
// shrunk rect with the staff edges. Results go to the caller's best clef if one is passed,
// otherwise to a collector.
int CClefKind(const SRect& rect, int s, int e)
{
    const int a = rect.top - s;
    const int b = e - rect.bottom;
    // For a staff 40 high the limit is 10: gaps of 0 above and 8 below still count as centred, 0
    // and 10 do not.
    if (std::abs(a - b) < (e - s + 2) / 4)
        return kClefAlto;
    return a < b ? kClefTenor : kClefMezzoSoprano;
}

void FindCClefs(const ClefFinderInput& in, int /*lineInk*/, ClefBest* best)
{
    const int hw = in.window.bottom - in.window.top;
    const int n = in.window.right - in.window.left;
    if (n < 2 || hw < 4)
        return;
    const int t = (5 * hw + 8) / 16;
    const SRect middle{in.window.left, static_cast<std::int16_t>(in.window.top + (hw + 2) / 4),
                       in.window.right, static_cast<std::int16_t>(in.window.bottom - (hw + 2) / 4)};
    // The middle half's projection, made apart: the caller's projection is
    // the other finders' too.
    std::vector<std::int16_t> profile(in.profile.begin(), in.profile.begin() + n);
    ProjectColumns(in.page, middle, profile);
    CClefCollector collector(in);
    WalkRegions(profile, n, t, hw, 3, [&](int s, int e) {
        // Both limits pass: a window 40 high keeps widths 10 to 40.
        if (e - s < hw / 4 || e - s > hw)
            return;
        SRect rect = CandidateRect(in, s, e, hw);
        // Read before scoring, because ScoreCClef overwrites the rect's top and bottom and
        // CClefKind needs both pairs.
        const int staffTop = rect.top;
        const int staffBottom = rect.bottom;
        const double score = ScoreCClef(in.page, rect, in.scratch);
        // The threshold applies to collecting alone; with a best clef, low scores are offered too.
        if (best == nullptr && score <= kClefCollectScore)
            return;
        const int kind = CClefKind(rect, staffTop, staffBottom);
        if (best != nullptr)
            OfferBest(*best, score, rect, kind);
        else
            collector.Offer(score, rect, kClefInsideStaff | kind);
    });
}
