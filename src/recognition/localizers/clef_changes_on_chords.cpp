// DropClefChangesOnChords: a clef change that holds a chord's head is the
// chord.

#include "recognition/localizers/clef_changes_on_chords.h"

#include "recognition/localizers/localizer.h"

namespace
{

// The code bit of a clef found inside a staff (a clef change).
constexpr int kClefChangeBit = 0x80;

bool HoldsHead(const LRect& clef, const CLocStave& stave)
{
    for (int k = 0; k < stave.GetStemCount(); ++k) {
        const CLocStem& stem = stave.m_Stems[k];
        for (int i = 0; i < stem.m_nNotes; ++i) {
            const LRect& head = stem.GetNote(i).m_rcHead;
            const int x = (head.left + head.right) / 2;
            const int y = (head.top + head.bottom) / 2;
            if (x >= clef.left && x < clef.right && y >= clef.top && y < clef.bottom)
                return true;
        }
    }
    return false;
}

} // namespace

void DropClefChangesOnChords(CLocalizer& localizer)
{
    const int staves = localizer.CountStaves();
    CLocClefList& clefs = localizer.Clefs();
    for (int i = 0; i < clefs.GetCount();) {
        const CLocCodeItem& clef = clefs.Get(i);
        if ((clef.m_nCode & kClefChangeBit) != 0 && clef.m_nStave >= 0 && clef.m_nStave < staves &&
            HoldsHead(clef.m_rc, localizer.StaveInUse(clef.m_nStave)))
            clefs.RemoveAt(i);
        else
            ++i;
    }
}
