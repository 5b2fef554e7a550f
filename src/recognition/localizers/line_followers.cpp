// The straight-stroke followers of hairpins: from a point on a stroke one
// row down at a time, keeping to the left or the right end of its run.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"

#include <cstdlib>

namespace
{

// Gaps and moves under 0.2 U belong to the stroke (fraction of U).
constexpr double kFollowStep = 0.2;
// A still stretch longer than 0.6 T rows ends the left follower (fraction of T).
constexpr double kLeftStillRows = 0.6;
// A still stretch longer than T / 2 rows ends the right follower (divisor of T).
constexpr int kRightStillDivisor = 2;

// One follower: `left` keeps to the run's left end.
bool Follow(const CLineSymbolSet& set, LinePoint start, LinePoint& end, bool left)
{
    const CRecognitionPage& page = set.Page();
    const LineUnits& u = set.Units();
    const int q = static_cast<int>(kFollowStep * u.U);
    const double stillLimit = left ? kLeftStillRows * u.T : static_cast<double>(u.T) / kRightStillDivisor;
    PageRun run = RowRunAt(page, start.x, start.y);
    if (!run.black)
        return false;
    end = start;
    int y = start.y;
    bool stretch = false;
    int stretchRows = 0;
    int rememberedStart = 0;
    int rememberedEnd = 0;
    while (y + 1 < page.Height()) {
        const int keep = left ? run.start : run.end - 1;
        PageRun next = RowRunAt(page, keep, y + 1);
        if (!next.black) {
            const int reach = left ? keep - next.start : next.end - 1 - keep;
            if (reach >= q || (left ? next.start <= 0 : next.end >= page.Width()))
                return y > start.y;
            next = RowRunAt(page, left ? next.start - 1 : next.end, y + 1);
            if (!next.black)
                return y > start.y;
        } else {
            const PageRun gap = RowRunAt(page, left ? next.start - 1 : next.end, y + 1);
            if (!gap.black && gap.Width() < q && gap.Width() > 0) {
                const PageRun beyond = RowRunAt(page, left ? gap.start - 1 : gap.end, y + 1);
                if (beyond.black)
                    next = beyond;
            }
        }
        const bool still = std::abs(next.start - run.start) < q || std::abs(next.end - run.end) < q;
        if (still) {
            if (!stretch) {
                stretch = true;
                stretchRows = 1;
                rememberedStart = run.start;
                rememberedEnd = run.end;
            } else if (std::abs(next.start - rememberedStart) < q || std::abs(next.end - rememberedEnd) < q) {
                ++stretchRows;
                if (next.Width() < 2 * q && std::abs(next.start - rememberedStart) < q &&
                    std::abs(next.end - rememberedEnd) < q)
                    return false; // a vertical stroke
                if (stretchRows > stillLimit)
                    return false;
            } else {
                stretch = false;
            }
        } else {
            stretch = false;
        }
        run = next;
        ++y;
        end = {left ? run.start : run.end - 1, y};
    }
    return y > start.y;
}

} // namespace

bool CLineSymbolSet::FollowLineDownLeft(LinePoint start, LinePoint& end) const
{
    return Follow(*this, start, end, true);
}

bool CLineSymbolSet::FollowLineDownRight(LinePoint start, LinePoint& end) const
{
    return Follow(*this, start, end, false);
}
