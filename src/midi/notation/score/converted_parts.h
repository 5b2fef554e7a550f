#pragma once
// The parts of a converted score: the score's instrument templates are the
// ones a new score starts from; every staff's part takes the name of the
// instrument its track plays at the start (the program on its channel, named
// by the channel's output), and its voices take the track's output pair,
// that program and the MIDI document's settings of the pair (mute, solo,
// volume, pan, transposition).

#include "midi/notation/converted_staves.h"

#include <vector>

class CMidDoc;
class CScore;
struct MidiToVovContext;

// Names and MIDI settings of the parts of `staves` (part k for staff k) in
// the score part selected in cursor 0, channel by channel: a staff of
// several channels keeps the settings of the highest one its notes come
// from. Voices beyond the context's maximum number of voices keep no
// instrument template of their own in the master table.
void SetupConvertedParts(const MidiToVovContext& ctx, CMidDoc& doc, CScore& score,
                         const std::vector<ConvertedStaff>& staves);
