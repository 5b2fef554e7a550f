#pragma once
// The functions through which the page drivers hand candidates to the
// localizer of the page being recognised, passed first as every stage is
// passed its page, and free it after the page. A 16-bit rectangle (left,
// top, right, bottom) passed by pointer is stored widened.

#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/page/recognition_job.h"
#include "store/srect.h"

class CLocalizer;
class CRecognitionPage;
struct ScoreContext;
struct StaffRecord;

void LocAddClef(CLocalizer& localizer, int stave, const SRect* rect, int code);
// `flats` is bit 9 of the page driver's key code, `count` its low byte.
void LocAddKeySignature(CLocalizer& localizer, int stave, int flats, int count, const SRect* rects);
// Starts (start nonzero) or continues a time signature; see
// CLocTimeSignatureList::Add.
void LocAddTimeSignature(CLocalizer& localizer, int start, int stave, const SRect* rect, int value1,
                         int value2);
// The flag is not kept.
void LocAddBarline(CLocalizer& localizer, int stave, const SRect* rect, int flag);
void LocAddRegionA(CLocalizer& localizer, int stave, const SRect* rect);
// The page driver passes -1 as value.
void LocAddRegionB(CLocalizer& localizer, int value, const SRect* rect);
// GetStave(stave), then its parameters set from the staff and page with the
// recognition option Heavy beams.
void LocSetStaveParams(CLocalizer& localizer, int stave, const StaffRecord* staff,
                       const PageDescriptor* page, int size1, int size2);
// Frees everything of the page.
void LocFree(CLocalizer& localizer);

// The stroke candidates of one stretch of stave `stave` (the bands above,
// around and below it), collected into the localizer's collector; another
// stave than the last starts an empty collection. `rows` names the staff
// and its neighbours; lists 4 and 5 of `lists` are the projections.
int LocMergeRects(CLocalizer& localizer, const CRecognitionPage& page, const StaffRowSet& rows,
                  const SignWorkBuffers& lists, const SRect& above, const SRect& staff, const SRect& below,
                  int stave);
// The collected candidates of `stave`, contained ones removed, made its
// stems (beams traced), with the page driver's work lists lent to it as
// its transfer buffers (they must outlive the page's passes); a stave
// whose parameters were never set, or that fills, keeps what was loaded.
// Returns 1.
int LocLoadStemCandidates(CLocalizer& localizer, const CRecognitionPage& page, int stave,
                          const SignWorkBuffers& lists);
// Copies each stem reaching into a neighbouring stave there (a full stave
// takes no copy), traces the beams of every stem again and links the beams
// across stems and staves (LocLinkBeams).
void LocPrepareStaves(CLocalizer& localizer, const CRecognitionPage& page);
// Clears the link flags at the ends of each system of the page cursor
// `cursor` stands on: the first stave has none before it, the last none
// after it.
void LocMarkSystemBoundaries(CLocalizer& localizer, ScoreContext* context, int cursor);
// The mean filled-head width over the staves in use; 0 without one, a sum
// not positive as it is.
int LocMeanHeadWidth(const CLocalizer& localizer);
// Blanks on the job's page (`page` its runs, rebuilt) every stem with its
// chord and the regions, clefs, signatures, barlines and rests, keeping a
// copy of the page as it was; the staff lines stay. The chords then look
// for accidentals found late and blank them too. Returns the last rebuild
// of the runs, or the accidentals found when that is not positive (then
// nothing more is blanked).
int LocMaskRecognised(CLocalizer& localizer, CRecognitionPage& page, RecognitionJob& job,
                      const PageStaffTable& table);
// Settles which stem owns each mark: the rest, key and clef lists sorted,
// clef changes over a chord's heads dropped, marks on a known region or a rest dropped, marks shared by neighbouring
// stems or by a stem and one of the stave below left to the nearer.
void LocReconcileMarks(CLocalizer& localizer);
// The line symbols of the page (ties, slurs, hairpins, voltas, tuplet
// brackets) found on the unmasked copy, swapped into the job and its runs
// rebuilt for the search; afterwards the mask is swapped back (the runs
// still describe the unmasked page, which the writer of curves reads).
void LocFindLineSymbols(CLocalizer& localizer, CRecognitionPage& page, const PageStaffTable& table);
// Writes the page into the score: the beamed chords, clefs, key and time
// signatures, every stem not yet stored as a chord, the chords laid out again, the rests.
// Returns 1.
int LocWriteToScore(CLocalizer& localizer, ScoreContext* context, int cursor);
