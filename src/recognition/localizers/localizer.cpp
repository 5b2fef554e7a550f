/*
 * Holds the per-stave stem stores, candidate lists and mask of one page, and keeps them consistent
 * while the passes change them. Stave slots are created on first request and walked up to the
 * first empty one. Stem removals and insertions update the cross-link table together with the
 * stave, because links refer to stems by number. The searches take a rectangle and overwrite it
 * with the box they hit, and Free brings the stores back to empty for the next page.
 */
#include "recognition/localizers/localizer.h"

#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>
#include <cassert>
#include <new>

CLocStave& CLocalizer::GetStave(int i)
{
    if (i < 0 || i >= kLocMaxStaves)
        throw CLocExc_BadNumStave(i);
    // Only an empty slot is filled, so asking again for the same index returns the same stave with
    // its stems intact.
    if (m_pStave[i] == nullptr) {
        // Counted before it is allocated: m_nStaves counts attempts, and the
        // passes stop at the first empty slot.
        ++m_nStaves;
        m_pStave[i].reset(new (std::nothrow) CLocStave);
        if (m_pStave[i] == nullptr)
            throw CLocExc_NoMemory();
        m_pStave[i]->Reset();
    }
    return *m_pStave[i];
}

CLocStave& CLocalizer::StaveInUse(int i)
{
    // The assert is the only check here and vanishes under NDEBUG, so callers must stay below
    // CountStaves() or have tested AllocatedStave(i) first.
    assert(AllocatedStave(i) != nullptr);
    return *m_pStave[static_cast<std::size_t>(i)];
}

const CLocStave& CLocalizer::StaveInUse(int i) const
{
    assert(AllocatedStave(i) != nullptr);
    return *m_pStave[static_cast<std::size_t>(i)];
}

CLocStave* CLocalizer::AllocatedStave(int i)
{
    return i >= 0 && i < kLocMaxStaves ? m_pStave[static_cast<std::size_t>(i)].get() : nullptr;
}

const CLocStave* CLocalizer::AllocatedStave(int i) const
{
    return i >= 0 && i < kLocMaxStaves ? m_pStave[static_cast<std::size_t>(i)].get() : nullptr;
}

CLocStaveLinks& CLocalizer::GetStaveLinkFlags(int i)
{
    if (i < 0 || i >= kLocMaxStaves)
        throw CLocExc_BadNumStave(i);
    return m_StaveLinks[i];
}

CLocStem& CLocalizer::GetStem(int stave, int stem)
{
    if (stave < 0 || stave >= kLocMaxStaves || m_pStave[stave] == nullptr)
        throw CLocExc_BadNumStave(stave);
    return m_pStave[stave]->GetStem(stem);
}

int CLocalizer::CountStaves() const
{
    int count = 0;
    // The bound is tested before the slot is read. With slots 0, 1 and 3 filled the result is 2,
    // so stave 3 stays out of the passes until slot 2 is filled.
    while (count < kLocMaxStaves && m_pStave[count] != nullptr)
        ++count;
    return count;
}

void CLocalizer::RemoveStemFromStave(int stave, int stem)
{
    if (stave < 0 || stave >= kLocMaxStaves || m_pStave[stave] == nullptr)
        throw CLocExc_BadNumStave(stave);
    // The links go first, while the number still means this stem; once the record is gone, the
    // same index belongs to the stem that followed it.
    m_CrossLinks.RemoveCrossLink(stave, stem);
    m_pStave[stave]->RemoveStem(stem);
    assert(m_CrossLinks.NamesStemsBelow(stave, m_pStave[stave]->GetStemCount()));
}

int CLocalizer::InsertStemAfter(int stave, int stem, const CLocStem& record)
{
    if (stave < 0 || stave >= kLocMaxStaves || m_pStave[stave] == nullptr)
        throw CLocExc_BadNumStave(stave);
    try {
        // Inserting comes first, so a throw here leaves the link table untouched. After splitting
        // stem 4, the second chord is stem 5 and the former stem 5 is 6, which is why the links
        // move by 1.
        m_pStave[stave]->InsertStemAt(stem + 1, record);
        m_CrossLinks.ShiftStemNumbers(stave, stem, 1);
        return 1;
    } catch (const CLocExc&) {
        return 0;
    }
}

namespace
{

// Leaves `rect` unchanged when there is no item, so a caller can try the next list with the same
// search rectangle.
bool TakeRect(const CLocItem* item, LRect& rect)
{
    if (item == nullptr)
        return false;
    rect = item->m_rc;
    return true;
}

} // namespace

bool CLocalizer::FindKnownRegion(LRect& rect) const
{
    return TakeRect(m_RegionsB.FindTouching(rect, kRegionRaiseDivisor), rect);
}

bool CLocalizer::FindClefAt(LRect& rect) const
{
    return TakeRect(m_Clefs.FindTouching(rect), rect);
}

bool CLocalizer::FindTimeSignatureAt(LRect& rect) const
{
    return TakeRect(m_TimeSignatures.FindTouching(rect), rect);
}

bool CLocalizer::FindRestOfKind5(LRect& rect) const
{
    return TakeRect(m_Rests.FindOfKind5(rect), rect);
}

bool CLocalizer::FindSignOrDynamics(LRect& rect) const
{
    // Returns at the first hit, since `rect` then holds the found box and is no longer the search
    // rectangle; the order of the lists decides between overlapping signs.
    for (const CLocList* list : {static_cast<const CLocList*>(&m_PedalWide), static_cast<const CLocList*>(&m_PedalCompact)})
        if (TakeRect(list->FindTouching(rect), rect))
            return true;
    for (int i = 0; i < kDynamicsLists; ++i)
        if (i != kDynamicsListNotSearched && TakeRect(m_Dynamics.List(i).FindTouching(rect), rect))
            return true;
    return false;
}

bool CLocalizer::FindCrossLinkBox(LRect& rect) const
{
    const int i = m_CrossLinks.FindTouchingLink(rect);
    if (i < 0)
        return false;
    SPoint start{};
    SPoint end{};
    m_CrossLinks.GetStart(i, start);
    m_CrossLinks.GetEnd(i, end);
    // The ends come in no assumed order, so the box is sorted: start (120, 80) and end (60, 95)
    // give left 60, top 80, right 120, bottom 95.
    rect = {std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x), std::max(start.y, end.y)};
    return true;
}

void CLocalizer::AddArpeggioCandidate(int stave, const LRect& rect)
{
    m_Arpeggios.AddCandidate(rect.left, rect.top, rect.right, rect.bottom, stave);
}

void CLocalizer::MarkListsOnMask()
{
    // Pedal signs, dynamics and line symbols are not marked here, and stems are marked separately
    // by the masking pass.
    for (const CLocList* list :
         {static_cast<const CLocList*>(&m_RegionsA), static_cast<const CLocList*>(&m_RegionsB),
          static_cast<const CLocList*>(&m_RegionsC), static_cast<const CLocList*>(&m_CrossLinks),
          static_cast<const CLocList*>(&m_Clefs), static_cast<const CLocList*>(&m_KeySignatures),
          static_cast<const CLocList*>(&m_TimeSignatures),
          static_cast<const CLocList*>(&m_Barlines), static_cast<const CLocList*>(&m_Rests)})
        list->MarkOnMask(m_Mask);
}

void CLocalizer::SwapPageImage()
{
    // Each call trades the two images, so a second call restores the first state; calls must be
    // paired around work on the unmasked page.
    if (m_pSavedPage != nullptr)
        m_pSavedPage = m_Mask.SwapPage(std::move(m_pSavedPage));
}

void CLocalizer::Free()
{
    for (CLocList* list : {static_cast<CLocList*>(&m_RegionsA), static_cast<CLocList*>(&m_RegionsB),
                           static_cast<CLocList*>(&m_RegionsC), static_cast<CLocList*>(&m_CrossLinks),
                           static_cast<CLocList*>(&m_Clefs),
                           static_cast<CLocList*>(&m_KeySignatures), static_cast<CLocList*>(&m_TimeSignatures),
                           static_cast<CLocList*>(&m_Rests), static_cast<CLocList*>(&m_Barlines),
                           static_cast<CLocList*>(&m_PedalWide), static_cast<CLocList*>(&m_PedalCompact)})
        list->RemoveAll();
    m_Dynamics.RemoveAll();
    m_StemCollector.Reset();
    m_Arpeggios.Reset();
    m_LineSymbols.Clear();
    // Stems go after the links that name them. The settings and the lent transfer buffers are not
    // touched by Free.
    ResetStaves();
    m_pSavedPage.reset();
    m_Mask.ReleaseKeptRuns();
}

void CLocalizer::ResetStaves()
{
    for (auto& stave : m_pStave)
        stave.reset();
    m_StaveLinks.fill(CLocStaveLinks{});
    m_nStaves = 0;
}
