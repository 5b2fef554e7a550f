#pragma once
// Reading the MIDI assignment of part voices. The argument rules are those of
// part_midi.h; a read of one voice takes voice number 255 as voice 0. Refused
// arguments give 0 and leave the outputs untouched.

#include "store/score_tree.h"

// The voice's ten bytes as stored.
int GetVoiceMidi(ScoreContext* context, int cursor, int part, int voice, VoiceMidi* midi);

// The voice's port as a device index (OutputPortToDevice over the store's
// output mask) and its channel, each 255 when not assigned. Returns 1 when
// the voice has a pair, else 0. Either output may be null.
int GetVoiceMidiChannel(ScoreContext* context, int cursor, int part, int voice, int* port,
                        int* channel);
// The device index as above (255 when not assigned) and the channel byte.
int GetVoicePort(ScoreContext* context, int cursor, int part, int voice);
int GetVoiceChannel(ScoreContext* context, int cursor, int part, int voice);
// The in-use mark (byte 2).
int GetVoiceMidiFlags(ScoreContext* context, int cursor, int part, int voice);
// 1 when the voice plays on the drum channel (channel index 9).
int IsDrumVoice(ScoreContext* context, int cursor, int part, int voice);

// The program the voice plays: its own when it does not take it from its
// template, else the program (low byte) of the template its master staff
// entry names for the voice; 0 when that index does not lie below the smaller
// of the template count and 256.
int GetVoiceProgram(ScoreContext* context, int cursor, int part, int voice);

// Everything the MIDI conversion needs of a voice. Program and transposition
// are the effective ones (a template index outside the table reads template
// 0). The port is the stored one, not mapped to a device. Muted: the voice's
// own mark, or a solo pair exists that is not the voice's; solo: the voice is
// on the solo pair and not muted by its own mark. The pan is the stored one
// (MidiPanValue turns it into a controller value).
struct VoiceInfo {
    int m_nPort;
    int m_nChannel;
    int m_nProgram;
    int m_nMuted;
    int m_nSolo;
    int m_nVolume;
    int m_nPan;
    int m_nTransposition;
};
int GetVoiceInfo(ScoreContext* context, int cursor, int part, int voice, VoiceInfo* info);

// 1 when two voices are set alike: the same pair and the same settings; the
// in-use mark does not count.
int VoicesAlike(const VoiceMidi& a, const VoiceMidi& b);

// `voice` receives the only voice of the part that is in use (its in-use
// mark set) in the score part selected in the cursor, or 255 when none or
// several are. Returns 1 when it could answer; 0, leaving `voice` as it was,
// for refused arguments or a null `voice`.
int GetPartSingleVoice(ScoreContext* context, int cursor, int part, int* voice);

// `singleVoice` receives the voice number when exactly one voice of the part
// has a pair, else 255. Returns 1 when two voices with a pair are not alike,
// else 0.
int PartVoicesDiffer(ScoreContext* context, int cursor, int part, int* singleVoice);
