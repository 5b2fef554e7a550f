#pragma once
// What the recognition wrote into a score, read back symbol by symbol: for
// each stave of the first page its system, its place and its symbols in
// stave coordinates, with what each says (pitch and written value, clef,
// key, time) and where it stands in the music (measure, onset).

#include "engraved_truth.h"
#include "symbol_matching.h"

#include <vector>

struct ScoreContext;

struct RecognisedStave {
    int system = 0;
    int staff = 0; // within its system
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double Space() const { return (bottom - top) / 4; }
};

struct StaveSymbol {
    SymbolKind kind = SymbolKind::NoteHead;
    int stave = 0; // index into RecognisedScore::staves
    // Box in stave coordinates (from the stave's left and top).
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    int identity = kAnyIdentity; // clefs: the clef code
    int owner = -1;              // index into RecognisedScore::symbols
    WrittenNote note;
    int measure = 0;         // within the system line
    int onset = -1;          // ticks; -1 at the staff's start, or unknown
    int group = 0;           // the id joining an arpeggio's parts across staves
    bool grace = false;      // a note or rest of a grace chord
    bool cautionary = false; // a sign after a line's last note (not a change of the music)
};

struct RecognisedScore {
    std::vector<RecognisedStave> staves;
    std::vector<StaveSymbol> symbols;
};

// The first page of the score part `part`.
RecognisedScore ReadRecognisedScore(ScoreContext* context, int part);

// The symbols laid on the truth's page: each recognised stave along the
// truth staff nearest to it in the page's order, so that a page the
// recognition turned straight is measured against the truth of the page as
// it was; a symbol keeps its distances along and across its stave.
std::vector<PlacedSymbol> PlaceOnTruth(const RecognisedScore& score,
                                       const std::vector<TruthStaff>& staves);

// The symbols as places in the music, the kinds the golden notes know.
std::vector<MusicalSymbol> MusicalSymbolsOf(const RecognisedScore& score);
