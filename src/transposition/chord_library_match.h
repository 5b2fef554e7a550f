#pragma once
// The chord library's say over a transposed chord symbol: once its root and
// bass moved, the symbol takes the library's diagram for its new name, and
// the user may be asked for one the library lacks. Without the chord
// dialogs installed the respelled symbol is kept as it is.

#include "platform/service_slot.h"

struct ChordDiagramRecord;

using ChordLibraryMatch = void (*)(ChordDiagramRecord& record, bool ask);

// Installs the match (null: keep the respelled symbol); the previous one.
ChordLibraryMatch SetChordLibraryMatch(ChordLibraryMatch match);
platform::CServiceSlot<ChordLibraryMatch>& ChordLibraryMatchSlot();
// Runs the installed match on the record.
void MatchLibrary(ChordDiagramRecord& record, bool ask);
