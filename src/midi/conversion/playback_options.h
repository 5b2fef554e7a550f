#pragma once
// The score-to-MIDI conversion's program-wide playback options and mode
// flags. The options are the Playback menu's: Lock to Time Signature,
// grace-note timing, Swing and Trills; start-up gives them the stored
// values with no score, and a menu command gives a new value with its
// score, whose MIDI image is then rebuilt. The mode flags are set by other
// parts of the program while they convert: sync off while a change of a
// score must reach no MIDI document, plain notes while a score is saved as
// a MIDI file without articulations, voice repair while a newly recognised
// score is converted; the voice-overflow flag is raised by the conversion
// itself. The conversion reads them for every note: plain reads, no lock.
// UI thread only.

struct ScoreContext;

// Each setter stores the value (0 or 1) and, when it changed and a score
// context is given, rebuilds that score's MIDI image from the cursor's
// score part with the progress text `textId` through the installed MIDI
// link; it returns the rebuild's result, 0 when the value did not change,
// no context was given or no link is installed.

// 1: every measure lasts its time signature's length. Initially 1.
int SetLockToTimeSigOption(int value, ScoreContext* context, int cursor, int textId);
int GetLockToTimeSigOption();
// 1: grace notes take their time from the note before them (before the
// beat); 0: from the main note (on the beat). Initially 1.
int SetGraceNoteTimingOption(int value, ScoreContext* context, int cursor, int textId);
int GetGraceNoteTimingOption();
// 1: beamed eighth pairs play 3:1. Initially 0.
int SetSwingOption(int value, ScoreContext* context, int cursor, int textId);
int GetSwingOption();
// 1: trills alternate with the upper neighbour; 0: the lower. Initially 1.
int SetTrillOption(int value, ScoreContext* context, int cursor, int textId);
int GetTrillOption();

// Sync off: the automatic conversion is switched off for every score (the
// store link's EnableMidiSync), and every entry point of the conversion
// does nothing. Initially clear.
void SetSyncOffMode();
void ClearSyncOffMode();
bool GetSyncOffMode();
// Plain notes: no staccato, tenuto, ornament, tremolo or trill expansion
// (fermatas, accent percentages and slur lengthening still apply).
void SetPlainNotesMode();
void ClearPlainNotesMode();
bool GetPlainNotesMode();
// Voice repair: emission marks and counts the stems whose beams it
// changes, and the repair pass resets their stem directions.
void SetVoiceRepairMode();
void ClearVoiceRepairMode();
bool GetVoiceRepairMode();
// Voice overflow: raised when a stem had to go into the last allowed voice
// lane; read and reset by the recognition around its conversion.
void RaiseVoiceOverflow();
bool GetVoiceOverflow();
void ResetVoiceOverflow();
