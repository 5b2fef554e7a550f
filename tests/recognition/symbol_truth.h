#pragma once
// Found symbols held against a page's truth: the truth's boxes of one class
// (data/page_truth.py lists them under "symbols"), and a match of found
// boxes to them, each truth box taken once, by a found box whose centre
// lies within half a line spacing of its centre and which overlaps it.

#include "store/srect.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct TruthSymbol {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    int staff = 0;
    std::string glyph; // the grob's data-glyph, when it has one

    SRect Rounded() const; // outward to whole pixels, right and bottom exclusive
};

// A truth box [left, top, right, bottom] outward to whole pixels.
SRect RoundedBox(const nlohmann::json& box);
// The staff whose lines put a head of staff position `position` (half
// spaces from the middle line) nearest to row `y`: the truth names the
// staff nearest a head, which for a head high above a lower staff of a
// system is the upper one, while LilyPond counts its position from its
// own staff.
int TruthStaffOfPosition(const nlohmann::json& truth, double y, double position);
// The clef code of a truth clef's glyph ("clefs.G" 1, "clefs.F" 2,
// "clefs.C" 4); 0 for any other.
int TruthClefCode(const std::string& glyph);

// A key signature of the truth with accidentals: its staff, flats or
// sharps, how many, and each accidental's box.
struct TruthKey {
    int staff = 0;
    bool flats = false;
    int count = 0;
    std::vector<SRect> accidentals;
};
std::vector<TruthKey> TruthKeySignatures(const nlohmann::json& truth);

// A note as LilyPond's event listener writes it beside a page
// (NAME.notes): its MIDI key and written duration ("16." a dotted
// sixteenth: denominator 16, one dot), in the order of the stems.
struct EngravedNote {
    int key = 0;
    int denominator = 0;
    int dots = 0;
};
std::vector<EngravedNote> ReadEngravedNotes(const std::string& path);

// The truth's symbols of class `name` (e.g. "Dots"); with `glyph` given only
// those of that glyph.
std::vector<TruthSymbol> TruthSymbols(const nlohmann::json& truth, const std::string& name,
                                      const std::string& glyph = "");

struct SymbolMatch {
    int truths = 0;
    int found = 0;
    int matched = 0;
    std::vector<TruthSymbol> misses;
    std::vector<SRect> extras;

    double Recall() const { return truths == 0 ? 1.0 : double(matched) / truths; }
    double Precision() const { return found == 0 ? 1.0 : double(matched) / found; }
};

SymbolMatch MatchSymbols(const std::vector<TruthSymbol>& truth, const std::vector<SRect>& found, double spacing);

// Prints recall, precision and the misses of `match` under `what`, and
// fails when recall or precision lies below its floor.
void ExpectSymbolMatch(const SymbolMatch& match, double recallFloor, double precisionFloor,
                       const std::string& what);
