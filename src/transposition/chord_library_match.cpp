/*
 * Holds one replaceable callback in a function-local slot, built on first use, and passes chord
 * records to it when one is installed.
 */
#include "transposition/chord_library_match.h"

platform::CServiceSlot<ChordLibraryMatch>& ChordLibraryMatchSlot()
{
    static platform::CServiceSlot<ChordLibraryMatch> slot;
    return slot;
}

ChordLibraryMatch SetChordLibraryMatch(ChordLibraryMatch match)
{
    return ChordLibraryMatchSlot().Set(match);
}

void MatchLibrary(ChordDiagramRecord& record, bool ask)
{
    if (const ChordLibraryMatch match = ChordLibraryMatchSlot().Get())
        match(record, ask);
}
