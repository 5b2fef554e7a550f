/*
 * Builds the table on the first call and keeps it.
 */
#include "midi/playback/output_device_table.h"

MidiOutputTable& GetOutputDeviceTable()
{
    static MidiOutputTable table;
    return table;
}
