#pragma once
// Glissandos: a stem that starts one waits in the table of the score's
// conversion (by staff id and voice) for the stem that ends it, in this
// measure or a later one, and the end plays the run of keys between them.

#include "midi/conversion/conversion_state.h"
#include "midi/conversion/note_emission.h"

// Records the start stem of a glissando in `pending` (no note is inserted
// yet); false when the staff id has no row in the table (36 or more), so
// that the stem plays as an ordinary one.
bool GlissandoStart(GlissandoTable& pending, const StemEmission& emission, int column, int slot);

// Plays the run from the start pending in `pending` for the stem's voice to
// this stem and clears it; the number of notes inserted, or -1 when no
// start is pending, so that the stem plays as an ordinary one.
int GlissandoEnd(GlissandoTable& pending, const StemEmission& emission, int column, int slot);
