// The two scans of a page: before the staves' own sign scans, the gaps for
// dynamics marks; after the stems are masked, the sign pass over every band
// for rests, whole notes off the staff and arpeggio strokes.

#include "recognition/localizers/candidate_scanner.h"

#include "recognition/localizers/outside_note_collector.h"

void ClassifySignCandidates(const CRecognitionPage& page, const PageStaffTable& table, CLocalizer& localizer)
{
    CCandidateScanner scanner(page, table, localizer, nullptr);
    scanner.m_dwFlags = kSignCandidateFlags;
    scanner.Run();
}

void LocScanSigns(CLocalizer& localizer, CRecognitionPage& page, const PageStaffTable& table)
{
    COutsideNoteCollector notes(localizer, page);
    CCandidateScanner scanner(page, table, localizer, &notes);
    scanner.m_dwFlags &= ~(kScanSignPrototypes | kScanDynamics);
    scanner.Run();
    notes.Flush();
}
