#pragma once
// The golden notes of a real page (tests/data/scans/truth/PAGE.golden.json,
// made from a hand transcription by golden_notes.py there) as places in the
// music: every note head with its pitch and written value, every rest, the
// clef, key and time printed at each staff's start, and
// every change of clef, key or time, each at its system, staff, measure
// and onset. Grace notes are left out.

#include "symbol_matching.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

std::vector<MusicalSymbol> ReadGoldenNotes(const nlohmann::json& golden);

// The score's clef code of a clef name of the golden notes ("treble" 1,
// "bass" 2, "alto" 4, "tenor" 5, "treble8vb" 7, "percussion" 10, ...); 0,
// which no clef reads as, for a name it does not know.
int ClefCodeOfName(const std::string& name);
// A time "n/d" as numerator * 100 + denominator; kAnyIdentity when it does
// not read.
int TimeIdentityOf(const std::string& time);
// A reduced fraction "a/b" of a whole note in ticks (rounded); -1 when it
// does not read.
int TicksOf(const std::string& fraction);
