/*
 * Finds the instrument definition for a port and index, then loads a name from the set it gives.
 * The name functions go through PortDefinition, so they share its fallbacks.
 */
#include "midi/playback/port_instrument_names.h"

#include "midi/playback/instrument_names.h"

const MidiInstrumentDefinition& PortDefinition(const MidiOutputTable& table, int port, int index)
{
    if (port < 0 || port >= table.nCount || port >= kMidiOutputPorts)
        port = 0;
    const auto& definitions = table.aRows[static_cast<std::size_t>(port)].aDefinitions;
    // Falling back to 0 relies on each row keeping at least one definition.
    if (index < 0 || static_cast<std::size_t>(index) >= definitions.size())
        index = 0;
    // The reference points into the table's row, so it must not be kept across a change of that
    // row's definitions.
    return definitions[static_cast<std::size_t>(index)];
}

int GetPortDrumSet(int port, int index)
{
    return PortDefinition(GetOutputDeviceTable(), port, index).nDrumSet;
}

int LoadPortInstrumentName(char* buffer, int size, int program, int port, int index)
{
    return LoadInstrumentName(program, buffer, size,
                              PortDefinition(GetOutputDeviceTable(), port, index).nInstrumentSet);
}

int LoadPortDrumName(char* buffer, int size, int key, int port, int index)
{
    return LoadDrumName(key, buffer, size, GetPortDrumSet(port, index));
}
