#pragma once
// Names through an output port's instrument definitions (the output device
// table): the definition says which name set names the port's programs and
// drum keys. A port at or beyond the ports present reads port 0's row, and
// a definition index beyond the port's definitions reads its definition 0.

#include "midi/playback/output_device_table.h"

// The definition of `port` with index `index` in `table`.
const MidiInstrumentDefinition& PortDefinition(const MidiOutputTable& table, int port, int index);

// Over the process's table.
int GetPortDrumSet(int port, int index);
int LoadPortInstrumentName(char* buffer, int size, int program, int port, int index);
int LoadPortDrumName(char* buffer, int size, int key, int port, int index);
