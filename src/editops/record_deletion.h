#pragma once
// Deleting records of a stave: every marked record (Cut, Delete, the
// replacing paste) or every stem of chosen voices (removing voices from
// parts, building a score from chosen parts). A stem takes its attachments
// and notes along, a chord goes with its last stem and is laid out again
// while others remain, arpeggios and glissandos are unlinked, tie marks of
// notes are cleared, and the stave's voice and cross-staff counters follow.
//
// Staff records stay: barlines, beams, key and time signatures, the stave's
// begin and end, and a clef that opens the line. A lyric or text whose
// record goes takes its string out of the stave's text table with it.

#include "store/score_tree.h"

#include <array>
#include <cstdint>

class IScoreHost;

// Per voice 0..3: nonzero deletes the stems of that voice.
using VoiceFilter = std::array<std::uint8_t, kVoicesPerPart>;

// Removes the whole record at `offset` of the stave selected in the cursor
// (as many bytes as its size byte), keeping every cursor on its records; a
// text's string leaves the text table too. Its size; 0 when no whole record
// lies there or the stave-begin or stave-end record would go.
int RemoveObjectBytes(IScoreHost* host, int cursor, int offset);

// Deletes in cursor 0's stave the marked records (`marked`) or the stems
// (and chords) of the voices set in `filter`. Sets `wholeRest` when a
// whole-measure or multi-measure rest went. The bytes removed; 0 without a
// stave or with an empty stream.
int DeleteObjectsInStave(IScoreHost* host, bool marked, const VoiceFilter& filter,
                         bool& wholeRest);
int DeleteMarkedInStave(IScoreHost* host, bool& wholeRest);

// Deletes the stems of the voices `filters` names, per part (indexed by a
// staff's part byte), in every stave of a scope: 16 the score, 32 cursor 0's
// score part, 64 its page, 128 its system, 256 its stave, 4 from its system
// to the end of its score part. The automatic MIDI refresh is off meanwhile
// and the scope's MIDI is rebuilt after. A staff whose part byte lies beyond
// the table is passed over. The bytes removed; 0 and nothing changed when
// cursor 0 is not as deep as the scope (level 4 needs a system).
int RemoveVoices(IScoreHost* host, int level, const std::array<VoiceFilter, kMaxParts>& filters,
                 bool& wholeRest);

// The scope of RemoveVoices that reaches from cursor 0's system to the end
// of its score part.
inline constexpr int kFromSystemOn = 4;
