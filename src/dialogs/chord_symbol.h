#pragma once
// The guitar chord body's label and diagram operations: what the chord
// editors, the draw pass and the library share. Every operation works on the
// 56-byte body (`GuitarChord`); texts longer than their fields are cut and
// string and row numbers are clamped, so nothing writes past the body.

#include "store/records/mark_records.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Display flags of a chord symbol (the cursor's, and bytes 106 of the view
// settings block).
inline constexpr int kChordShowLabel = 0x01;
inline constexpr int kChordShowDiagram = 0x02;
inline constexpr int kChordShortTonality = 0x10; // "M"/"m"; clear: "maj"/"min"
inline constexpr int kChordDefaultFlags = kChordShowLabel | kChordShowDiagram;
inline constexpr int kChordDefaultScale = 90; // percent

// Note code bits of the root and bass bytes.
inline constexpr std::uint8_t kNoteLetterMask = 0x3f;
inline constexpr std::uint8_t kNoteSharp = 0x40;
inline constexpr std::uint8_t kNoteFlat = 0x80;

// String mark word bits.
inline constexpr std::uint16_t kMarkRowMask = 0x000f;
inline constexpr std::uint16_t kMarkDot = 0x10;
inline constexpr std::uint16_t kMarkCross = 0x20;
inline constexpr std::uint16_t kMarkKindMask = 0x30;
inline constexpr std::uint16_t kMarkBarre = 0x80;
inline constexpr int kBarreRowShift = 8;
inline constexpr int kBarreEndShift = 12;

inline constexpr std::uint8_t kPositionMask = 0x0f;
inline constexpr std::uint8_t kPrimaryChord = 0x80;
inline constexpr std::uint8_t kDefaultGrid = 0x65; // 6 strings, 5 grid lines

inline int ChordGridLines(const GuitarChord& c)
{
    return c.m_bGrid & 0x0f;
}

// Appends the letter of a note code ("C".."B"; 0 a space; 8 and above
// nothing), then "#" for the sharp bit and "b" for the flat bit.
void AppendNoteName(std::string& text, std::uint8_t code);
// The tonality as shown: "M"/"ma"/"maj" and "m"/"mi"/"min" (first three
// characters, case-sensitive) spelled short or long by `flags`; any other
// text unchanged.
std::string SpellTonality(std::string_view text, int flags);
// The same as a view: of the spelling's own text, or of `text` itself.
std::string_view SpellTonalityView(std::string_view text, int flags);
// Stores the first min(size, 10) - 1 characters of `text` in the field of
// `size` bytes; a null text clears it. True when the field changed.
bool SetChordText(char* field, const char* text, int size);

// Root, tonality, extension, augmentation and "/bass", as shown with `flags`.
std::string ComposeLabel(const GuitarChord& chord, int flags);
// Sets each label field that differs (a null text keeps its field); the
// tonality is stored in its short spelling. True when anything changed.
bool SetLabel(GuitarChord& chord, std::uint8_t root, std::uint8_t bass, const char* tonality,
              const char* extension, const char* augmentation);

// The diagram: grid 0x65, open position, no marks (the label is kept).
void ResetDiagram(GuitarChord& chord);
// No diagram at all (grid 0).
void ClearDiagram(GuitarChord& chord);
// Root C, no bass, empty texts, the default diagram.
void ResetToDefaultChord(GuitarChord& chord);

// A dot or cross on `string` at `row`, both clamped; barre bits kept.
void SetStringMark(GuitarChord& chord, int string, int row, std::uint16_t kind);
// Removes every mark of `string` (barre included).
void ClearStringMark(GuitarChord& chord, int string);
// Starts a barre; a string beyond the last is the second-to-last. Nothing
// with fewer than two strings.
void SetBarreStart(GuitarChord& chord, int string, int row);
// Ends the barre that starts at `first` at `last` when first < last;
// otherwise leaves it unfinished. Nothing with fewer than two strings.
void SetBarreEnd(GuitarChord& chord, int first, int last);
// Drops every barre that was started and never ended.
void DropUnfinishedBarres(GuitarChord& chord);

// Whether `candidate` (a library chord) has this symbol's diagram shape,
// at or above its place on the neck; mark kinds are ignored.
bool MatchesDiagram(const GuitarChord& symbol, const GuitarChord& candidate);
// Takes the label and diagram of the first library chord with the symbol's
// shape, preferring flat or sharp spellings as asked. 1 when the search
// ended on a chord that fits the preference (or there is none), else 0.
int AssignFromLibrary(GuitarChord& symbol, std::span<const GuitarChord> library, bool preferSharp,
                      bool preferFlat);
