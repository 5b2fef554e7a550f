#pragma once
// The Transpose sheet's preview: a five-line staff with the clef of the
// chosen clef position and the accidentals of the key, the element being
// chosen in the text colour and the other in grey. Drawn through a device
// context, so tests paint it into an image.

#include "platform/device_context.h"
#include "platform/rect.h"

// Staff lines are this many pixels apart; the music font's em is four of
// them.
inline constexpr int kPreviewLineSpacing = 10;

struct TransposePreviewColours {
    COLORREF m_crWindow = RGB(255, 255, 255);  // the staff's ground
    COLORREF m_crFace = RGB(240, 240, 240);    // the ground under Change Pitch
    COLORREF m_crText = RGB(0, 0, 0);          // the element being chosen
    COLORREF m_crGrey = RGB(128, 128, 128);    // the lines and the other element
};

// The top line's y in a control's rectangle.
int PreviewTopLine(const LRect& rc);
// The baseline the clef of a clef position stands on, from the top line.
int PreviewClefBaseline(int clefPosition, int topLine);
// The x of the first accidental of a key after the clef of a position.
int PreviewFirstAccidentalX(int clefPosition, int linesLeft);
// The baseline of accidental n (1..7 sharps, -1..-7 flats) under the clef.
int PreviewAccidentalBaseline(int clefPosition, int n, int topLine);

// Paints the preview of `type` (TransposeType) into `rc`.
void DrawTransposePreview(CDC& dc, const LRect& rc, int type, int clefPosition, int key,
                          const TransposePreviewColours& colours);
