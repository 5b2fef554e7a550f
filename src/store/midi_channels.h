#pragma once
// The (port, channel) pairs of the part voices: setting a voice's pair with
// its usage counts, proposing free pairs, and giving every used voice a pair.
// Argument rules as in part_midi.h.
//
// A pair is free when no in-use voice is on it (its usage count is 0). The
// proposal walks the pairs of the enabled output ports as StepPartChannel
// steps them (midi_ports.h), so it never proposes the drum channel; its state
// is the next pair and the direction in the score's MIDI bookkeeping, where a
// direction of 0 means the walk has not started.

#include "store/score_tree.h"

// Gives the voices of the range the pair (port, channel); the port is a device
// index, mapped to a port with DeviceToOutputPort over the store's output mask
// unless `raw` is set (255 stays "not assigned"). For each voice whose pair
// changes: when it is in use its old pair loses a use and its new pair gains
// one; leaving the solo pair ends the solo; on a new pair that another voice
// is on, it adopts that voice's settings (AdoptSamePairSettings). Port and
// channel must lie within 0..255. Returns 1 when some voice changed, else 0.
int SetVoiceMidiChannel(ScoreContext* context, int cursor, int part, int voice, int port,
                        int channel, int raw);

// Copies into voice `voice` of part `part` of score part `scorePart` the
// settings of the first other voice on its pair, looking from the first score
// part on; the in-use mark stays its own. Returns 1 when it found one.
int AdoptSamePairSettings(ScoreContext* context, int scorePart, int part, int voice);

// Starts the proposal: the first free pair from port 0, channel 0 (port 0,
// channel 0 when none is free). Returns 1, 0 for a null context. Either
// output may be null.
int FirstFreeMidiChannel(ScoreContext* context, int* port, int* channel);

// Gives the pair the proposal stands on and moves it on to the next free pair
// (it stays when no other pair is free). A proposal that was never started,
// that stands outside the enabled ports, or whose pair has been taken since,
// first finds a free pair again. From a fresh start the proposals give every
// free pair once before any repeats. Returns 1, 0 for a null context.
int NextFreeMidiChannel(ScoreContext* context, int* port, int* channel);

// Clears the proposal and the solo pair; unassigns every voice that is not in
// use unless it is on the drum channel; then gives each used voice (one with
// stems, see used_voices.h) of the parts of each score part's master table
// that has no pair the next free pair. In-use marks are not changed. Returns
// 1, 0 for a null context.
int AssignMidiChannels(ScoreContext* context);
