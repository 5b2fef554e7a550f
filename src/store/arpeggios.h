#pragma once
// The passes over arpeggios and the lookups by chord that are not tied to
// one arpeggio cursor (CArpeggioCursor in tagged_cursors.h has the rest).

class IScoreHost;

// The arpeggio glyph's width and height, used as lengths in stave units.
inline constexpr int kArpeggioWidth = 16;
inline constexpr int kArpeggioHeight = 69;

// Relinks the arpeggios of the system selected in the cursor: halves in
// adjacent staves with one id are paired again under a new id; others become
// single-stave arpeggios, and those over one single note are deleted. The
// cursor is put back; ScoreCursor 3 is used for the partners, so the cursor
// must be another one.
void RelinkStaveArpeggios(IScoreHost* score, int cursor);
// The same over every system of every page of every score part.
void RelinkAllArpeggios(IScoreHost* score, int cursor);

// SplitArpeggio for the arpeggio at the cursor's current object; 0 for a
// single-stave one, else 1 when split.
int SplitArpeggioAtCurrent(IScoreHost* score, int cursor);

// 1 when the "vrte" at the offset has an arpeggio whose first and last
// staves differ, else 0. The cursor's selection is put back.
int IsChordInCrossStaveArpeggio(IScoreHost* score, int cursor, int offset);
