#pragma once
// A score part built from chosen parts of another score's score part: the
// parts not kept and the voices filtered out are left behind, page by page
// and system by system; the System Manager's Apply to New uses it.

#include "editops/record_deletion.h"
#include "store/score_tree.h"

#include <array>

// For each part of the new score part, the source part it came from; -1
// where the new score part has no part.
using OldPartMap = std::array<int, kMaxParts>;
using PartVoiceFilters = std::array<VoiceFilter, kMaxParts>;

// Appends to `target` a copy of the source score part selected in cursor 0
// of `source` that holds only the parts whose `keep` flag is set (the first
// `count` flags, one per part of its master table), without the voices
// `filters` names per source part. With `first` the source's settings,
// tables, page format and title are taken over first. The staves of the
// first system that got no content open with their part's first clef and
// key; then key and time signatures are unified and empty measures get
// whole rests. 1 on success; 0 when `count` is 0 or no part is kept
// (nothing appended); -1 when the source has no score part selected, or a
// score part, page, system or stave could not be made (what was built
// stays). MIDI refresh is off meanwhile.
int BuildScorePartFromParts(ScoreHeader* header, ScoreContext* target, ScoreContext* source,
                            const int* keep, int count, const PartVoiceFilters& filters,
                            OldPartMap& oldParts, bool first);

// In cursor 0's system of `target`, each stave without the selection
// mark gets the first clef and key signature of its part (the staff's part
// byte, still the source's numbering) over the score part of `source`'s
// cursor `sourceCursor`: the clef a quarter of the stave height in from its
// left edge, the key that far after the clef.
// Cursor 0 ends at the system.
void InsertStartSignatures(ScoreContext* target, ScoreContext* source, int sourceCursor);
