#pragma once
// The options loop of a conversion: what the song offers (whether it has
// anything to convert, the systems-per-page choices), the dialog shown with
// the previous pass's voicing choices, its answer copied into the
// conversion's context, and the layout planned from it, again and again
// while planning asks for other options.

#include "midi/notation/midi_to_vov_options.h"
#include "midi/notation/note_streams.h"

class CMidiContext;
struct MidiToVovContext;

// The most systems on a page, shared by the staves of a system.
inline constexpr int kSystemsPerPageShare = 32;
// The systems-per-page choices of a one-track song without a channel split.
inline constexpr int kSingleTrackSystemsPerPage = 16;

// Whether the song uses a channel other than the drum channel.
bool HasNotationChannels(const CMidiContext& doc);
// The channels the song uses, the drum channel not counted.
int CountNotationChannels(const CMidiContext& doc);
// The numeric choices of Systems per Page: 32 shared by the staves the
// conversion makes (ConvertedStaves) but those of a track of drums alone,
// 16 for a one-track song not split by channel. A song without such a
// staff is offered 32.
int SystemsPerPageLimit(const MidiToVovContext& ctx, const CMidiContext& doc);
// Copies the dialog's answer into the context: voicing options, grids,
// note ends and lengths, the maximum voices and the density choices. The
// layout numbers go back to their values before planning (a staff height of
// 64), so that planning starts afresh.
void ApplyMidiToVovOptions(MidiToVovContext& ctx, const MidiToVovOptions& options);
// The loop: shows `dialog` until planning goes on (true) or the user
// cancels the dialog or planning stops (false). Every showing starts from
// the voicing and maximum voices of `ctx` (the previous answer, or the
// program's stored choice) and from "Auto" density, or from the density
// planning proposed after its page-limit question. Every answer goes into
// `ctx`, a conversion started over `doc`; the maximum voices of the answer
// that planning lets go on is stored as the program's choice for the next
// run (SetMaxVoices), and nothing is stored when the loop ends in a cancel.
bool AskMidiToVovOptions(MidiToVovContext& ctx, CMidiContext& doc, IMidiToVovDialog& dialog);
