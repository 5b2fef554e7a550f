#pragma once
// Found symbols paired one to one with the truth's, and the pairs counted.
//
// On engraved pages (and their degraded copies) a symbol is a place on the
// truth's page: a found symbol stands for a truth symbol of its kind whose
// centre lies within the kind's tolerance (KindTolerance, in the staff
// spaces of the truth symbol's staff), the closest pairs taken first; an
// ending must reach both of its ends within it. A clef, key or time
// signature must also say the same (its identity).
// Accidentals and dots belong to the note head (or rest) they stand beside
// and flags to their stem: one is found when its owner was, and carries one
// too.
//
// On real pages a symbol is a place in the music: system, staff, measure
// and onset; a found one stands for a truth one at the same place (the
// onset within a tick), a note head of the same pitch first.

#include "page_tally.h"
#include "symbol_kinds.h"

#include <climits>
#include <functional>
#include <vector>

// A clef, key or time signature whose reading is not known.
inline constexpr int kAnyIdentity = INT_MIN;
// Ticks of a whole note in onsets.
inline constexpr int kTicksPerWhole = 384;

// What a note head or rest says: its MIDI key (heads) and its written value
// (duration log: 0 a whole note, 2 a quarter; the dots). -1: not known.
struct WrittenNote {
    int key = -1;
    int log = -1;
    int dots = -1;
    // Where a head's pitch comes from, to say why a pitch went wrong: the
    // clef code in force (-1 not known), the key signature in force, the
    // written step (lines and spaces from C0; -1 not known) and whether an
    // accidental alters it (the head's own, or on real pages's notes one
    // met earlier in the measure).
    int clef = -1;
    int keySignature = 0;
    int step = -1;
    bool altered = false;
};

// Where a truth note head stands, for the rhythm figures: with other heads
// on its stem (a chord), and on a line or in a space (not known on real
// pages).
struct HeadPlace {
    bool chord = false;
    int onLine = -1; // 1 on a line (staff or ledger line), 0 in a space, -1 not known
};

struct PlacedSymbol {
    SymbolKind kind = SymbolKind::NoteHead;
    double x = 0; // centre, in pixels of the truth's page
    double y = 0;
    double space = 1; // the staff space where it stands, in pixels
    // Its box's width, in pixels: where its ends lie, for the kinds held at
    // both ends (KindHeldAtBothEnds).
    double length = 0;
    // Clefs: 1 G, 2 F, 3 C, 4 percussion; keys: sharps (> 0) or flats
    // (< 0); times: numerator * 100 + denominator.
    int identity = kAnyIdentity;
    // Accidentals and dots: the index of their head or rest; flags: of
    // their stem; -1 when they have none.
    int owner = -1;
    WrittenNote note;
    HeadPlace place; // truth note heads
};

struct MusicalSymbol {
    SymbolKind kind = SymbolKind::NoteHead;
    int system = 0;
    int staff = 0;   // within its system, from the top
    int measure = 0; // within its system line, from the left
    int onset = -1;  // ticks from the measure's start; -1 at a staff's start
    // Clefs: the score's clef code (1 treble, 2 bass, 4 alto, 5 tenor, 7
    // treble an octave down, 10 percussion ...); keys and times as above.
    int identity = kAnyIdentity;
    WrittenNote note;
    HeadPlace place; // truth note heads
};

struct SymbolPair {
    int truth = 0;
    int found = 0;
};

// Pairs of truth symbols 0..truths-1 and found ones 0..founds-1 by `cost`
// (negative: never a pair), the cheapest first, each symbol in one pair at
// most.
std::vector<SymbolPair> PairCheapestFirst(int truths, int founds,
                                          const std::function<double(int, int)>& cost);

// The pairs of one kind of placed symbol (indices into the two lists).
std::vector<SymbolPair> MatchPlaced(const std::vector<PlacedSymbol>& truth,
                                    const std::vector<PlacedSymbol>& found, SymbolKind kind);

// Every kind counted: all are measured on an engraved page.
PageTally TallyPlaced(const std::vector<PlacedSymbol>& truth,
                      const std::vector<PlacedSymbol>& found);

// The kinds the golden notes know counted; the others are not measured.
PageTally TallyMusical(const std::vector<MusicalSymbol>& truth,
                       const std::vector<MusicalSymbol>& found);
