// The checks a hairpin candidate must pass: its two strokes close in on the
// apex with a clean gap between them, and it stands in the band of one
// stave.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"

#include <cstdlib>

namespace
{

// A hairpin wider than 3 U is long (factor of U).
constexpr int kLongHairpin = 3;
// On a long hairpin the apex is reached once the strokes lie 2/3 T apart (fraction of T).
constexpr double kApexOpening = 2.0 / 3.0;
// A clean gap reaches T / 2 past each stroke (divisor of T).
constexpr int kGapReachDivisor = 2;
// Share of walked columns without a clean gap: crescendo 0.45, decrescendo 0.25 (shares).
constexpr double kCrescendoUnclean = 0.45;
constexpr double kDecrescendoUnclean = 0.25;
// Share of the width where the strokes still stand apart past the stop:
// crescendo 0.25, decrescendo 0.35 (shares).
constexpr double kCrescendoTail = 0.25;
constexpr double kDecrescendoTail = 0.35;
// The band of a stave keeps a tenth of a line spacing off each staff (fraction of S).
constexpr double kStaveMargin = 0.1;

// The walk of both checks: from `from` towards `to` (step `step`).
bool VerifyHairpin(const CLineSymbolSet& set, const CLineSymbol& h, int from, int to, int step, double unclean,
                   double tail)
{
    const LineUnits& u = set.Units();
    const int width = h.m_rect.Width();
    const bool isLong = width > kLongHairpin * u.U;
    const int reach = u.T / kGapReachDivisor;
    bool cleanSeen = false;
    int inked = 0;
    int open = 0;
    int totalInked = 0;
    int totalOpen = 0;
    int x = from;
    for (; x != to; x += step) {
        const int upper = h.UpperLineAt(x);
        const int lower = h.LowerLineAt(x);
        const PageRun run = ColumnRunAt(set.Page(), x, (upper + lower) / 2);
        if (run.black) {
            if (isLong && cleanSeen && lower - upper <= kApexOpening * u.T)
                break;
            ++inked;
            totalOpen += open;
            open = 0;
            if (inked > u.U)
                return false;
        } else {
            totalInked += inked;
            inked = 0;
            if (run.start >= upper - reach && run.end <= lower + reach) {
                cleanSeen = true;
            } else if (++open > u.U) {
                return false;
            }
        }
    }
    const int walked = std::abs(from - x);
    if (walked > 0 && static_cast<double>(totalInked + totalOpen + inked + open) / walked > unclean)
        return false;
    while (x != to && h.LowerLineAt(x) - h.UpperLineAt(x) > 0)
        x += step;
    return width <= 0 || static_cast<double>(std::abs(x - to)) / width <= tail;
}

} // namespace

bool CLineSymbolSet::VerifyCrescendo(const CLineSymbol& h) const
{
    return VerifyHairpin(*this, h, h.m_rect.right, h.m_rect.left, -1, kCrescendoUnclean, kCrescendoTail);
}

bool CLineSymbolSet::VerifyDecrescendo(const CLineSymbol& h) const
{
    return VerifyHairpin(*this, h, h.m_rect.left, h.m_rect.right, 1, kDecrescendoUnclean, kDecrescendoTail);
}

bool CLineSymbolSet::AssignHairpinStave(CLineSymbol& h, int s, int count) const
{
    const LRect& r = h.m_rect;
    const int xm = (r.left + r.right) / 2;
    const int m = static_cast<int>(kStaveMargin * m_Units.S);
    const int cy = (r.top + r.bottom) / 2;
    const CLocStaveParams& own = StaveParams(s);
    const int top = TopLineOf(own, xm);
    const int bottom = top + own.m_nStaffHeight;
    if (r.bottom > bottom) {
        if (!(r.top > bottom + m))
            return true;
        int stave = s;
        if (s + 1 < count) {
            const int nextTop = TopLineOf(StaveParams(s + 1), xm);
            if (!(r.bottom < nextTop - m))
                return true;
            if (std::abs(bottom + m - cy) >= std::abs(nextTop - m - cy))
                stave = s + 1;
        }
        h.m_nStave = stave;
        return false;
    }
    if (!(r.bottom < top - m))
        return true;
    int stave = s;
    if (s > 0) {
        const CLocStaveParams& above = StaveParams(s - 1);
        const int aboveBottom = TopLineOf(above, xm) + above.m_nStaffHeight;
        if (!(r.top > aboveBottom + m))
            return true;
        if (std::abs(aboveBottom + m - cy) < std::abs(top - m - cy))
            stave = s - 1;
    }
    h.m_nStave = stave;
    return false;
}
