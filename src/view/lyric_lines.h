#pragma once
// The lines that join lyric syllables: the extender underline, the row of
// dashes of a hyphenated word or melisma, and the single hyphen between two
// syllables. All take the pen's width from the black box of "." in the
// selected font and its colour from the DC's text colour.

#include "platform/device_context.h"

// What the lines take from the selected font, measured once per font: the
// pen width, the font's metrics, and the widths of "-" and of two blanks.
struct LyricLineMetrics {
    int m_nPenWidth = 1;
    TextMetrics m_Metrics{};
    int m_nDash = 0;
    int m_nTwoSpaces = 0;
};
LyricLineMetrics MeasureLyricLines(const CDC& dc);

// An underline from x1 to x2 at the baseline of a text drawn at y.
void DrawLyricExtender(CDC& dc, int x1, int x2, int y);
void DrawLyricExtender(CDC& dc, const LyricLineMetrics& metrics, int x1, int x2, int y);
// Dashes between x1 and x2 at the middle of the text cell at y; without
// centring the last dash ends exactly at x2, with it the row is centred in
// the gap.
void DrawLyricHyphen(CDC& dc, int x1, int x2, int y, bool centred);
void DrawLyricHyphen(CDC& dc, const LyricLineMetrics& metrics, int x1, int x2, int y,
                     bool centred);
// One "-" of the selected font centred between x1 and x2, drawn as text at y.
void DrawCentredHyphen(CDC& dc, int x1, int x2, int y);
void DrawCentredHyphen(CDC& dc, const LyricLineMetrics& metrics, int x1, int x2, int y);
