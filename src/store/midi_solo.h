#pragma once
// Solo and mute of part voices. One (port, channel) pair of the score may be
// the solo pair; while it exists every voice on another pair is silent.
// Argument rules as in part_midi.h.

#include "store/score_tree.h"

// With on = 0 ends the solo. For a whole part (voice 255) ends the solo and
// mutes every other part of the cursor's score part and every voice of the
// other score parts (MuteOtherParts). For one voice makes its pair the solo
// pair and unmutes every voice on it (UnmuteSoloPair); refused (0) for a voice
// without a pair. Returns 1 otherwise.
int ReserveVoiceChannel(ScoreContext* context, int cursor, int part, int voice, int on);

// Mutes every voice of every part but `part` in score part `scorePart`, and
// every voice of the other score parts.
void MuteOtherParts(ScoreContext* context, int scorePart, int part);

// Unmutes every voice of every score part that is on the solo pair.
void UnmuteSoloPair(ScoreContext* context);

// 1 when the voice is on the solo pair.
int IsSoloVoice(ScoreContext* context, int cursor, int part, int voice);
// 1 when the voice is muted, or a solo pair exists that is not the voice's.
int IsVoiceMuted(ScoreContext* context, int cursor, int part, int voice);
