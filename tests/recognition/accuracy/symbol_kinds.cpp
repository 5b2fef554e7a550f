/*
 * Answers each question about a symbol kind, all but one from a constant table indexed by the
 * kind's number. The functions share no changing state, so they can be called in any order. The
 * index is not range-checked: callers must pass a declared kind.
 */
#include "symbol_kinds.h"

namespace
{

// Rows meet kinds by position alone, so a kind inserted in the enum needs its row at the same
// place and kSymbolKinds raised.
struct KindRow {
    const char* name;
    const char* heading;
    bool wide;      // tolerance of one staff space instead of half
    bool golden;    // in the golden notes of real pages
    // Independent of `wide`: articulations are held to half a space along the staff, yet may lie
    // three across it.
    bool alongOnly; // its height laid out by the score
};

// In the order of SymbolKind.
constexpr KindRow kKindRows[kSymbolKinds] = {
    {"note heads", "head", false, true, false},     {"stems", "stem", true, false, true},
    {"beams", "beam", true, false, true},           {"flags", "flag", false, false, false},
    {"rests", "rest", false, true, false},          {"clefs", "clef", true, true, false},
    {"clef changes", "clef+", true, true, false},   {"key signatures", "key", true, true, false},
    {"key changes", "key+", true, true, false},     {"time signatures", "time", true, true, false},
    {"time changes", "time+", true, true, false},   {"accidentals", "acc", false, false, false},
    {"dots", "dot", false, false, false},           {"ties", "tie", true, false, true},
    {"slurs", "slur", true, false, true},           {"hairpins", "hairp", true, false, true},
    {"dynamics", "dyn", false, false, false},       {"tuplets", "tupl", true, false, true},
    {"arpeggios", "arpg", true, false, false},      {"pedals", "pedal", true, false, false},
    {"chord diagrams", "diag", true, false, false}, {"articulations", "artic", false, false, true},
    {"endings", "end", true, false, true},          {"barlines", "bar", true, false, true},
};

// Tolerances in staff spaces.
constexpr double kNarrowTolerance = 0.5;
constexpr double kWideTolerance = 1.0;

} // namespace

std::array<SymbolKind, kSymbolKinds> AllSymbolKinds()
{
    std::array<SymbolKind, kSymbolKinds> kinds{};
    // The cast relies on the enumerators running from 0 without gaps.
    for (std::size_t i = 0; i < kSymbolKinds; ++i)
        kinds[i] = static_cast<SymbolKind>(i);
    return kinds;
}

const char* KindName(SymbolKind kind)
{
    return kKindRows[KindIndex(kind)].name;
}

const char* KindHeading(SymbolKind kind)
{
    return kKindRows[KindIndex(kind)].heading;
}

double KindTolerance(SymbolKind kind)
{
    return kKindRows[KindIndex(kind)].wide ? kWideTolerance : kNarrowTolerance;
}

bool KindPlacedAlongOnly(SymbolKind kind)
{
    return kKindRows[KindIndex(kind)].alongOnly;
}

bool KindHeldAtBothEnds(SymbolKind kind)
{
    // MatchPlaced then adds half the difference in length: centres 0.25 spaces apart and lengths
    // differing by 1 give 0.75, within an ending's tolerance of 1.
    return kind == SymbolKind::Ending;
}

bool KindInGoldenNotes(SymbolKind kind)
{
    return kKindRows[KindIndex(kind)].golden;
}
