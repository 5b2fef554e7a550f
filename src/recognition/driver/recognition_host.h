#pragma once
// What the recognition driver asks of the document that owns the page list,
// and of the score operations that follow a recognised score part: each a
// narrow seam whose default is the least that works.

#include "recognition/pages/page/recognition_job.h"

struct ScoreContext;

// Results of ApplyPageLayout.
inline constexpr int kPageListEnd = 0;    // end of the list, or failure
inline constexpr int kPageListMarker = 1; // an entry without an image: its text in the job's path
inline constexpr int kPageListImage = 2;  // the entry's page image is in the job

// Indices of ApplyPageLayout with mode 0.
inline constexpr int kFirstPage = 0;
inline constexpr int kNextPage = 0x7fff;
// Mode 1: the current entry rotated by its skew ratio (the index) and
// reloaded.
inline constexpr int kRotatedPage = 1;

class IRecognitionHost
{
public:
    virtual ~IRecognitionHost() = default;
    // The document's page walker: index 0 with mode 0 clears the job and
    // takes the first entry, index 0x7fff with mode 0 the next; mode 1
    // reloads the current entry turned by the skew ratio `index`.
    virtual int ApplyPageLayout(RecognitionJob& job, int index, int mode) = 0;
    // The recognition option Part Linking: nonzero counts the parts of a
    // system from its top stave, zero from its bottom one.
    virtual int PartLinking() const { return 0; }
    // The symbol recognition's value of a recognised page, for the document.
    virtual void SetStaveValue(int /*value*/) {}
    // Fills the empty measures of cursor 0's score part with rests: waits
    // for note entry's insertion; nothing until then.
    virtual void InsertEmptyRests(ScoreContext* /*context*/) {}
    // Recomputes the staff layout of a score part over all its pages and
    // systems after a page was recognised; by default the score store's own
    // operation (editops' RecalcPartStaves), which the paste of whole rests
    // runs too. The staves stay where the page's analysis put them: they
    // follow the scan.
    virtual void RecalcPartStaves(ScoreContext* context, int scorePart);
};

// A document without a page list: the list ends at once.
class CNoPageList : public IRecognitionHost
{
public:
    int ApplyPageLayout(RecognitionJob& job, int index, int mode) override;
};
