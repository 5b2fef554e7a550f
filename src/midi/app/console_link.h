#pragma once
// The playback console and the Mini Console in the program: the controls
// every MIDI document is made with, tied to the main frame (its client area
// and its "Mini Console" bar), the key routing, and the MIDI document's
// conversion into a score.

class IMidiControls;

// The controls, their ties to the program made on first use.
IMidiControls* ProgramMidiControls();
// Puts the Mini Console's controls into the main frame's bar, disabled
// until a MIDI document enables them.
void CreateMiniConsoleBar();
