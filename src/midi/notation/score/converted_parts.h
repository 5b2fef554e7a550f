#pragma once
// The parts of a converted score: every staff's part takes the name of the
// instrument its track plays at the start (the program on its channel, named
// by the channel's output), and its voices take the track's output pair and
// that program.

#include "midi/notation/converted_staves.h"

#include <vector>

class CMidiContext;
class CScore;

// Names and MIDI settings of the parts of `staves` (part k for staff k) in
// the score part selected in cursor 0; voices beyond the maximum number of
// voices keep no instrument template of their own in the master table.
void SetupConvertedParts(CMidiContext& doc, CScore& score,
                         const std::vector<ConvertedStaff>& staves);
