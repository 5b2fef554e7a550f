#pragma once
// The MIDI assignment of the part voices: the VoiceMidi table of a score part
// (score_tree.h), its defaults and the operations that change a voice's
// settings.
//
// Rules shared with part_midi_reads.h, midi_channels.h and midi_solo.h:
// - Operations on the score take the score part selected in the cursor, a part
//   0..35 and a voice number: 0..3, or 255 for the voices from 0 to the end of
//   the leading run of voices that have a (port, channel) pair, or all four
//   when that run holds at most voice 0.
// - They return 0 and change nothing for a null context, a cursor outside 0..3
//   or without a score part, a part outside 0..35, a voice number other than
//   0..3 and 255, and, for operations on a range of voices, a part not below
//   the master staff table's count when that count is not 0.
// - Voices on the same pair sound as one MIDI channel, so a voice whose
//   settings change passes them on to the other voices on its pair (see
//   ShareVoiceSettings).
// - The usage table counts, per pair, the in-use voices on it.

#include "store/part_table_block.h"
#include "store/score_tree.h"

// The assignment of a voice that has none yet: no port or channel, volume 100,
// program and transposition from the voice's template, pan 0.
VoiceMidi DefaultVoiceMidi();

// The MIDI pan controller value of a stored pan (MIDI value - 64), within the
// controller's 0..127: the store holds pans up to +64 (SpreadPartPans), which
// would otherwise become 128.
int MidiPanValue(int pan);

// ---- Defaults -------------------------------------------------------------------

// Every voice of the cursor's score part gets the defaults; when the score
// part's flag bit 3 is set and its master system has exactly two staves, the
// pans of the parts alternate +30, -30, +30 ... The uses of the voices that
// were in use are given back, and a solo pair that no voice keeps is cleared.
// Returns 1, or 0 when the cursor has no score part selected.
int ResetPartMidi(ScoreContext* context, int cursor);

// ResetPartMidi for every score part; since no voice keeps a pair, the usage
// table and the solo pair are cleared too. Per-port bytes 80, last byte 0.
int ResetAllMidi(ScoreContext* context);

// Bytes 3 to 9 of every voice of every score part to their defaults (pair and
// in-use mark kept), per-port bytes 80, last byte 0, no solo pair.
int InitAllMidi(ScoreContext* context);

// Clears the channel proposal, the usage table and the solo pair, and leaves
// every voice of every score part unassigned and not in use.
void ResetMidiBookkeeping(ScoreContext* context);

// Gives back the uses that the in-use voices of a score part hold, as the
// score part leaves the score.
void ReleaseScorePartMidi(ScoreContext* context, const ScorePart& part);

// In every score part whose master system has two staves, parts 0 and 1 get
// pan +64 and -64 (all four voices); with three staves 0, +64 and -64.
int SpreadPartPans(ScoreContext* context);

// ---- Voice settings -------------------------------------------------------------
// Each changes the voices of the range whose value differs, passes each
// changed voice's settings on to the voices on its pair (not SetVoicesInUse),
// and returns 1 when some voice changed, else 0. Values outside the ranges
// given are brought to the nearest end of the range.

int SetVoiceProgram(ScoreContext* context, int cursor, int part, int voice, int program); // 0..127
int SetVoiceVolume(ScoreContext* context, int cursor, int part, int voice, int volume);   // 0..127
int SetVoicePan(ScoreContext* context, int cursor, int part, int voice, int pan);         // -64..64
// The voice's own transposition in semitones (-128..127) instead of its template's.
int SetVoiceValue9(ScoreContext* context, int cursor, int part, int voice, int transposition);
// Mutes (nonzero) or unmutes the voices; muting the voice on the solo pair
// ends the solo.
int SetVoiceFlag5(ScoreContext* context, int cursor, int part, int voice, int mute);
// Marks the voices in use (nonzero) or not; the usage count of the pair of
// each changed voice that has one goes up or down with it.
int SetVoicesInUse(ScoreContext* context, int cursor, int part, int voice, int inUse);
// The pan of all four voices of the part.
int SetPartPan(ScoreContext* context, int cursor, int part, int pan);

// ---- The same on a loose part table ---------------------------------------------
// Voices on one pair within the table share their settings; a part must lie
// within 0..35 and below the table's master count when that is not 0.

// Program and transposition of the voices from their templates again.
int ResetVoicesToTemplate(int part, int voice, PartTableBlock* table);
int SetTableVoiceProgram(int part, int voice, int program, PartTableBlock* table);
// The program bytes (3 and 4) of the four voices of one part to another;
// nothing when the parts are equal or outside 0..35.
int CopyPartPrograms(int fromPart, int toPart, PartTableBlock* table);

// ---- Sharing --------------------------------------------------------------------

// Copies the settings of voice `voice` of part `part` of score part
// `scorePart` (program, mute, volume, pan, transposition; not the in-use mark,
// which the usage counts follow) into the other voices on its pair: from the
// first score part on, stopping after the first score part that holds such a
// voice. Returns the number of voices written; 0 for a voice without a pair.
int ShareVoiceSettings(ScoreContext* context, int scorePart, int part, int voice);

// Copies the settings of `source` into every voice of the rows on the same
// pair, except `skip` (which may be null). Returns the number written; 0 for a
// source without a pair.
int CopyToSamePairVoices(VoiceMidi (&rows)[kMaxParts][kVoicesPerPart], const VoiceMidi& source,
                         const VoiceMidi* skip);

// ---- Console values -------------------------------------------------------------
// The MIDI console keeps the volume of each output port and a general
// transposition in the score; the store only holds them.

// The score's volume of output port 0..31; 80, the default, without a
// context or for another port.
int GetPortVolume(ScoreContext* context, int port);
// Stores the volume, brought within 0..255. Returns 1; 0, storing nothing,
// without a context or for a port outside 0..31.
int SetPortVolume(ScoreContext* context, int port, int volume);
// The score's general transposition in semitones; 0 without a context.
int GetScoreTransposition(ScoreContext* context);
// Stores the transposition, brought within -128..127. Returns 1; 0 without
// a context.
int SetScoreTransposition(ScoreContext* context, int semitones);
