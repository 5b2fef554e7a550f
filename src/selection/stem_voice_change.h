#pragma once
// A chord's first stem given a voice of the user's choosing: the voice it
// takes from another stem of the chord goes back to that stem, the ties
// leaving the re-voiced notes follow, and the chord's measure is converted
// to MIDI again.

#include "platform/rect.h"

class IScoreHost;

// Failure codes of ChangeStemVoiceAtPoint; their low 16 bits are 0xFFFF so
// that no chord offset is mistaken for one.
inline constexpr int kStemVoiceNoStave = 0x1FFFF;
inline constexpr int kStemVoiceNoChord = 0x2FFFF;
inline constexpr int kStemVoiceNotAChord = 0x3FFFF;
inline constexpr int kStemVoiceNoStem = 0x4FFFF;

// In cursor 0's stave: the first stem of the chord at the page point takes
// voice `voice` (1..4) as the user's (explicit) voice; another stem of the
// chord that had that voice takes the first stem's old one; each tie
// leaving a note of the chord takes its stem's voice where it differs. The
// chord's measure is converted to MIDI. Returns the chord's offset, or one
// of the codes above; a voice outside 1..4 changes nothing
// (kStemVoiceNoStem).
int ChangeStemVoiceAtPoint(IScoreHost& score, SPoint page, int voice);
