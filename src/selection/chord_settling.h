#pragma once
// Settling a chord after a drag: its records move to the place in the
// stream that its new x calls for, so that playback follows the x order.

class IScoreHost;

// For the chord (or grace chord) at `chord` in cursor 0's stave: lays its
// column out again, moves it with its stems, notes, beams, tuplets, ties and
// arpeggio in front of the first record after it in x (records and chords
// alike; '~' parts and the parts of chords are passed over), converts the
// staff's MIDI again when it moved, and puts the slurs' start and end
// records back in x order. `chord` becomes its new offset. 1, or 0 when the
// offset holds no chord or the column layout fails.
int SettleDraggedChord(IScoreHost& score, int& chord);
