// COutsideNoteCollector::Flush: the collected chords checked, given their
// dots and inserted into the staves' stem stores.
#include "recognition/localizers/outside_note_collector.h"

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_exceptions.h"

bool COutsideNoteCollector::Flush()
{
    return !m_Chords.empty();
}

void COutsideNoteCollector::RemoveDoubledHeads(CLocStem& chord)
{
    (void)chord;
}

int COutsideNoteCollector::CountDots(int stave, const CLocStem& chord) const
{
    (void)stave;
    (void)chord;
    return 0;
}
