#pragma once
// What the recognition of a page asks of the sign recognition that follows
// its barlines: the barlines of every staff handed over one by one, then the
// recognition of the page's clefs, signatures, notes, rests and marks. The
// program's is CSignRecognizer (sign_recognizer.h); the recognition driver
// is given it, or a stand-in a test gives, for its whole run.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/staff_table.h"
#include "store/srect.h"

class CRecognitionPage;
struct ScoreContext;

class ISignRecognizer
{
public:
    virtual ~ISignRecognizer() = default;
    // A barline of staff `staff`: `spaceRow` 0 for a row of the staff's
    // barline block, 1 for a row of the spaces between staves that belongs to
    // it.
    virtual void AddBarline(int staff, const SRect& rect, int spaceRow) = 0;
    // Recognises the signs of `page` into the score; 1 on success.
    virtual int RecognizeSigns(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                               PageBarlines& barlines, RecognitionJob& job) = 0;
};
