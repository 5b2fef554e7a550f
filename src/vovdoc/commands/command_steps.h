#pragma once
// The common steps of the document's score-wide commands: the redraw hint
// after a content change, the MIDI image's rebuild, and automatic MIDI
// refresh switched off while a command changes many records (CMidiSyncPause,
// store/midi_link.h).

#include "store/midi_link.h"

// Views redraw what a content change touched.
inline constexpr int kContentChangedHint = 1;
// The progress text of a whole rebuild of the MIDI image: "MIDI creation,
// please wait...".
inline constexpr int kMidiRebuildProgress = 256;

// Rebuilds the MIDI image of the cursor's score part.
inline void RebuildScoreMidi(ScoreContext* context, int cursor)
{
    if (IMidiLink* link = GetMidiLink())
        link->RebuildMidi(context, cursor, kMidiRebuildProgress);
}

// A score just made ends with its MIDI document on enabled ports and not
// modified.
inline void SettleNewScoreMidi(ScoreHeader* header, ScoreContext* context)
{
    if (IMidiLink* link = GetMidiLink()) {
        link->RemapPorts(header, context);
        link->SetMidiModifiedFlag(header, context, false);
    }
}
