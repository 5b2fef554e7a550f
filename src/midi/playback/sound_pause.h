#pragma once
// Making room for a short sound (the About box's) on a sound device that the
// MIDI playback holds: the current MIDI document's playback is paused, the
// timer library lets go of its outputs, and both come back afterwards.

// Pauses the current MIDI document's playback when it plays; true when it
// paused.
bool PausePlaybackForSound();
// The timer library releases its MIDI outputs (command 0x99000000 with 0),
// through the current MIDI document; nothing without one.
void ReleaseMidiOutputsForSound();
// The output ports the user chose are given back to the timer library
// (else a playback started later would stay silent), and a
// playback PausePlaybackForSound paused resumes, when its document is still
// the current one and still paused.
void ResumePlaybackAfterSound();
