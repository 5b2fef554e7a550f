#pragma once
// The builder of the System Manager's Apply to New: the new score takes the
// parts the source document's new-score request shows, then what the
// request's options take over from the dialog's tables.

class CEMFDoc;
struct NewScoreRequest;
struct ScoreContext;

#include "vovdoc/commands/score_from_parts.h"

// Fills `doc`'s fresh score from `source`'s score part in cursor 0 and its
// request: 1 success, 0 no part chosen, -1 failure (no request, or the
// build failed).
int BuildFromNewScoreRequest(CEMFDoc& source, CEMFDoc& doc);

// What the request's options take over into the new score part (cursor 0's
// of `target`), through the map from new parts to the source's: staff
// types, instrument templates, MIDI rows, and in every system's staff table
// staff types and gaps, voice templates and part names.
void ApplyNewScoreTables(ScoreContext* target, const NewScoreRequest& request,
                         const OldPartMap& oldParts);
