#pragma once
// Drawing a guitar chord symbol through the device context: the fretboard
// diagram (grid, nut, dots, open strings, crosses, barre arcs and the
// position label "5fr."), the chord label, and both inside the symbol's
// box. Every size follows from the rectangle the caller gives, so the same
// code draws the score at any zoom, the printout and the editors' previews.

#include "dialogs/chord_geometry.h"
#include "platform/device_context.h"
#include "store/records/mark_records.h"

#include <string_view>

// The chord-symbol text style of the view settings: the face with its
// weight and slant, the size value (a negative height, -16 by default) that
// the symbol's box scales, and the colour; black labels when the view
// prints in black.
struct ChordTextStyle {
    LogFont m_Font{-16, 0, 400, false, false, "Times New Roman"};
    COLORREF m_crColour = RGB(0, 0, 0);
    bool m_bMonochrome = false;
};

// A text font selected for one drawing, with a transparent background, a
// colour and an alignment; the destructor puts back the font, background
// mode, text colour and alignment that were there. The font itself is kept
// for later drawings in the same face and size.
class CChordTextFont
{
public:
    // `face` may end in " Bold" and/or " Italic"; the size is in tenths of
    // a point at the context's resolution.
    CChordTextFont(CDC& dc, int tenthsOfPoint, std::string_view face, unsigned align,
                   COLORREF colour);
    ~CChordTextFont();
    CChordTextFont(const CChordTextFont&) = delete;
    CChordTextFont& operator=(const CChordTextFont&) = delete;

    bool IsCreated() const { return m_pFont != nullptr; }

private:
    CDC& m_dc;
    const CFont* m_pFont;
    const CFont* m_pPrevious = nullptr;
    int m_nBkMode;
    COLORREF m_crText;
    unsigned m_nAlign;
};

// The selection and greyed colours that a chord label keeps instead of the
// text style's.
inline constexpr COLORREF kChordSelectionColour = RGB(255, 0, 255);
inline constexpr COLORREF kChordGreyColour = RGB(192, 192, 192);
// The face of the position label.
inline constexpr std::string_view kChordPositionFace = "Times New Roman";

// Diameter of a dot: 64 % of the smaller cell side, at least 4 units.
int ChordDotDiameter(const ChordGridGeometry& grid);

// The diagram of `chord` in `rect`, which becomes the grid rectangle. A
// chord without a drawable grid is drawn as the empty default grid; false
// when even that does not fit.
bool DrawChordDiagram(CDC& dc, const GuitarChord& chord, LRect& rect, COLORREF gridColour,
                      COLORREF markColour);
// The composed label, horizontally centred on the rectangle and standing on
// its bottom, `tenthsOfPoint` high (sign ignored). False when the label is
// empty or its font cannot be made.
bool DrawChordLabel(CDC& dc, const GuitarChord& chord, int flags, const LRect& rect,
                    int tenthsOfPoint, COLORREF colour, const ChordTextStyle& style);
// The symbol in its box by the display flags and scale: the diagram, with
// the label above it, or the label alone one and a half times as large.
// True when something was drawn.
bool DrawChordSymbol(CDC& dc, const GuitarChord& chord, int flags, int scale, const LRect& box,
                     COLORREF colour, const ChordTextStyle& style);
// A barre: a thick arc from the bottom-left to the bottom-right corner,
// bulging up to the top.
void DrawBarreArc(CDC& dc, const LRect& rect);
