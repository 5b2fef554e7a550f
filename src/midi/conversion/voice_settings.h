#pragma once
// The MIDI settings of the score's voices pushed into its bound MIDI
// document: the output devices, every voice track's name and every staff
// voice's port, channel, program, volume and pan. UI thread only.

struct ScoreContext;

// The device settings, then every staff of every system of every score part
// (the cursor ends where it started). With `setVolume` each voice's volume
// is also inserted at tick 0. 1, 0 for a score without a context.
int SyncMidiVoiceSettings(ScoreContext* context, int cursor, int setVolume);
// The four voices of the staff selected in the cursor; a voice with objects
// but no (port, channel) pair first takes the next free pair. 0 without a
// selected stave, else 1.
int SyncStaffVoiceChannels(ScoreContext* context, int cursor, int setVolume);
