#pragma once
// A clef change the clef search found over a chord the stems found: the
// chord stays and the clef goes.

class CLocalizer;

// Drops every clef change (code bit 0x80) of the clef list whose box holds
// the middle of a head of a stem of its stave: an arpeggiated chord or a
// cluster of seconds scores as a treble clef, but a clef never holds a note
// head, and a clef kept there would read every later note of the staff in
// the wrong clef. A stem that lies within the clef's box, with its heads,
// is the clef's own stroke and loop, and drops nothing. Start clefs are
// left alone.
void DropClefChangesOnChords(CLocalizer& localizer);
