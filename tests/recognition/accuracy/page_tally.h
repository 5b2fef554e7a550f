#pragma once
// What a page's recognition got right, counted per symbol kind: the truth's
// symbols, the symbols found and the pairs of the two, and of the truth's
// note heads those found with their pitch, and with pitch and written value.

#include "symbol_kinds.h"

#include <array>
#include <string>
#include <vector>

struct KindTally {
    int truth = 0;
    int found = 0;
    int matched = 0;

    // Matched over the truth's (over the found); 1 when there are none.
    double Recall() const;
    double Precision() const;
    void Add(const KindTally& other);
};

// A symbol left unpaired: a truth symbol missed, or a found one that stands
// for none; where it is, on the page (pixels) or in the music.
struct Unpaired {
    SymbolKind kind = SymbolKind::NoteHead;
    bool missed = true; // a truth symbol; else a found one
    std::string where;
};

struct PageTally {
    std::array<KindTally, kSymbolKinds> kinds{};
    // Whether the page's truth says where the kind stands (real pages know
    // only notes, rests, clefs, keys and times).
    std::array<bool, kSymbolKinds> measured{};
    // Of the truth's note heads: found with the right pitch, and with the
    // right pitch and written value (duration and dots).
    int pitchRight = 0;
    int pitchAndValueRight = 0;
    // Every symbol left unpaired, for a look at what went wrong.
    std::vector<Unpaired> unpaired;

    KindTally& Of(SymbolKind kind) { return kinds[KindIndex(kind)]; }
    const KindTally& Of(SymbolKind kind) const { return kinds[KindIndex(kind)]; }
    bool Measured(SymbolKind kind) const { return measured[KindIndex(kind)]; }
    // Shares of the truth's note heads (1 when it has none).
    double PitchShare() const;
    double PitchAndValueShare() const;
    // Sums the counts of the kinds `other` measures; a kind is measured when
    // either measures it.
    void Add(const PageTally& other);
};
