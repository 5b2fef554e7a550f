// Which stem owns a mark that more than one recorded: the marks that lie
// on a known region, a beam or a rest are dropped, two neighbouring stems of a
// stave sharing a mark leave it to the nearer, and a mark below a stave
// that a stem of the stave below also holds goes to the nearer of the two.

#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/reconcile_marks.h"

#include "recognition/localizers/clef_changes_on_chords.h"
#include "recognition/localizers/localizer.h"
#include "recognition/localizers/masking_steps.h"
#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The slots in the order their sharing is settled.
constexpr int kSharedSlotOrder[] = {4, 5, 0, 1, 2, 3, 6, 7, 8, 9, 10, 11};
// Slots checked against the known regions, the rests, and the stave below.
constexpr int kRegionSlot = 1;
constexpr int kRegionOnlySlot = 2;
constexpr int kRestSlot = 0;
constexpr int kLowRestSlot = 7;
// A slot 5 mark under a chord is compared with slot 4, which lies above a chord of the stave
// below; slot 7 is paired with slot 0 in the same way.
constexpr int kBelowSlot = 5;
constexpr int kBelowClaimSlot = 4;
constexpr int kLowBelowSlot = 7;
constexpr int kLowBelowClaimSlot = 0;
// Rests of these classes (low four bits of the code) can cover a chord's dots.
constexpr int kDotCoveringRests[] = {5, 6};
constexpr int kRestClassMask = 0x0F;
// Slots 0 to 2 lie above the chord, then the even ones.
constexpr int kLastAboveRun = 2;

int CentreX(const LRect& r)
{
    return (r.left + r.right) / 2;
}

int CentreY(const LRect& r)
{
    return (r.top + r.bottom) / 2;
}

// The comparison is strict: x ranges 10 to 20 and 20 to 30 do not intersect here, while Touch and
// OverlapX accept the shared border.
bool Intersect(const LRect& a, const LRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool Touch(const LRect& a, const LRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool OverlapX(const LRect& a, const LRect& p)
{
    const auto within = [](int v, const LRect& r) { return v >= r.left && v <= r.right; };
    return within(a.left, p) || within(a.right, p) || within(p.left, a);
}

// The tests on slots 0 to 2 come before the sharing step, so this stem cannot win a shared mark
// there with one that is about to be dropped. Slot 7 meets the rests only afterwards and still
// takes part in the sharing.
void CleanStemMarks(const CLocalizer& localizer, CLocStave& stave)
{
    for (int a = 0; a < stave.GetStemCount(); ++a) {
        CLocStem& stem = stave.m_Stems[a];
        if (stem.m_dwMarks == 0)
            continue;
        // Each lookup gets a copy assigned just before the call, so the box stored in the stem
        // stays as it is.
        LRect probe{};
        if (UsesMarkSlot(stem, kRegionSlot) && (localizer.FindKnownRegion(probe = stem.m_rcMark[kRegionSlot]) ||
                                                 localizer.FindCrossLinkBox(probe = stem.m_rcMark[kRegionSlot])))
            ReleaseMarkSlot(stem, kRegionSlot);
        if (UsesMarkSlot(stem, kRegionOnlySlot) && localizer.FindKnownRegion(probe = stem.m_rcMark[kRegionOnlySlot]))
            ReleaseMarkSlot(stem, kRegionOnlySlot);
        if (UsesMarkSlot(stem, kRestSlot) && localizer.FindRestOfKind5(probe = stem.m_rcMark[kRestSlot]))
            ReleaseMarkSlot(stem, kRestSlot);
        for (int slot : kSharedSlotOrder)
            ResolveSharedMark(stave, a, slot);
        if (UsesMarkSlot(stem, kLowRestSlot) && localizer.FindRestOfKind5(probe = stem.m_rcMark[kLowRestSlot]))
            ReleaseMarkSlot(stem, kLowRestSlot);
    }
}

} // namespace

bool UsesMarkSlot(const CLocStem& stem, int slot)
{
    return (stem.m_dwMarks & (1u << slot)) != 0;
}

// Only the bit is cleared; the box stays in m_rcMark, so ask UsesMarkSlot before reading a slot's
// box.
void ReleaseMarkSlot(CLocStem& stem, int slot)
{
    stem.m_dwMarks &= ~(1u << slot);
}

// Slots 0, 1, 2, 4, 6, 8 and 10 count as above, 3, 5, 7, 9 and 11 as below.
bool IsMarkAbove(int slot)
{
    return slot <= kLastAboveRun || slot % 2 == 0;
}

// The stem with the smaller distance from its bounds to the mark's far edge keeps the mark, and on
// a tie the earlier stem does. With both mark tops at 100 and bounds tops at 140 and 120, the
// distances are 40 and 20, so the first stem releases its mark and the loop ends.
void ResolveSharedMark(CLocStave& stave, int a, int slot)
{
    CLocStem& first = stave.m_Stems[a];
    const auto distance = [slot](const CLocStem& stem) {
        const LRect& mark = stem.m_rcMark[slot];
        return IsMarkAbove(slot) ? stem.m_rcBounds.top - mark.top : mark.bottom - stem.m_rcBounds.bottom;
    };
    for (int p = a + 1; p < stave.GetStemCount() && UsesMarkSlot(first, slot); ++p) {
        CLocStem& next = stave.m_Stems[p];
        if (!OverlapX(first.m_rcBounds, next.m_rcBounds))
            break;
        if (!UsesMarkSlot(next, slot) || !Intersect(first.m_rcMark[slot], next.m_rcMark[slot]))
            continue;
        if (distance(first) > distance(next))
            ReleaseMarkSlot(first, slot);
        else
            ReleaseMarkSlot(next, slot);
    }
}

// True tells the caller to release the upper stem's mark. When the upper stem is nearer, the lower
// stem's bit is cleared here, so a false result can still have changed the stave below.
bool MarkClaimedBelow(const LRect& rect, int slot, CLocStave& below, const CLocStem& upper)
{
    const int w = below.m_Params.m_nHeadWidthB;
    for (int k = 0; k < below.GetStemCount(); ++k) {
        CLocStem& r = below.m_Stems[k];
        if (std::abs(CentreX(r.m_rcBounds) - CentreX(rect)) >= w || !UsesMarkSlot(r, slot))
            continue;
        const LRect& mark = r.m_rcMark[slot];
        if (Touch(mark, rect)) {
            // A tie goes to the lower stem. With both marks centred at 300, an upper chord at 240
            // and a lower one at 350, 60 >= 50 returns true.
            if (std::abs(CentreY(upper.m_rcBounds) - CentreY(rect)) >= std::abs(CentreY(r.m_rcBounds) - CentreY(mark)))
                return true;
            ReleaseMarkSlot(r, slot);
        }
        if (2 * w < CentreX(rect) - CentreX(mark))
            break;
    }
    return false;
}

// Relies on rests sorted by stave, since a rest of an earlier stave than the current one is
// skipped. The stem index k carries over between rests of one stave and restarts only with a new
// stave.
void DropDotsUnderRests(CLocalizer& localizer)
{
    const int staves = localizer.CountStaves();
    int current = 0;
    int k = 0;
    try {
        for (int i = 0; i < localizer.Rests().GetCount(); ++i) {
            const CLocCodeItem& rest = localizer.Rests().Get(i);
            const int kind = rest.m_nCode & kRestClassMask;
            if (std::find(std::begin(kDotCoveringRests), std::end(kDotCoveringRests), kind) ==
                    std::end(kDotCoveringRests) ||
                rest.m_nStave < current || rest.m_nStave >= staves)
                continue;
            if (rest.m_nStave > current) {
                current = rest.m_nStave;
                k = 0;
            }
            CLocStave& stave = localizer.StaveInUse(current);
            const int h = stave.m_Params.m_nStaffHeight;
            for (; k < stave.GetStemCount(); ++k) {
                CLocStem& stem = stave.m_Stems[k];
                // With a stave height of 40 and a rest starting at 500, heads ending at 480 to 499
                // are trimmed, 479 ends the walk and 500 or more is passed over.
                if (stem.m_rcHeads.right < rest.m_rc.left - h / 2)
                    break;
                if (stem.m_rcHeads.right < rest.m_rc.left)
                    stem.TrimDots(rest.m_rc);
            }
        }
    } catch (const CLocExc&) {
        // The step ends here.
    }
}

void DropKeySignaturesOnStems(CLocalizer& localizer)
{
    const int staves = localizer.CountStaves();
    int current = 0;
    int k = 0;
    try {
        for (int i = 0; i < localizer.KeySignatures().GetCount();) {
            const CLocKeySignatureItem& key = localizer.KeySignatures().Get(i);
            if (key.m_nStave < current || key.m_nStave >= staves) {
                ++i;
                continue;
            }
            if (key.m_nStave > current) {
                current = key.m_nStave;
                k = 0;
            }
            CLocStave& stave = localizer.StaveInUse(current);
            bool removed = false;
            for (; k < stave.GetStemCount(); ++k) {
                CLocStem& stem = stave.m_Stems[k];
                // Only a stem reaching across the signature's right edge is tested. With that edge
                // at 300, bounds 290 to 330 qualify, 310 to 330 are passed over and bounds ending
                // at 299 end the walk.
                if (stem.m_rcBounds.right < key.m_rc.right)
                    break;
                if (stem.m_rcBounds.left >= key.m_rc.right)
                    continue;
                int close = 0;
                if (stem.DropAccidentalsIn(key.m_rc, close) != 0 && close != 0) {
                    // The next signature moves to index i, so i is not advanced, and key must not
                    // be read after the removal.
                    localizer.KeySignatures().RemoveAt(i);
                    removed = true;
                    break;
                }
            }
            if (!removed)
                ++i;
        }
    } catch (const CLocExc&) {
        // The step ends here.
    }
}

void LocReconcileMarks(CLocalizer& localizer)
{
    // The sorts must precede the passes below, which follow the staves upward and never go back.
    localizer.Rests().Sort();
    localizer.KeySignatures().Sort();
    localizer.Clefs().Sort();
    DropClefChangesOnChords(localizer);
    DropDotsUnderRests(localizer);
    GiveSharedDotsToTheLongerNote(localizer);
    DropKeySignaturesOnStems(localizer);
    const int staves = localizer.CountStaves();
    for (int s = 0; s < staves; ++s)
        CleanStemMarks(localizer, localizer.StaveInUse(s));
    // All staves are cleaned before neighbouring ones are compared, so a slot 0 mark already
    // dropped for a rest cannot claim a mark from the stave above. The last stave has none below
    // it and is only the lower partner.
    for (int s = 0; s + 1 < staves; ++s) {
        CLocStave& stave = localizer.StaveInUse(s);
        CLocStave& below = localizer.StaveInUse(s + 1);
        for (int k = 0; k < stave.GetStemCount(); ++k) {
            CLocStem& q = stave.m_Stems[k];
            if (q.m_dwMarks == 0)
                continue;
            if (UsesMarkSlot(q, kBelowSlot) && MarkClaimedBelow(q.m_rcMark[kBelowSlot], kBelowClaimSlot, below, q))
                ReleaseMarkSlot(q, kBelowSlot);
            if (UsesMarkSlot(q, kLowBelowSlot) &&
                MarkClaimedBelow(q.m_rcMark[kLowBelowSlot], kLowBelowClaimSlot, below, q))
                ReleaseMarkSlot(q, kLowBelowSlot);
        }
    }
}
