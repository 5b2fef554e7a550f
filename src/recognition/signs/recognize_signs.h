#pragma once
// The sign and chord recognition of one page, after its staves, systems and
// barlines: the clefs, key and time signatures at every staff start and
// barline, the stems of every stave collected and made chords by the
// localizer, and everything written into the page's score.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/staff_table.h"

class CLocalizer;
class CRecognitionPage;
struct ScoreContext;

// Recognises the signs of `page` into the page cursor 0 of `context` stands
// on, through `localizer` (which holds the page's barlines and is emptied
// before the return, whatever happens). The barline table is rewritten in
// place (signature ends, widened barlines, a last barline for a staff with
// at most one). 1 when the page went through; 0 when a buffer is not to be
// had (after a message), when the progress check cancels, or when the
// localizer gives the page up.
int RecognizeSigns(CRecognitionPage& page, CLocalizer& localizer, ScoreContext* context,
                   PageStaffTable& table, PageBarlines& barlines, RecognitionJob& job);
