#pragma once
// Passes over the whole score's notes and the small stem queries around
// them: the velocity commands (Reset Velocity, Normalize Velocity), the
// duration of a stem as a fraction, and the mark of the stem under a point.

#include "platform/rect.h"

class CScore;

// Every note head whose two velocity bytes are not both 85 gets both set
// to 85; each changed staff's MIDI is converted again. 1 when a note
// changed, else 0. Selections are cleared down to the score.
int ResetVelocities(CScore& score);

// With m the mean of the smallest and largest second velocity byte, every
// note's second byte v becomes v + trunc(fraction x (m - v) + 0.5), kept
// within 0..127. A fraction outside the open range 0..1, or all bytes
// equal, change nothing. 1 when a note changed, else 0.
int NormalizeVelocities(CScore& score, double fraction);

// A stem's duration as a fraction of a whole note.
struct StemDuration {
    int m_nNum = 0;
    int m_nDen = 1;
};

// The duration of the stem at `stem` of the cursor `row`'s stave in a
// measure of `measureNum`/`measureDen`: a multi-measure rest that many
// measures, a whole rest the measure, a double whole 2/1, any other value
// code c 1/2^(c-2) (a code outside 1..10 counts as a quarter); dots add
// halves; the tuplets that follow the stem (beams between passed over)
// scale it by their second number over their first (a 0 is passed over).
StemDuration GetStemDuration(CScore& score, int row, int stem, int measureNum, int measureDen);

// Marks or unmarks the stem under the page point of cursor 0's stave, its
// chord with it, keeping the staff's selected bit and the holds-selection
// bits of its system and page in step. The stem's offset, -1 when none is
// under the point; `nowMarked` tells whether it is marked now.
int ToggleStemMark(CScore& score, SPoint point, bool& nowMarked);

// A click on a stem with the marking key: toggles the stem's mark as
// ToggleStemMark does; `out` (when given) receives the stem's page
// rectangle. In a staff wholly selected before the click (its page and
// system hold marks and its stave is marked) the answer is 2 when the mark
// was set and 0 when it was cleared; in any other staff it is 1 and the
// staff is remembered as the last clicked one. -1 without a stem under the
// page point (nothing changes).
int ClickStemMark(CScore& score, SPoint point, LRect* out);

// The page rectangle of the record at `position` of cursor 0's stave: its
// box moved by the stave's origin. 0 and `out` untouched for a record
// without a box or no record there, else 1.
int GetRecordPageRect(CScore& score, int position, LRect& out);
