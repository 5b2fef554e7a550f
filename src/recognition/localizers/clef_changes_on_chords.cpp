// DropClefChangesOnChords: a clef change that holds a chord's head is the
// chord.

#include "recognition/localizers/clef_changes_on_chords.h"

#include "recognition/localizers/localizer.h"

namespace
{

// The code bit of a clef found inside a staff (a clef change).
constexpr int kClefChangeBit = 0x80;
// A stem that ends within this share of the staff height (a quarter of a
// space) of the clef's top and bottom is the clef's own stroke.
constexpr int kOwnStrokeReachDivisor = 16;

// Whether the stem lies within the clef's box: the stroke of a clef change
// (a treble clef's, a C clef's) read as a stem with a head in its loop,
// which belongs to the clef. An arpeggiated chord's or a cluster's stem
// reaches well past the box.
bool ClefsOwnStroke(const LRect& clef, const CLocStem& stem, int staffHeight)
{
    const LRect& s = stem.m_rcStem;
    const int reach = staffHeight / kOwnStrokeReachDivisor;
    return s.left < s.right && s.left >= clef.left && s.right <= clef.right &&
           s.top >= clef.top - reach && s.bottom <= clef.bottom + reach;
}

bool HoldsHead(const LRect& clef, const CLocStave& stave)
{
    for (int k = 0; k < stave.GetStemCount(); ++k) {
        const CLocStem& stem = stave.m_Stems[k];
        if (ClefsOwnStroke(clef, stem, stave.m_Params.m_nStaffHeight))
            continue;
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
