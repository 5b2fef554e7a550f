#pragma once
// The MIDI port combo box a score dialog chooses a voice's instrument port
// with, made for the score's MIDI document.

class CMidiDeviceCombo;
class QWidget;
struct ScoreContext;
struct ScoreHeader;

// Makes the score's MIDI document current when no MIDI document is, and
// creates the combo box as a child of `dialog` (which owns it), 12 units
// high and in the dialog's font. Null when no MIDI document is current and
// the score is unbound.
CMidiDeviceCombo* MidiLinkCreatePortCombo(ScoreHeader* header, ScoreContext* context,
                                          QWidget& dialog);
