// Stems found in two neighbouring staves of a page: a stem of the lower
// stave lying above the upper staff leaves it, a chord copied into both
// staves stays with the stave its heads belong to, the other copy going,
// and a lower chord still meeting an upper one settles their heads or goes.

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_rects.h"

#include <algorithm>

namespace
{

// A head centre in the quarter of the gap nearest a staff is that staff's.
constexpr int kGapQuarters = 4;
// Rules 7 and 8 compare the outside boxes' far edges beyond a quarter of
// half the staff height; rules 3 and 4 their near edges beyond half of it.
constexpr int kHalfStaffQuarter = 4;
constexpr int kHalfStaffHalf = 2;
// A head written on ledger lines across the gap is the staff's whose lines
// lead to it: the nearest lies a space from that staff, within one and a
// half (3 half spaces); the farthest at most half a space (1) short of the
// heads and not beyond their far edge; and no space between is without
// its line. The other copy's lines then lie beyond its heads: the far
// staff's ledger lines and staff lines read from the wrong side.
constexpr int kFirstLedgerHalfSpaces = 3;
constexpr int kLedgerShortHalfSpaces = 1;
constexpr int kSpacesPerStaff = 4; // a staff height holds four spaces
// Phase 2 steps back this many upper stems before each lower stem, as the
// upper stems a lower one may meet overlap the previous one's.
constexpr int kPhaseTwoBackStep = 2;

// Phase 1: a stem of the lower stave lying above the upper staff's bottom
// line leaves it, and a chord copied into both staves stays with one.
void SettleCopies(CLocalizer& localizer, int lower)
{
    const int upper = lower - 1;
    CLocStave& u = localizer.StaveInUse(upper);
    CLocStave& l = localizer.StaveInUse(lower);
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
            if (j.m_bCopied != 0 && RectsMeet(j.m_rcStem, f.m_rcStem)) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            ++c;
            continue;
        }
        CLocStem& j = u.GetStem(found);
        MatchPendingMarksBoth(f, j, l.m_Params);
        choice.fStem = f.m_rcStem;
        choice.fHeads = f.m_rcHeads;
        choice.jHeads = j.m_rcHeads;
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

// Phase 2: a chord of the lower stave still overlapping one of the upper
// stave settles their shared heads, or leaves the lower stave.
void SettleOverlaps(CLocalizer& localizer, const CRecognitionPage& page, int lower)
{
    const int upper = lower - 1;
    CLocStave& u = localizer.StaveInUse(upper);
    CLocStave& l = localizer.StaveInUse(lower);
    int k = 0;
    for (int c = 0; c < l.GetStemCount();) {
        if (k > 0)
            k = std::max(k - kPhaseTwoBackStep, 0);
        bool removed = false;
        while (k < u.GetStemCount()) {
            CLocStem& d = l.GetStem(c);
            CLocStem& g = u.GetStem(k);
            if (g.m_rcBounds.right < d.m_rcBounds.left)
                break;
            int which = 0;
            if (d.ResolveSharedHeads(page, g, which, l.m_Params) != 0) {
                if (which != 0) {
                    removed = true;
                    break;
                }
                localizer.RemoveStemFromStave(upper, k);
                continue;
            }
            if (RectsMeet(d.m_rcHeads, g.m_rcHeads) || RectsMeet(d.m_rcStem, g.m_rcHeads) ||
                RectsMeet(g.m_rcStem, d.m_rcHeads)) {
                removed = true;
                break;
            }
            ++k;
        }
        if (removed)
            localizer.RemoveStemFromStave(lower, c);
        else
            ++c;
    }
}

// Whether `count` ledger lines with extent `lines` lead away from a staff
// line `edge` to the heads `heads`, `sign` -1 going up from a top line, +1
// going down from a bottom line, on a staff `height` high.
bool LedgerLinesLeadToHeads(int count, const LRect& lines, int edge, const LRect& heads, int sign, int height)
{
    if (count <= 0 || height <= 0)
        return false;
    const int half = height / (2 * kSpacesPerStaff);
    const int nearest = sign < 0 ? lines.bottom : lines.top;
    const int farthest = sign < 0 ? lines.top : lines.bottom;
    const int headsNear = sign < 0 ? heads.bottom : heads.top;
    const int headsFar = sign < 0 ? heads.top : heads.bottom;
    const int fromStaff = (nearest - edge) * sign;
    const int reach = (farthest - edge) * sign;
    const int spaces = (reach * kSpacesPerStaff + height / 2) / height;
    return fromStaff > 0 && fromStaff <= kFirstLedgerHalfSpaces * half &&
           (headsNear - farthest) * sign <= kLedgerShortHalfSpaces * half && (farthest - headsFar) * sign <= 0 &&
           count >= spaces;
}

void ResolvePair(CLocalizer& localizer, const CRecognitionPage& page, int lower)
{
    SettleCopies(localizer, lower);
    SettleOverlaps(localizer, page, lower);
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
    // Ledger lines that lead from one staff only settle it before the
    // quarters of the gap: a note high above the lower staff may stand
    // nearer the upper one.
    const bool lowerLeads = LedgerLinesLeadToHeads(c.fOutside, c.fBox, c.tl, c.fHeads, -1, c.h);
    const bool upperLeads = LedgerLinesLeadToHeads(c.jOutside, c.jBox, c.bu, c.jHeads, 1, c.h);
    if (lowerLeads != upperLeads)
        return upperLeads;
    if (c.mid < c.bu + q)
        return true;
    if (c.mid >= c.tl - q)
        return false;
    if (c.fOutside == 0)
        return c.jOutside > 0 || c.mid <= middle;
    if (c.jOutside == 0)
        return false;
    const int h = c.h / 2;
    LRect both = c.fBox;
    UniteRect(both, c.jBox);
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

void ResolveCrossStaveStems(CLocalizer& localizer, const CRecognitionPage& page)
{
    const int staves = localizer.CountStaves();
    for (int i = 1; i < staves; ++i) {
        try {
            ResolvePair(localizer, page, i);
        } catch (const CLocExc&) {
            // The rest of this pair is left as it stands.
        }
    }
}
