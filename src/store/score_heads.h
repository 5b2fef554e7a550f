#pragma once
// What a whole-score edit may change besides the staves: the score's title
// and subtitle and, per score part, its header top (where the title block
// stands on the first page), which header lines show, its name and the
// flag bits that say the header was placed. The title drag and the Score
// Header command change these in place as whole-score edits, so the undo
// journal keeps them (ScoreHeads, score_tree.h) beside each whole-score
// stave snapshot.

#include "store/score_tree.h"

// Copies the heads of every score part of the version.
void TakeScoreHeads(const ScoreContext& context, ScoreHeads& heads);
// Writes the heads back into the version's score parts, as many as both
// hold; the flag bits outside kScorePartHeaderFlags are kept.
void PutScoreHeads(ScoreContext& context, const ScoreHeads& heads);
