// A dot beside a head that two stems share, one going up and one going
// down, is one note's dot: the longer note's (a lower voice's dotted
// quarter on the head of an upper voice's sixteenth), so the shorter note
// gives it up. Notes of one value on a shared head keep it both.

#include "recognition/localizers/masking_steps.h"

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_rects.h"

namespace
{

// The value the hand-over writes, with the stubs of the end that has
// them counting (a larger code is a shorter note).
int WrittenValue(const CLocStem& stem)
{
    return stem.WrittenValue(stem.m_End[kStemTopEnd].HasStubs() ? kStemTopEnd : kStemBottomEnd);
}

// Whether a dotted head of `a` is a head of `b`: on the same staff
// position, the two boxes meeting.
bool ShareADottedHead(const CLocStem& a, const CLocStem& b)
{
    for (int i = 0; i < a.m_nNotes; ++i) {
        const CLocNote& head = a.GetNote(i);
        if (head.m_nDots == 0)
            continue;
        for (int k = 0; k < b.m_nNotes; ++k)
            if (b.GetNote(k).m_nPos == head.m_nPos && !IntersectRect(head.m_rcHead, b.GetNote(k).m_rcHead).IsEmpty())
                return true;
    }
    return false;
}

void DropDots(CLocStem& stem)
{
    for (int i = 0; i < stem.m_nNotes; ++i) {
        CLocNote& head = stem.GetNote(i);
        head.m_nDots = 0;
        head.m_rcDots = LRect{};
    }
    stem.DecideDots();
}

} // namespace

void GiveSharedDotsToTheLongerNote(CLocalizer& localizer)
{
    for (int s = 0; s < localizer.CountStaves(); ++s) {
        CLocStave& stave = localizer.StaveInUse(s);
        const int h = stave.m_Params.m_nStaffHeight;
        for (int k = 0; k < stave.GetStemCount(); ++k) {
            CLocStem& a = stave.m_Stems[k];
            // Stems run right to left; those within a staff height of a follow it.
            for (int j = k + 1; j < stave.GetStemCount() && a.m_nDots > 0; ++j) {
                CLocStem& b = stave.m_Stems[j];
                if (b.m_rcBounds.right < a.m_rcBounds.left - h)
                    break;
                if (b.m_nDots == 0 || a.m_bDown == b.m_bDown || IntersectRect(a.m_rcHeads, b.m_rcHeads).IsEmpty() ||
                    !ShareADottedHead(a, b))
                    continue;
                const int valueA = WrittenValue(a);
                const int valueB = WrittenValue(b);
                if (valueA != valueB)
                    DropDots(valueA > valueB ? a : b);
            }
        }
    }
}
