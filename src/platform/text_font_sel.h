#pragma once
// CTextFontSel: selects one of the eight score-text fonts into a device
// context for the life of the object, with its text alignment, text colour
// and background mode, and puts the context back as it was when it ends.
//
//   category  face (string 48 + category)     size  alignment
//   0         the music font                   116   baseline, left
//   1         Times New Roman Bold Italic       40   top, left
//   2         Arial                             30   top, centre
//   3         Times New Roman Bold              72   top, centre
//   4         Times New Roman Italic            48   top, right
//   5         the music font                    72   top, centre
//   6         Arial Bold                        30   top, left
//   7         Times New Roman Bold Italic       32   baseline, left
//
// A text font's height is (scale * 4 * size) / 10 tenths of a point. The
// sizes were chosen for a music font whose em was not four staff spaces; the
// music font here follows SMuFL, where a staff space is a quarter of the em,
// so category 0 makes the em exactly 4 * scale pixels (scale being the staff
// space) and category 5 keeps its size relative to category 0.

#include "platform/device_context.h"

inline constexpr int kTextFontCategories = 8;
inline constexpr int kTextFontFaceString = 48;

class CTextFontSel
{
public:
    // Nothing is selected (and the context is left alone) for a category
    // outside 0..7 or a font that cannot be made.
    CTextFontSel(CDC& dc, int category, int scale, COLORREF textColour, int bkMode);
    ~CTextFontSel();
    CTextFontSel(const CTextFontSel&) = delete;
    CTextFontSel& operator=(const CTextFontSel&) = delete;

    bool IsSelected() const { return m_pPreviousFont != nullptr; }
    const CFont& Font() const { return m_Font; }

private:
    CDC& m_dc;
    CFont m_Font;
    const CFont* m_pPreviousFont = nullptr;
    int m_nPreviousBkMode = 0;
    unsigned m_nPreviousAlign = 0;
    COLORREF m_crPreviousText = 0;
};
