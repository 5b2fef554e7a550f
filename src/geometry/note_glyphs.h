#pragma once
// The glyphs of a stem by its note value code: note head and flag (normal
// and grace size) and rest. One copy serves the store's layout and hit tests
// and the drawing.
//
// Note value codes: 1 double whole, 2 whole, 3 half, 4 quarter, 5 eighth, 6
// 16th, 7 32nd, 8 64th, 9 128th; 128 a measure rest. Any other code takes
// the first column (the double whole's glyphs).
//
//   code              1   2   3   4   5   6   7   8   9   128
//   head             10  11  12  13  13  13  13  13  13   91
//   flag (up)         -   -   -   -  14  15  16  17  18    -
//   grace head       88  88  88  88  88  88  88  88  88   91
//   grace flag (up)   -   -   -   -  89 124 126  89  89    -
//   rest             43  44  45  46  47  48  49  50  51   91

inline constexpr int kValueDoubleWhole = 1;
inline constexpr int kValueWhole = 2;
inline constexpr int kValueHalf = 3;
inline constexpr int kValueQuarter = 4;
inline constexpr int kValueMeasureRest = 128;

// A value row's "no glyph".
inline constexpr short kNoGlyph = -1;

struct NoteGlyphs {
    int m_nHead;
    // kNoGlyph for values without a flag.
    int m_nFlag;
};

// The head and up flag of a value code, grace size for a grace chord.
NoteGlyphs NoteGlyphsOf(int valueCode, bool grace);
// The rest glyph of a value code.
int RestGlyphOf(int valueCode);
