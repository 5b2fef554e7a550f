#pragma once
// A text line per item of the voice streams, for tests and for looking at a
// conversion by hand.

#include "midi/notation/note_streams.h"

#include <string>
#include <vector>

// One line for an item: "bar m3 1152-1536" for a marker, and for notes and
// rests the voice, kind, measure, ticks, key, value, dots, triplet, tie,
// flags, beams, velocity and lyric.
std::string DumpItem(CConvItem& item);
// The lines of the first `count` streams, each item's line led by its
// stream's index ("0: ...").
std::vector<std::string> DumpVoiceStreams(VoiceStreams& voices, int count);
