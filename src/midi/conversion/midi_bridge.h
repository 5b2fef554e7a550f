#pragma once
// The bridge from the score side to its hidden MIDI document: transport,
// play range, console, devices, saving as a MIDI file, the bracket around a
// rebuild of the song, and the services on the current MIDI document and the
// timer library. Each operation on a score looks up (score header, score
// context) in the binding table (midi_link_table.h) and returns its failure
// value (0, null) when the score has no binding; the document's busy count
// is raised while the bridge works on it, so its own change notifications
// do not mark it out of step with the score.
//
// UI thread only (MIDI thru has its own header, midi_thru.h).

#include <cstdint>
#include <string>

class CMidDoc;
struct ScoreContext;
struct ScoreHeader;

// --- Transport ---------------------------------------------------------------
// Pauses a playing document, else plays from `tick` (channels on disabled
// ports move first). 1, 0 unbound.
int MidiLinkPlayPauseAt(ScoreHeader* header, ScoreContext* context, std::int32_t tick);
// Before an edit in the score view changes the notes a bound document plays:
// when it plays or records, the paused-by-an-edit flag is set and it pauses
// as MidiLinkPlayPauseAt pauses it. 1 when it paused; 0 when it did not play
// or the score is unbound.
int MidiLinkPauseForEdit(ScoreHeader* header, ScoreContext* context);
// The paused-by-an-edit flag: set while the playback stands paused by an
// edit; a later play, pause or stop through the bridge clears it.
bool MidiLinkPausedByEdit();
int MidiLinkCanPlay(ScoreHeader* header, ScoreContext* context);
int MidiLinkCanPlayPause(ScoreHeader* header, ScoreContext* context);
int MidiLinkIsPlaying(ScoreHeader* header, ScoreContext* context);
int MidiLinkStop(ScoreHeader* header, ScoreContext* context);
int MidiLinkCanStop(ScoreHeader* header, ScoreContext* context);
int MidiLinkRewind(ScoreHeader* header, ScoreContext* context);
int MidiLinkSetLoop(ScoreHeader* header, ScoreContext* context, int loop);
int MidiLinkGetLoop(ScoreHeader* header, ScoreContext* context);
// The play range in 1-based measures: measure 1 (or 0) as the first opens
// the start, a last below the first (or 0) opens the end, and measures
// beyond the table extend it by the last row's length. The views hear
// (hint 7) of the old and new measures of a bound that changed. The result
// of unlocking the measure table; 0 unbound.
int MidiLinkSetPlayRange(ScoreHeader* header, ScoreContext* context, int first, int last);

// --- Console and devices -------------------------------------------------------
// Window 0: the console is shown or hidden by turns; window 1: nothing.
int MidiLinkToggleConsole(ScoreHeader* header, ScoreContext* context, int window);
int MidiLinkIsConsoleShown(ScoreHeader* header, ScoreContext* context, int window);
// The MIDI Devices dialog (through IMidiLinkFrames); 1, 0 unbound.
int MidiLinkMidiDevices(ScoreHeader* header, ScoreContext* context);
int MidiLinkCanChooseDevices(ScoreHeader* header, ScoreContext* context);
int MidiLinkRemapPorts(ScoreHeader* header, ScoreContext* context);
// Creates the binding when missing, stores one byte per enabled output
// device (commands 0x83..0x85 per device) and the document byte (0x82 to
// every device).
void MidiLinkSendDeviceSettings(ScoreHeader* header, ScoreContext* context,
                                const std::uint8_t* deviceBytes, std::uint8_t documentByte);
// The first two bytes of each output device's record, as the last device
// settings set them.
std::uint16_t MidiLinkDeviceRecord(int device);
// The document byte the last device settings gave.
std::uint8_t MidiLinkDocumentDeviceByte();
// The Instrument Settings dialog for every track and channel (through
// IMidiLinkFrames), the binding made when missing.
void MidiLinkInstrumentSettings(ScoreHeader* header, ScoreContext* context);

// --- Song -----------------------------------------------------------------------
// Writes the song as a MIDI file of `kind` (1, 2 plain format 0 and 1; 3, 4
// RIFF format 0 and 1). 1 when written, 0 when it could not be or unbound.
int MidiLinkSaveMidiFile(ScoreHeader* header, ScoreContext* context, const std::string& path,
                         int kind);
// The measure table's rows from the song's measure events, unless view
// updates are locked. 1, 0 unbound.
int MidiLinkRebuildBarMap(ScoreHeader* header, ScoreContext* context);
// The views handled the playback notification `message`; the posting flag.
int MidiLinkAckNotification(ScoreHeader* header, ScoreContext* context, std::uint32_t message);
// Whether MIDI edits are recorded for undo; a change of it empties both
// edit lists and ends a sounding preview note 400 ms later (returning at
// once). Returns the previous setting, 0 unbound.
int MidiLinkSetEditRecording(ScoreHeader* header, ScoreContext* context, int record);
// A bound document rebuilt from its score, its play data derived again,
// unmodified, with the play range it had.
void MidiLinkRefreshParts(ScoreHeader* header, ScoreContext* context, int unused);
// The bracket around a regeneration of the song: Begin empties the song
// (views hint 31, the library reset with 0x86000000); End builds the
// measures and timing again (views hint 14, controls 17 and 14). Both make
// the binding when missing; 0 when none can be made.
int MidiLinkBeginUpdate(ScoreHeader* header, ScoreContext* context);
int MidiLinkEndUpdate(ScoreHeader* header, ScoreContext* context);

// --- The current MIDI document ----------------------------------------------------
int MidiLinkPauseCurrent();
int MidiLinkResumeCurrent();
int MidiLinkIsCurrentActive();
void MidiLinkShowConsole();
// A note through the timer library on the lowest enabled output of the
// current document, sounding as the preview note until it is stopped; 1, 0
// without a current document.
int MidiLinkStartNote(int channel, int note, int velocity);
int MidiLinkStopNote(int channel, int note);
// Ends the sounding preview note `waitTicks` clock ticks (tenths of a
// millisecond) from now through IMidiLinkFrames::StopNoteLater, without
// holding the caller; nothing when none sounds.
void StopPreviewNote(int waitTicks);

// --- The document's play state ------------------------------------------------------
// Play range open at both ends, no play position.
void ResetTimingState(CMidDoc& doc);
// The measures fitted to the song again and their rows taken from its
// measure events.
void RederivePlayData(CMidDoc& doc);

// --- The timer library -----------------------------------------------------------------
// Loads the timer library (its failure reported); 0 when it failed.
int InitTimerDll();
void CloseTimerDll();
