// FindTrebleClefs: treble clef candidates over the whole window and over
// its lowest three eighths.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_candidates.h"
#include "recognition/signs/clef_scores.h"
#include "recognition/signs/column_operations.h"
#include "recognition/signs/region_walk.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace
{

// Collecting mode remembers this many candidates of the first pass.
constexpr int kRememberedTrebles = 40;
// Windows lower than this many rows get a threshold one higher.
constexpr int kLowWindow = 30;
constexpr int kTrebleCode = kClefInsideStaff | kClefTreble;

int TrebleThreshold(int hw, int lineInk)
{
    int t = (5 * hw + 8) / 16 + (hw < kLowWindow ? 1 : 0);
    if (lineInk > 2) {
        t = std::max(t, lineInk + (hw + 4) / 7);
        t = std::min(t, (5 * lineInk + 1) / 2 - 1);
        const int g = (hw - lineInk) / 6;
        t = std::min(t, lineInk + g + g / 2);
    }
    return t;
}

} // namespace

void FindTrebleClefs(const ClefFinderInput& in, int lineInk, ClefBest* best)
{
    const int hw = in.window.bottom - in.window.top;
    const int n = in.window.right - in.window.left;
    if (n < 2 || hw < 4)
        return;
    const int mode = best != nullptr ? kClefBest : kClefCollecting;
    std::array<SRect, kRememberedTrebles> remembered{};
    int kept = 0;
    int t = TrebleThreshold(hw, lineInk);
    // The second pass walks the lowest three eighths' projection, made
    // apart: the caller's projection is the other finders' too.
    std::vector<std::int16_t> lowProfile(in.profile.begin(), in.profile.begin() + n);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            const SRect low{in.window.left,
                            static_cast<std::int16_t>(in.window.top + (5 * hw + 4) / 8),
                            in.window.right, in.window.bottom};
            const ProjectionStats stats = ProjectColumns(in.page, low, lowProfile);
            t = std::max({(t - 1) / 2 - 2, (hw + 5) / 10 + 1, stats.min + 1});
        }
        const std::span<const std::int16_t> profile =
            pass == 0 ? in.profile : std::span<const std::int16_t>(lowProfile);
        CClefCollector collector(in);
        WalkRegions(profile, n, t, hw, 2, [&](int s, int e) {
            if (e - s < hw / 4 || e - s > hw)
                return;
            SRect rect = CandidateRect(in, s, e, hw);
            const double score = ScoreTrebleClef(in.page, rect, in.scratch, mode);
            if (best != nullptr) {
                OfferBest(*best, score, rect, kClefTreble);
                return;
            }
            if (pass == 1 && std::any_of(remembered.begin(), remembered.begin() + kept,
                                         [&](const SRect& r) { return SRectsOverlapX(r, rect); }))
                return;
            if (pass == 0 && score > kClefCollectScore && kept < kRememberedTrebles)
                remembered[static_cast<std::size_t>(kept++)] = rect;
            collector.Offer(score, rect, kTrebleCode);
        });
    }
}
