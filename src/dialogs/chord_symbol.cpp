/*
 * Composes and edits chord labels, edits diagrams, and finds a library chord by its shape. Each
 * string's marks are packed in one word: bits 0 to 3 the row, 4 and 5 the kind, 7 the barre flag,
 * 8 to 11 the barre row and 12 to 15 the string where the barre ends. The setters change only
 * their own bits, so dots and barres can share a word. A barre is started first and ended second,
 * and stays unfinished while its end bits are 0. Matching ignores kinds and barres and compares
 * rows after moving both shapes to row 1.
 */
#include "chord_symbol.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

// Each spelling of a tonality with the rows of its short and long forms.
struct TonalitySpelling {
    const char* text;
    int shortRow;
    int longRow;
};
// The row numbers index this same table, so moving or inserting an entry means renumbering them:
// "mi" points to row 3 for "m" and row 5 for "min".
constexpr std::array<TonalitySpelling, 6> kTonalities{{
    {"M", 0, 2},
    {"ma", 0, 2},
    {"maj", 0, 2},
    {"m", 3, 5},
    {"mi", 3, 5},
    {"min", 3, 5},
}};

constexpr int kTonalitySize = sizeof(GuitarChord::m_szTonality);
constexpr int kExtensionSize = sizeof(GuitarChord::m_szExtension);
constexpr int kAugmentationSize = sizeof(GuitarChord::m_szAugmentation);
constexpr int kStringWords = 16;

std::string_view fieldText(const char* field, int size)
{
    // The length is bounded by the field, as a field filled to its last byte has no terminating
    // zero.
    return {field, ::strnlen(field, static_cast<std::size_t>(size))};
}

int lastString(const GuitarChord& c)
{
    return std::max(ChordStringCount(c) - 1, 0);
}

int clampRow(const GuitarChord& c, int row)
{
    return std::clamp(row, 0, std::max(ChordGridLines(c) - 1, 0));
}

// The fret rows of a diagram's strings, moved up so that the lowest fretted
// row is 1, and the frets the move took off added to `base`. Row 0 is a
// string with no fretted note (open or not played): it stays 0, as a
// shape's open strings stay open wherever on the neck it is played.
std::array<int, kStringWords> normalisedRows(const GuitarChord& c, int& base)
{
    std::array<int, kStringWords> rows{};
    const int strings = std::min(ChordStringCount(c), kStringWords);
    int lowest = 0;
    for (int i = 0; i < strings; ++i) {
        rows[static_cast<std::size_t>(i)] = c.m_awStrings[i] & kMarkRowMask;
        const int row = rows[static_cast<std::size_t>(i)];
        if (row > 0 && (lowest == 0 || row < lowest))
            lowest = row;
    }
    // For example, rows 0 3 5 5 4 3 have lowest row 3: they become 0 1 3 3 2 1 and `base` grows by
    // 2. With no fretted string, rows and base stay as they are.
    if (lowest > 0) {
        base += lowest - 1;
        for (int i = 0; i < strings; ++i)
            if (rows[static_cast<std::size_t>(i)] > 0)
                rows[static_cast<std::size_t>(i)] -= lowest - 1;
    }
    return rows;
}

} // namespace

void AppendNoteName(std::string& text, std::uint8_t code)
{
    const int letter = code & kNoteLetterMask;
    if (letter == 0)
        text += ' ';
    else if (letter <= 7)
        text += "CDEFGAB"[letter - 1];
    if (code & kNoteSharp)
        text += '#';
    if (code & kNoteFlat)
        text += 'b';
}

std::string_view SpellTonalityView(std::string_view text, int flags)
{
    // Only the first three characters are compared, but a match replaces the whole text: "major"
    // becomes "M" or "maj". "m7" matches no row and comes back unchanged.
    const std::string_view head = text.substr(0, 3);
    if (!head.empty()) {
        for (const TonalitySpelling& row : kTonalities) {
            if (head == row.text) {
                const int index = (flags & kChordShortTonality) ? row.shortRow : row.longRow;
                return kTonalities[static_cast<std::size_t>(index)].text;
            }
        }
    }
    return text;
}

std::string SpellTonality(std::string_view text, int flags)
{
    return std::string{SpellTonalityView(text, flags)};
}

bool SetChordText(char* field, const char* text, int size)
{
    if (text == nullptr) {
        if (field[0] == '\0')
            return false;
        std::memset(field, 0, static_cast<std::size_t>(size));
        return true;
    }
    // At most nine characters are kept, fewer in a smaller field, which leaves room for a
    // terminating zero. `size` must be at least 1.
    const std::size_t keep = static_cast<std::size_t>(std::min(size, 10) - 1);
    const std::string_view wanted{text, ::strnlen(text, keep)};
    if (fieldText(field, size) == wanted)
        return false;
    // The whole field is zeroed so that no bytes of a longer old text remain after the new one.
    // `text` must therefore not point into the field.
    std::memset(field, 0, static_cast<std::size_t>(size));
    std::memcpy(field, wanted.data(), wanted.size());
    return true;
}

std::string ComposeLabel(const GuitarChord& chord, int flags)
{
    std::string label;
    AppendNoteName(label, chord.m_bRoot);
    label += SpellTonality(fieldText(chord.m_szTonality, kTonalitySize), flags);
    label += fieldText(chord.m_szExtension, kExtensionSize);
    label += fieldText(chord.m_szAugmentation, kAugmentationSize);
    if (chord.m_bBass != 0) {
        label += '/';
        AppendNoteName(label, chord.m_bBass);
    }
    return label;
}

bool SetLabel(GuitarChord& chord, std::uint8_t root, std::uint8_t bass, const char* tonality,
              const char* extension, const char* augmentation)
{
    bool changed = false;
    if (chord.m_bRoot != root) {
        chord.m_bRoot = root;
        changed = true;
    }
    if (chord.m_bBass != bass) {
        chord.m_bBass = bass;
        changed = true;
    }
    if (tonality != nullptr) {
        const std::string shortForm = SpellTonality(tonality, kChordShortTonality);
        // The |= always evaluates its right side, so a field is still stored when an earlier one
        // has already changed.
        changed |= SetChordText(chord.m_szTonality, shortForm.c_str(), kTonalitySize);
    }
    if (extension != nullptr)
        changed |= SetChordText(chord.m_szExtension, extension, kExtensionSize);
    if (augmentation != nullptr)
        changed |= SetChordText(chord.m_szAugmentation, augmentation, kAugmentationSize);
    return changed;
}

void ClearDiagram(GuitarChord& chord)
{
    chord.m_bGrid = 0;
    chord.m_bPosition = 0;
    std::fill(std::begin(chord.m_awStrings), std::end(chord.m_awStrings), std::uint16_t{0});
}

void ResetDiagram(GuitarChord& chord)
{
    ClearDiagram(chord);
    chord.m_bGrid = kDefaultGrid;
    chord.m_bPosition = 1;
}

void ResetToDefaultChord(GuitarChord& chord)
{
    chord = GuitarChord{};
    chord.m_bRoot = 1;
    ResetDiagram(chord);
}

void SetStringMark(GuitarChord& chord, int string, int row, std::uint16_t kind)
{
    const int s = std::clamp(string, 0, lastString(chord));
    const int r = clampRow(chord, row);
    std::uint16_t& word = chord.m_awStrings[s];
    // The mask keeps bits 7 to 15, the barre, and replaces row and kind: a dot at row 3 turns
    // 0x5280 into 0x5293.
    word = static_cast<std::uint16_t>((word & 0xff80) | (kind & kMarkKindMask) | r);
}

void ClearStringMark(GuitarChord& chord, int string)
{
    // An out-of-range string is ignored here, not clamped, so that no other string loses its
    // marks.
    if (string >= 0 && string < kStringWords)
        chord.m_awStrings[string] = 0;
}

void SetBarreStart(GuitarChord& chord, int string, int row)
{
    const int strings = ChordStringCount(chord);
    if (strings < 2 || string < 0)
        return;
    // A string past the end becomes the second-to-last, which leaves one string to the right for
    // the barre to end on.
    const int s = string >= strings ? strings - 2 : string;
    std::uint16_t& word = chord.m_awStrings[s];
    // This clears any earlier barre row and end but keeps the dot or cross. Row 2 on an empty word
    // gives 0x0280, unfinished until SetBarreEnd fills the top four bits.
    word = static_cast<std::uint16_t>((word & 0x7f) | kMarkBarre |
                                      (clampRow(chord, row) << kBarreRowShift));
}

void SetBarreEnd(GuitarChord& chord, int first, int last)
{
    const int strings = ChordStringCount(chord);
    if (strings < 2 || first < 0)
        return;
    const int f = first >= strings ? strings - 2 : first;
    const int l = last >= strings ? strings - 1 : last;
    std::uint16_t& word = chord.m_awStrings[f];
    // The old end is removed even when the new one is refused. Ending 0x0280 at string 5 gives
    // 0x5280; since an end lies right of its start it is at least 1, which frees 0 to mean
    // unfinished.
    word &= 0x0fff;
    if (f < l)
        word = static_cast<std::uint16_t>(word | (l << kBarreEndShift));
}

void DropUnfinishedBarres(GuitarChord& chord)
{
    for (std::uint16_t& word : chord.m_awStrings) {
        if ((word & kMarkBarre) && (word >> kBarreEndShift) == 0)
            word &= 0x7f;
    }
}

bool MatchesDiagram(const GuitarChord& symbol, const GuitarChord& candidate)
{
    if (ChordStringCount(symbol) != ChordStringCount(candidate))
        return false;
    // The candidate's base starts at its stored position, the symbol's at 0, and each then grows
    // by its own shift. A candidate at position 3 with lowest row 1 has base 3, so it may match a
    // symbol whose lowest row is 3, with base 2.
    int baseA = candidate.m_bPosition & kPositionMask;
    int baseB = 0;
    const auto rowsA = normalisedRows(candidate, baseA);
    const auto rowsB = normalisedRows(symbol, baseB);
    return baseA >= baseB && rowsA == rowsB;
}

int AssignFromLibrary(GuitarChord& symbol, std::span<const GuitarChord> library, bool preferSharp,
                      bool preferFlat)
{
    bool accepted = false;
    for (const GuitarChord& entry : library) {
        if (!MatchesDiagram(symbol, entry))
            continue;
        const bool flat = (entry.m_bRoot & kNoteFlat) != 0;
        const bool sharp = (entry.m_bRoot & kNoteSharp) != 0;
        const bool fits = (preferFlat && flat) || (preferSharp && sharp);
        // A flat chord is taken only provisionally and gives way to the next match; once a chord
        // that is not flat is taken, only one that fits the preference replaces it. With sharps
        // preferred, matches that are flat, natural and sharp are copied in turn and the last
        // returns 1; without the sharp one the natural stays and the result is 0.
        if (!accepted || fits)
            symbol = entry;
        if (!flat)
            accepted = true;
        if ((!preferFlat && !preferSharp) || fits)
            return 1;
    }
    return 0;
}
