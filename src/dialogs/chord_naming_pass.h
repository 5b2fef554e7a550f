#pragma once
// The chord symbols of a recognised score take their labels from the chord
// library: each diagram is matched against the library's shapes, preferring
// the flat or sharp spellings the key in force asks for.

#include "dialogs/chord_library.h"

#include <cstdint>

class CChordNamingPass
{
public:
    // Reads the default library afresh (the user may have changed it since
    // the last pass); false when it holds no chords.
    bool Load();
    // The library's label and diagram for the "guch" record at `record`, by
    // the kind byte of the key signature before it (bit 0 flats, bit 4
    // sharps; 0 without one).
    void Name(std::uint8_t* record, std::uint8_t keyKind) const;

private:
    ChordLibrary m_Library;
};
