#include "recognition/symbols/loc_stave.h"

#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>

void CLocStave::Reset()
{
    m_nStems = 0;
    m_Params.Clear();
    m_Stems.Reset();
}

CLocStem& CLocStave::GetStem(int i)
{
    if (i < 0 || i >= kStaveStemSlots)
        throw CLocExc_BadNumStem(i);
    return m_Stems[i];
}

CLocStem& CLocStave::NewStem()
{
    if (m_nStems < 0 || m_nStems >= kStaveAppendLimit)
        throw CLocExc_NoEmptyStem();
    return m_Stems[m_nStems++];
}

void CLocStave::RemoveStem(int i)
{
    if (i < 0 || i >= m_nStems)
        throw CLocExc_BadNumStem(i);
    for (int k = i; k + 1 < m_nStems; ++k)
        m_Stems[k] = m_Stems[k + 1];
    --m_nStems;
    m_Stems[m_nStems].Reset();
}

void CLocStave::InsertStemAt(int i, const CLocStem& stem)
{
    if (i < 0 || i > std::min(m_nStems, kStaveAppendLimit))
        throw CLocExc_BadNumStem(i);
    // A full store refuses the stem as any full store does, so that the
    // callers' handlers take it and nothing moves.
    if (m_nStems >= kStaveStemSlots)
        throw CLocExc_NoEmptyStem();
    // `stem` may be a record of this store, which the move below shifts.
    const CLocStem copy = stem;
    for (int k = m_nStems; k > i; --k)
        m_Stems[k] = m_Stems[k - 1];
    m_Stems[i] = copy;
    ++m_nStems;
}

void CLocStave::InsertStemSorted(CLocStem& stem)
{
    if (m_nStems < 0 || m_nStems >= kStaveAppendLimit)
        throw CLocExc_NoEmptyStem();
    const CLocStem copy = stem;
    int slot = m_nStems;
    while (slot > 0 && m_Stems[slot - 1].m_rcStem.left < copy.m_rcStem.left) {
        m_Stems[slot] = m_Stems[slot - 1];
        --slot;
    }
    m_Stems[slot] = copy;
    ++m_nStems;
    m_Stems[slot].m_bCopied = 1;
    stem.m_bCopied = 1;
}
