#pragma once
// The current MIDI document: the one process-wide context of the MIDI side
// (the events, the tracks, the forwarded messages of the timer library).
// Every operation of a MIDI document that is reached from outside makes its
// document current first. The open MIDI documents are counted here too.

class CMidDoc;

// Null when no MIDI document is open.
CMidDoc* GetCurrentMidiDoc();
// The number of MIDI documents that exist, bound ones included.
int CountMidiDocuments();

// Kept by CMidDoc: it makes itself current, and is forgotten when it goes.
void SetCurrentMidiDoc(CMidDoc* document);
void RegisterMidiDoc(CMidDoc* document);
void UnregisterMidiDoc(CMidDoc* document);
