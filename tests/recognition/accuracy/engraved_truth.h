#pragma once
// The truth of an engraved page (tests/recognition/data/page_truth.py) as
// placed symbols: every note head with the pitch and written value LilyPond
// engraved, stems, beams, flags, rests, dots, accidentals, clefs, key and
// time signatures (at a staff's start, or changes), ties, slurs, hairpins,
// dynamics, tuplets, arpeggios, pedal marks, chord diagrams, endings (volta
// brackets) and barlines;
// with the staves, along which the recognised staves are laid.

#include "symbol_matching.h"

#include <nlohmann/json.hpp>
#include <vector>

// A staff of the truth: its middle line from its left end to its right end,
// its line spacing, and its system.
struct TruthStaff {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double space = 0;
    int system = 0;
};

struct EngravedTruth {
    std::vector<TruthStaff> staves;
    std::vector<PlacedSymbol> symbols;
};

// fretboardStrings: the strings of the chord diagrams the recognition is
// asked to read (its option; 0 reads any); a truth diagram of other strings
// (the truth gives each its "strings") is left out.
EngravedTruth ReadEngravedTruth(const nlohmann::json& truth, int fretboardStrings = 0);

// The clef family of a glyph or clef code: 1 G, 2 F, 3 C, 4 percussion;
// kAnyIdentity for another.
int ClefFamilyOfGlyph(const std::string& glyph);
int ClefFamilyOfCode(int code);
// The articulation family of a script's glyph (ArticulationFamily);
// kAnyIdentity for an ornament or another mark the recognition does not read.
int ArticulationFamilyOfGlyph(const std::string& glyph);
