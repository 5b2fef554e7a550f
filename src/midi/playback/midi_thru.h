#pragma once
// MIDI thru: what a MIDI input receives is played at once through the
// outputs of the current MIDI document, on the channel of the part under the
// mouse when one is set.
//
// MidiThru runs on the MIDI input thread, while the UI thread may switch or
// delete documents. So the UI thread publishes (output mask, thru channel)
// as one atomic snapshot whenever the current document or its thru target
// changes, and MidiThru reads only that snapshot and the timer library.

#include <cstdint>

class IMidiTimer;

// UI thread: publishes the current MIDI document's output mask and thru
// channel; without a current document (or with an output mask of 0) the
// mask is "OutDevs" of "Midi Devs", 0 taken as 1, and no channel.
void PublishMidiThruTarget();
// UI thread: the current document's thru port and channel (the part under
// the mouse); published at once. Nothing without a current document.
void MidiThruSetTarget(int port, int channel);

// Any thread: sends a short message (status in the low byte) with command
// 0x7F to the outputs of the published mask; a channel message (status
// below 0xF0) takes the thru channel when one is published.
void MidiThru(std::uint32_t message);

// Where the link's commands go: the installed timer (tests) or else the
// loaded timer library. Installing is done on the UI thread while no input
// runs; returns the previous one.
IMidiTimer* SetMidiLinkTimer(IMidiTimer* timer);
void MidiLinkSendTimer(std::uint32_t word, std::uint32_t second);
