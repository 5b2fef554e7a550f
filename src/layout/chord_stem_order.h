#pragma once
// The order of a chord's stems in the stream: from the top of the column to
// its bottom, so that walks over a chord meet its voices as they stand.

class IScoreHost;

// Orders the stems of the chord at `chordOffset` of cursor 0's stave by the
// middle of their boxes, highest first; each stem moves with its notes and
// the tie, beam and tuplet records that follow them. Equal middles keep
// their order. Cursor 0 is left on the chord. The number of stems, -1 when
// no chord is there.
int SortChordStems(IScoreHost& score, int chordOffset);
