#pragma once
// The parts of a recognised score part and the page formats of its pages.

struct RecognitionJob;
struct ScoreContext;

// Assigns the staves of every system of the score part selected at `cursor`
// to parts and names the parts: as many parts as the fullest system has
// staves, counted from each system's top stave with `partLinking`, else
// from its bottom one. A stave outside any barline group becomes a barline
// group of its own and its voice bytes are cleared. The master staff table
// takes one fresh entry per part, with the part as its part and stave slot
// and the group word of the part's first stave in page order.
// One part shows instrument template 9, two templates 0 and 1, three 21, 0
// and 1, more are named "Part %i" / "Prt%i" (or "Part #%d" / "P %d" when
// the score part's second leading byte is the letter o). `mode` goes into
// the low nibble of its first byte. The cursor is left at the score part.
// Returns the number of parts, 0 without a score part.
int NameRecognisedParts(ScoreContext* context, int cursor, int mode, int partLinking);

// Brings the format of the page selected at cursor 0 to inches and to at
// least the job's paper size: the growth is shared between the two margins
// of each side and every system and stave of the page moves by the half
// that goes to the top and left. The score part's format takes the page's
// size in inches at 300 dots per inch; the page format, and the score
// part's for its first page, the job's staff size.
void NormalisePageFormat(ScoreContext* context, const RecognitionJob& job);
