// Stems found in two neighbouring staves of a page: a stem of the lower
// stave lying above the upper staff leaves it, and a chord copied into both
// staves stays with the stave its heads belong to, the other copy going.

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"

#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>

namespace
{

// A head centre in the quarter of the gap nearest a staff is that staff's.
constexpr int kGapQuarters = 4;
// Rules 7 and 8 compare the outside boxes' far edges beyond a quarter of
// half the staff height; rules 3 and 4 their near edges beyond half of it.
constexpr int kHalfStaffQuarter = 4;
constexpr int kHalfStaffHalf = 2;

LRect Union(const LRect& a, const LRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Intersects(const LRect& a, const LRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void MatchPendingBoth(CLocStem& q, CLocStem& r, const CLocStaveParams& params)
{
    constexpr std::uint32_t kPendingMarks = 0x100 | 0x200;
    if ((q.m_dwMarks & kPendingMarks) != 0 && r.m_nLedger > 0)
        q.MatchPendingMarks(r.m_rcLedger, params);
    if ((r.m_dwMarks & kPendingMarks) != 0 && q.m_nLedger > 0)
        r.MatchPendingMarks(q.m_rcLedger, params);
}

void ResolvePair(CLocalizer& localizer, int lower)
{
    const int upper = lower - 1;
    CLocStave& u = *localizer.m_pStave[static_cast<std::size_t>(upper)];
    CLocStave& l = *localizer.m_pStave[static_cast<std::size_t>(lower)];
    int k = 0;
    for (int c = 0; c < l.GetStemCount();) {
        CLocStem& f = l.GetStem(c);
        CrossStaveChoice choice;
        const int x = f.m_rcStem.left;
        choice.bu = TopLineAt(u.m_Params, x) + u.m_Params.m_nStaffHeight;
        choice.tl = TopLineAt(l.m_Params, x);
        choice.mid = (f.m_rcHeads.top + f.m_rcHeads.bottom) / 2;
        if (f.m_rcHeads.bottom < choice.bu) {
            localizer.RemoveStemFromStave(lower, c);
            continue;
        }
        if (k > 0)
            --k;
        if (f.m_bCopied == 0) {
            ++c;
            continue;
        }
        int found = -1;
        for (; k < u.GetStemCount(); ++k) {
            const CLocStem& j = u.GetStem(k);
            if (j.m_rcStem.right < f.m_rcStem.left)
                break;
            if (j.m_bCopied != 0 && Intersects(j.m_rcStem, f.m_rcStem)) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            ++c;
            continue;
        }
        CLocStem& j = u.GetStem(found);
        MatchPendingBoth(f, j, l.m_Params);
        choice.fStem = f.m_rcStem;
        choice.fHeads = f.m_rcHeads;
        choice.fOutside = f.m_nLedger;
        choice.fBox = f.m_rcLedger;
        choice.jOutside = j.m_nLedger;
        choice.jBox = j.m_rcLedger;
        choice.h = l.m_Params.m_nStaffHeight;
        if (KeepInUpperStave(choice)) {
            j.AssignToStave(f, l.m_Params, 0);
            localizer.RemoveStemFromStave(lower, c);
        } else {
            f.AssignToStave(j, u.m_Params, 1);
            localizer.RemoveStemFromStave(upper, found);
            ++c;
        }
    }
}

} // namespace

int TopLineAt(const CLocStaveParams& params, int x)
{
    const SPoint start = params.GetStartPoint();
    return static_cast<int>((x - start.x) * params.m_dSlope) + start.y;
}

bool KeepInUpperStave(const CrossStaveChoice& c)
{
    const int gap = c.tl - c.bu;
    const int q = gap / kGapQuarters;
    const int middle = (c.tl + c.bu + 1) / 2;
    if (c.mid < c.bu + q)
        return true;
    if (c.mid >= c.tl - q)
        return false;
    if (c.fOutside == 0)
        return c.jOutside > 0 || c.mid <= middle;
    if (c.jOutside == 0)
        return false;
    const int h = c.h / 2;
    const LRect both = Union(c.fBox, c.jBox);
    const int fb = c.fBox.bottom;
    const int ft = c.fBox.top;
    const int jt = c.jBox.top;
    const int jb = c.jBox.bottom;
    if (both.bottom < c.tl - h)
        return true;
    if (both.top > c.bu + h)
        return false;
    if (c.tl - fb <= jt - h / kHalfStaffHalf - c.bu)
        return false;
    if (jt - c.bu <= c.tl - h / kHalfStaffHalf - fb)
        return true;
    if (c.fStem.bottom < c.bu + (gap + 1) / 2)
        return true;
    if (c.fStem.top > c.tl - (gap + 1) / 2)
        return false;
    if (fb > jb + h / kHalfStaffQuarter && c.mid > middle)
        return false;
    if (jt < ft - h / kHalfStaffQuarter && c.mid < middle)
        return true;
    if (c.fOutside == 1) {
        if (c.jOutside == 1)
            return c.fHeads.top - c.bu < c.tl - c.fHeads.bottom;
        return true;
    }
    if (c.jOutside == 1)
        return false;
    const int fSpacing = (c.fBox.bottom - c.fBox.top) / (c.fOutside - 1);
    const int jSpacing = (c.jBox.bottom - c.jBox.top) / (c.jOutside - 1);
    return fSpacing >= jSpacing;
}

void ResolveCrossStaveStems(CLocalizer& localizer)
{
    const int staves = localizer.CountStaves();
    for (int i = 1; i < staves; ++i) {
        try {
            ResolvePair(localizer, i);
        } catch (const CLocExc&) {
            // The rest of this pair is left as it stands.
        }
    }
}
