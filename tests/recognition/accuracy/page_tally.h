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

// The classes of truth note heads the rhythm figures count, a head in each
// that fits it: filled heads; hollow heads (half and whole notes) in a
// space, on a line and in chords; half notes alone; whole notes; every head
// in a chord.
enum class HeadClass : int {
    Filled,
    HollowInSpace,
    HollowOnLine,
    HollowInChord,
    HalfAlone,
    Whole,
    InChord,
};
inline constexpr std::size_t kHeadClasses = 7;
const char* HeadClassName(HeadClass headClass);
// Rests are counted by written value: a whole rest (duration log 0) to a
// 64th (6).
inline constexpr int kRestValues = 7;

struct PageTally {
    std::array<KindTally, kSymbolKinds> kinds{};
    // Whether the page's truth says where the kind stands (real pages know
    // only notes, rests, clefs, keys and times).
    std::array<bool, kSymbolKinds> measured{};
    // Of the truth's note heads: found with the right pitch, and with the
    // right pitch and written value (duration and dots).
    int pitchRight = 0;
    int pitchAndValueRight = 0;
    // Of the truth's note heads of each class: how many (truth) and how
    // many were found (matched).
    std::array<KindTally, kHeadClasses> headClasses{};
    // Rests of each written value: the truth's, the found ones, and the
    // pairs that read the truth's value.
    std::array<KindTally, kRestValues> restValues{};
    // Every symbol left unpaired, for a look at what went wrong.
    std::vector<Unpaired> unpaired;
    // Where a head paired with one of another pitch, and the two MIDI keys.
    std::vector<std::string> otherPitch;
    // Where an accidental was found with its head but read as another kind.
    std::vector<std::string> otherAccidental;

    KindTally& Of(SymbolKind kind) { return kinds[KindIndex(kind)]; }
    const KindTally& Of(SymbolKind kind) const { return kinds[KindIndex(kind)]; }
    bool Measured(SymbolKind kind) const { return measured[KindIndex(kind)]; }
    // Shares of the truth's note heads (1 when it has none).
    double PitchShare() const;
    double PitchAndValueShare() const;
    // Of the heads found with the right pitch, those with the right value
    // too (1 when there are none).
    double ValueOfPitchShare() const;
    KindTally& Of(HeadClass headClass) { return headClasses[static_cast<std::size_t>(headClass)]; }
    const KindTally& Of(HeadClass headClass) const
    {
        return headClasses[static_cast<std::size_t>(headClass)];
    }
    // Sums the counts of the kinds `other` measures; a kind is measured when
    // either measures it.
    void Add(const PageTally& other);
};
