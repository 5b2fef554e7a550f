#pragma once
// The kinds of symbol the recognition's accuracy is counted by, what each
// is called in the report, and how far a found symbol may lie from the one
// it stands for.

#include <array>
#include <cstddef>

enum class SymbolKind : int {
    NoteHead,
    Stem,
    Beam,
    Flag,
    Rest,
    Clef,         // at a staff's start
    ClefChange,   // anywhere after it
    KeySignature, // at a staff's start
    KeyChange,
    TimeSignature, // at a staff's start
    TimeChange,
    Accidental,
    Dot,
    Tie,
    Slur,
    Hairpin,
    Dynamic,
    Tuplet,
    Arpeggio,
    Pedal,
    ChordDiagram,
    Articulation, // staccato, tenuto, accent, fermata, bowing marks of a chord or rest
    Ending,       // a volta: the measures of one alternative ending
    Barline,
};
inline constexpr std::size_t kSymbolKinds = 24;

// What an articulation says, its identity when paired: a staccato is no
// accent. Both accents the recognition knows are one family, as are the
// two bowings.
enum class ArticulationFamily : int {
    Staccato = 1,
    Tenuto,
    Accent,
    Fermata,
    Bowing,
};

// Every kind, in the report's order.
std::array<SymbolKind, kSymbolKinds> AllSymbolKinds();
inline std::size_t KindIndex(SymbolKind kind)
{
    return static_cast<std::size_t>(kind);
}

// "note heads", "clef changes", ... for the summary.
const char* KindName(SymbolKind kind);
// A short column heading of the page table: "head", "clef+", ...
const char* KindHeading(SymbolKind kind);

// Staff spaces between a found symbol's centre and the centre of the truth
// symbol it may stand for: half a space, one for the long symbols (stems,
// beams, ties, slurs, hairpins, tuplets, arpeggios, endings, barlines) and the wide
// ones (clefs, key and time signatures, chord diagrams, pedal marks), whose
// boxes two engravers draw less alike.
double KindTolerance(SymbolKind kind);
// Whether only the kind's place along the staff is held to its tolerance:
// the score lays out the height of stems, beams, ties, slurs, hairpins,
// tuplet brackets, articulations and endings itself (stem lengths, beam
// slopes, the tools' heights, a mark over or under its chord, an ending's
// bracket over its staff), so across the staff
// such a symbol need only lie within
// kAcrossTolerance spaces of the truth's.
bool KindPlacedAlongOnly(SymbolKind kind);
inline constexpr double kAcrossTolerance = 3.0;

// Whether a found symbol must reach both ends of the truth's (each within
// the kind's tolerance along the staff), not only lie near its centre: an
// ending says which measures it holds, from the barline it starts at to the
// one it ends at.
bool KindHeldAtBothEnds(SymbolKind kind);

// Whether the golden notes of a real page say where the kind stands: note
// heads, rests, clefs, keys and times with their changes. The others are
// not measured on real pages.
bool KindInGoldenNotes(SymbolKind kind);
