#pragma once
// Page layout of a score object: what the reflow of a score onto pages
// takes beside the score (the image-page record of the commands that insert
// or remove systems), the question asked when a system does not fit on a
// page, and the page format a new score starts from. The layout itself is
// a member of CScore (page_layout.cpp).

#include "store/page_format.h"

class CScoreCore;

// What a command that inserts or removes systems of a scanned score passes
// to the reflow, so that the page of the changed system keeps room for its
// image. The counters are the reflow's own; every field is -1 when not set.
struct ImagePageRecord {
    int m_nScorePart = -1;
    int m_nSystem = -1;
    int m_nTargetScorePart = -1;
    int m_nTargetSystem = -1;
    int m_nTopMargin = -1;
    int m_nEnabled = -1;

    bool IsEnabled() const { return m_nEnabled > 0; }
};

// Before the system selected in `cursor` is removed from a page with a
// scanned image, gives its height (gap included) to the space above it, the
// gap below the previous system or the page's top margin, so the systems
// below keep their places. It works on any score object, so that a command
// calls it on its working copy. 0 done, 1 nothing to do (the last system of
// the score part, or no page images), 2 a cursor outside 0..3, -1 no staff
// table.
int PrepareRemoveSystem(CScoreCore& score, int cursor);

// Asks whether page `page` (counted from 1) may be made taller for a
// system higher than the page: message 119 with a warning icon, OK and
// Cancel. 1 for OK, else 0.
int ConfirmPageEnlarge(int page);

// Fills a page format for a new score: defined, the program's default
// paper and unit values (the "VOVDocument" block), and margins of 100.
// The format record belongs to the store, which knows nothing of the
// program's defaults, so this is a function of the layout rather than of
// the record.
void SetPageFormatDefaults(PageFormat& format);
