// A volta bracket: a thin line over a stave with a hook hanging down at its
// left end, its right end, or both.

#include "recognition/localizers/line_symbols.h"

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>

namespace
{

// The line is thinner than 0.9 T (fraction of T).
constexpr double kVoltaThickness = 0.9;
// It is at least 5 U long (factor of U).
constexpr int kVoltaLength = 5;
// A hook hangs at least 1.5 line spacings (factor of S).
constexpr double kHookLength = 1.5;
// Hooks are looked for within U / 2 of each end (divisor of U).
constexpr int kHookColumnsDivisor = 2;

// The longest hook below row y over the columns from `from` by `step`
// while `inside`; -1 when a white gap of T or more under the line rejects it.
template <typename Inside>
int HookLength(const CRecognitionPage& page, int from, int step, Inside inside, int y, int t)
{
    int longest = 0;
    for (int x = from; inside(x); x += step) {
        PageRun run = ColumnRunAt(page, x, y + 1);
        if (!run.black) {
            if (run.end - y >= t)
                return -1;
            run = ColumnRunAt(page, x, run.end);
            if (!run.black)
                continue;
        }
        longest = std::max(longest, run.end - std::max(run.start, y));
    }
    return longest;
}

} // namespace

bool CLineSymbolSet::IsInsideVolta(const LRect& rect, int slack) const
{
    for (const auto& v : m_Endings) {
        const LRect& r = v->m_rect;
        if (rect.left >= r.left - slack && rect.right <= r.right + slack && rect.top >= r.top &&
            rect.bottom <= r.bottom)
            return true;
    }
    return false;
}

void CLineSymbolSet::TryVolta(const LRect& input)
{
    LRect run = input;
    const int y = run.top;
    const int xm = (run.left + run.right) / 2;
    int p = m_nCurrentStave;
    const LineUnits& own = Units();
    if (TopLineAt(xm) - own.S <= y && y <= BottomLineAt(xm) + own.S)
        return;
    if (y > BottomLineAt(run.left)) {
        if (p + 1 >= m_nStaveCount)
            return;
        ++p;
    }
    const CLocStaveParams& params = StaveParams(p);
    const LineUnits u = UnitsOf(params);
    const int topP = TopLineOf(params, xm);
    if (topP - u.S <= y && y <= topP + u.H + u.S)
        return;
    if (MeanThickness(run.left, y, run.right) >= kVoltaThickness * u.T)
        return;
    int topRow = y;
    ExtendRun(run, true, &topRow);
    if (topRow < y - u.T)
        return;
    if (p > 0) {
        const CLocStaveParams& above = StaveParams(p - 1);
        if (TopLineOf(above, run.left) + above.m_nStaffHeight > topRow)
            return;
    }
    if (run.right - run.left < kVoltaLength * u.U)
        return;
    // A lower row of a stored volta's line may reach a column or two
    // further out (where a hook begins): within a line thickness it is the
    // same volta, which would otherwise be stored again.
    if (IsInsideVolta(run, u.T))
        return;
    const int reach = u.U / kHookColumnsDivisor;
    const int left = HookLength(
        Page(), run.left, 1, [&](int x) { return x < run.left + reach; }, y, u.T);
    if (left < 0)
        return;
    const bool startHook = left >= kHookLength * u.S;
    if (y + left > TopLineOf(params, run.left))
        return;
    const int right = HookLength(
        Page(), run.right - 1, -1, [&](int x) { return x > run.right - reach; }, y, u.T);
    if (right < 0)
        return;
    const bool endHook = right >= kHookLength * u.S;
    if (!startHook && !endHook)
        return;
    const LRect rect{run.left, y, run.right, y + std::max(left, right)};
    LRect known = rect;
    if (m_pLocalizer->FindKnownRegion(known) && known.left <= rect.left && known.right >= rect.right &&
        known.top <= rect.top && known.bottom >= rect.bottom)
        return;
    if (rect.bottom > TopLineOf(params, run.left))
        return;
    auto volta = std::make_unique<CVoltaLine>();
    volta->m_nStave = p;
    volta->m_rect = rect;
    volta->m_nEnding = 1;
    volta->m_bStartHook = startHook ? 1 : 0;
    volta->m_bEndHook = endHook ? 1 : 0;
    m_Endings.push_back(std::move(volta));
}
