/*
 * Guards the fixed arrays of a stem record and keeps its head order valid across copies. Stub
 * counts alone decide whether an end has a beam side, so ClearBeamEnd can leave the old heights:
 * GetBeamEnd tests the count before reading them.
 */
#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_exceptions.h"

#include <utility>

void CLocStem::RebaseOrder(const CLocStem& other)
{
    // A pointer to the other record's slot 3 becomes one to slot 3 here; copied unchanged, it
    // would still refer to the other record's heads.
    for (int k = 0; k < kStemNoteSlots; ++k)
        m_pOrder[k] = other.m_pOrder[k] != nullptr ? &m_Note[other.m_pOrder[k] - other.m_Note.data()]
                                                   : nullptr;
}

void CLocStem::Reset()
{
    static_cast<CLocStemFields&>(*this) = CLocStemFields{};
}

CLocNote& CLocStem::GetNote(int i)
{
    if (i < 0 || i >= kStemNoteSlots)
        throw CLocExc_BadNumNote(i);
    return m_Note[i];
}

const CLocNote& CLocStem::GetNote(int i) const
{
    return const_cast<CLocStem*>(this)->GetNote(i);
}

CLocBeam& CLocStem::GetBeam(int i)
{
    // A bad index counts as a missing beam, so handlers of CLocExc take it, unlike the index
    // errors of GetNote.
    if (i < 0 || i > 1 || m_Beam[i].m_bValid == 0)
        throw CLocExc_NotRecognizedBeam();
    return m_Beam[i];
}

int CLocStem::GetBeamEnd(int end, int side, int& x, int& yA, int& yB) const
{
    const CLocStemEnd& stemEnd = m_End[end];
    const bool left = side == kStemLeftSide;
    if ((left ? stemEnd.m_nLeft : stemEnd.m_nRight) <= 0)
        return 0;
    x = left ? m_rcStem.left : m_rcStem.right;
    yA = stemEnd.m_y;
    yB = left ? stemEnd.m_yLeft : stemEnd.m_yRight;
    if (yA > yB)
        std::swap(yA, yB);
    return 1;
}

void CLocStem::ClearBeamEnd(int end)
{
    m_End[end].m_nLeft = 0;
    m_End[end].m_nRight = 0;
}

void CLocStem::AddNoteTry(const LRect& rect, int pos, int side)
{
    if (m_nTries >= kStemNoteTries)
        throw CLocExc_NoEmptyNoteTry();
    CLocNoteTry& trial = m_Try[m_nTries++];
    trial.m_rc = rect;
    trial.m_nPos = pos;
    trial.m_nSide = side;
}

int CLocStem::YOfPosition(int pos, int yTop, int yBottom)
{
    // A step is an eighth of the staff height: with lines at 100 and 180, position 130 gives 180 -
    // 20 = 160, and 136 gives the top line.
    return static_cast<int>(yBottom - (yBottom - yTop) * 0.125 * (pos - 128) + 0.5);
}
