#pragma once
// The tables of the signs a staff row draws by itself: clefs, trills, tempo
// words, key-signature rows and barline column patterns. A code a table does
// not hold is drawn as the table's first row.

#include <cstdint>

// A clef's glyph and the top of its glyph in percent of the staff height
// below the top line (negative: above).
struct ClefGlyph {
    int m_nGlyph;
    int m_nPercent;
};
ClefGlyph ClefCodeTable(int code);

// The clef code whose rows of key-signature positions apply: 1..10 as they
// are, any other code (0, 11, unknown codes of a file) the treble's.
int KeySignatureClef(int code);

// Trill code 1, 2, 4, 6 -> glyph 70..73.
int TrillGlyph(int code);
inline constexpr int kTrillWaveGlyph = 94;

// Tempo-word code 1..8 -> text item 1000..1007.
int TempoWordItem(int code);

// A barline type's column pattern: bits from bit 2 up are the columns (1
// filled), bit 0 dots on the left, bit 1 dots on the right.
int BarlinePattern(int type);
// The number of columns of a pattern.
int BarlineColumns(int pattern);
