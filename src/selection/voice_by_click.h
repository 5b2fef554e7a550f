#pragma once
// Voice mode: a click gives the object under the pointer a voice, on the
// stave of cursor 0. A voice given by the user is kept apart from the one
// the program assigns (bit 0x40 of the stem's voice byte), so that Default
// Voices can take it back.

#include "platform/rect.h"

class IScoreHost;

// The stem whose box holds the page point takes voice - 1 (voice 1 to 4)
// with the user-voice bit. False when no stem is there or the voice lies
// outside 1..4 (nothing changes).
bool SetStemVoiceAt(IScoreHost& score, SPoint page, int voice);

// Gives the object under the page point the voice (0 to 3; 4 means none):
// an octave or crescendo line its group's voice, a dynamics, trill or slur
// the voice word of both its records; a tie the same, and then the stems at
// its two ends the voice too where theirs differs; a stem the voice (a stem
// given none keeps its own; a chord's first stem through
// ChangeStemVoiceAtPoint, trading voices within its chord). The stave's MIDI
// is converted again after a change. The change's result: 1 when made, 0
// when nothing under the point takes a voice.
int SetVoiceAtPoint(IScoreHost& score, SPoint page, int voice);
