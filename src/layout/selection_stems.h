#pragma once
// The stem operations over the selection of cursor 0's score part (a stave
// counts when it, or its system, is selected; in a selected system every
// stem and chord counts, elsewhere only a marked one): swapping the stems of
// two-stem chords, the voices of the selected stems, and the count of a
// row's marked stems.

class IScoreHost;

// Every selected chord ("vrte") of exactly two stems has its stems change
// places: the right one moves to the left one's left edge, the left one to
// the right one's old left edge, or, when the two overlap in height, just
// after the right one's new place; each keeps its width and its notes follow
// it. The MIDI of each stave with a change is refreshed. The number of chords
// changed, -1 when the store failed (cursor 0 put back either way).
int SwapStemsInSelection(IScoreHost& score);

// Clears the user's voice mark (bit 6 of byte 19) of every selected stem and
// refreshes the MIDI of each measure that held one: the number of measures
// refreshed, -1 when the store failed.
int ResetVoicesInSelection(IScoreHost& score);

// Gives every selected stem the voice number `voice` (0 the first voice ..
// 3) as the user's voice, bit 7 of its voice byte kept: the number of stems
// whose voice byte changed, -1 when the store failed.
int SetVoiceInSelection(IScoreHost& score, int voice);

// The number of marked stems in the stave of the cursor.
int CountMarkedStems(IScoreHost& score, int cursor);
