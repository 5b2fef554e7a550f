// The two scans of a page: before the staves' own sign scans, the gaps for
// dynamics marks; after the stems are masked, the sign pass over every band
// for rests, whole notes off the staff and arpeggio strokes.

#include "recognition/localizers/candidate_scanner.h"

#include "recognition/localizers/scanner_partners.h"

void ClassifySignCandidates(const CRecognitionPage& page, const PageStaffTable& table, CLocalizer& localizer)
{
    CCandidateScanner scanner(page, table, localizer, nullptr);
    scanner.m_dwFlags = kSignCandidateFlags;
    scanner.Run();
}

void LocScanSigns(CLocalizer& localizer, const CRecognitionPage& page, const PageStaffTable& table)
{
    CScannerNoteSink notes(localizer);
    CCandidateScanner scanner(page, table, localizer, &notes);
    scanner.m_dwFlags &= ~(kScanSignPrototypes | kScanDynamics);
    scanner.Run();
    notes.Flush();
}
