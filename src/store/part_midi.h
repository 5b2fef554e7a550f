#pragma once
// The MIDI assignment of the part voices of a score part.

#include "store/score_tree.h"

// The assignment of a voice that has none yet: no port or channel, volume 100,
// program and transposition from the voice's template, pan 0.
VoiceMidi DefaultVoiceMidi();

// Every voice of the cursor's score part gets the defaults; when the score
// part's flag bit 3 is set and its master system has exactly two staves, the
// pans of the parts alternate +30, -30, +30 ... Returns 1, or 0 when the
// cursor has no score part selected.
int ResetPartMidi(ScoreContext* context, int cursor);

// Clears the channel proposal, the usage table and the solo pair, and leaves
// every voice of every score part unassigned.
void ResetMidiBookkeeping(ScoreContext* context);
