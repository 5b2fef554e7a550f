#pragma once
// The messages of the MIDI file layer, by their string ids, and the box that
// shows them: the text with its arguments filled in and their control
// characters removed, with an empty caption.

#include "platform/message_box.h"

#include <string>
#include <vector>

enum MidiStringId : int {
    kIdsUnableToOpenFile = 49000, // "Unable to open file %1"
    kIdsNotMidiFile = 49001,      // "This is not MIDI file"
    kIdsTooManyTracks = 49002,
    kIdsTooManyEvents = 49003,
    kIdsFileTooLarge = 49004, // "%1 is too large to be read as a MIDI file."
    kIdsOutOfMemory = 49005,  // "Not enough memory to read %1."
};

// Shows text `textId` with `args` (control characters below 32 and DEL are
// removed from them, so that a file name cannot break the message; letters
// beyond ASCII stay), and `detail` (the system's reason) below it. Returns 0.
int MidiErrorBox(int textId, std::vector<std::string> args = {},
                 platform::MsgIcon icon = platform::MsgIcon::Error, std::string detail = {});
