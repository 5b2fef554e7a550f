#pragma once
// The voice of every slur of a score: the voice whose stems lie nearest the
// line from the slur's start to its end, run once a recognition's pages are
// all written.

#include "store/score_tree.h"

// The mean distance at which a voice lies from a slur's chord line, or no
// voice: the choice among voices 0 to 3 (a voice replaces the choice only
// with a strictly smaller mean; counts of 0 are no candidates).
inline constexpr int kSlurVoices = 4;
int ChooseSlurVoice(const double (&sums)[kSlurVoices], const int (&counts)[kSlurVoices]);

// Walks every score part, page, system and stave with `cursor` (restored
// after) and stores in each "slur" and its "slu-" the voice of the stems
// between them, or -1 without one. A null context changes nothing.
void AssignSlurVoices(ScoreContext* context, int cursor);
