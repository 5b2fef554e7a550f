// COutsideNoteCollector::Add: the heads of one accepted candidate joined to
// a chord of their stave, or a new chord.
#include "recognition/localizers/outside_note_collector.h"

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/ledger_note_recognizer.h"
#include "recognition/symbols/loc_exceptions.h"

bool COutsideNoteCollector::Add(int stave, const CLedgerNoteRecognizer& recognizer)
{
    (void)stave;
    (void)recognizer;
    return false;
}

int COutsideNoteCollector::LedgerMeasure(int stave, int code, const LRect& head) const
{
    (void)stave;
    (void)code;
    (void)head;
    return 0;
}
