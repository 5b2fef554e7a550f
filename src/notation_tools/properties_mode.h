#pragma once
// Properties mode: a click opens the properties dialog of the record under
// the point (IPropertiesDialogs, dialogs/properties_dialogs.h) and applies
// what the user chose as one undoable edit: to the record (stave edit, MIDI
// refreshed from cursor 0's stave on; redraw scope 1) or, with "apply to
// all", to every record of its kind in the score (whole-score edit, MIDI
// rebuilt; scope 4). Cancel, a click on nothing or on a kind without
// properties, and a two-part symbol without its end change nothing (0).
// Cursor 0 is on the stave under the point.

#include "platform/rect.h"

class CScore;
struct ToolViewExtras;

// Routes by the tag of the first record of cursor 0's stave whose box holds
// the point: metronome marks to their Tempo dialog, trills, chords
// (their stem) and arpeggios to their own dialogs, tuplets to the Rhythmic
// Groups ratio, hairpins, dynamics, tempo words, slurs and the crescendo,
// accelerando and ritenuto lines to the two-value dialog.
int ShowObjectProperties(CScore& score, const LRect& rect, const ToolViewExtras& extras);

int ShowTrillProperties(CScore& score, int x, int y);
// The stem under the point; a stem with no articulation and no partial beam
// opens nothing.
int ShowStemProperties(CScore& score, int x, int y);
// Both halves of a two-staff arpeggio take the value, inside one edit of
// the system.
int ShowArpeggioProperties(CScore& score, int x, int y);
