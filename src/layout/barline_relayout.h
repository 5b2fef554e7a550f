#pragma once
// Barlines placed again after edits: those of one row, or of every system
// of a score part or of the whole score (placing a barline sets it in every
// staff of its system).

class IScoreHost;

// Places every barline of cursor 0's row again. The number placed.
int RelayoutRowBarlines(IScoreHost& score);

// Above 64 the row of cursor 0 only; 16 every score part; any other level
// cursor 0's score part: the barlines of the first stave of every system.
// Cursor 0 is put back. The number placed.
int RelayoutBarlines(IScoreHost& score, int level);
