#pragma once
// The accidentals of one chord, stacked into columns left of its heads so
// that no two of them collide, and the glyphs they are drawn with.
//
// Accidental codes (byte 12 of a "not~"): 128 sharp, 192 double sharp, 32
// flat, 48 double flat, 8 natural; 4 added puts it in parentheses.
//
//   code          128 192  32  48   8 132 196  36  52  12
//   glyph          31  33  35  37  39  32  34  36  38  40
//   grace glyph    95  96  97  98  99 100 101 102 103 104
//
// Flat-like glyphs (35 to 38, 97, 98, 102, 103) hang lower than their
// centre, so they are placed a quarter of their height higher.

#include "platform/rect.h"

#include <vector>

// The glyph of an accidental code, grace size for a grace chord; the first
// column's glyph for a code that is not in the table.
int AccidentalGlyphOf(int code, bool grace);
// Whether the glyph is drawn a quarter of its height above centre.
bool IsFlatLikeAccidental(int glyph);

// The stacking rules of Options > Accidentals Stacking Rule.
inline constexpr int kAccidentalsZigZag = 3;
inline constexpr int kAccidentalsDiagonal = 4;

// One accidental of the chord: the stream offset of its head, its staff
// position and code (to find its twin in another voice), its rectangle and
// the x of its stem, unscaled stave units.
struct AccidentalColumn {
    int m_nNote = -1;
    int m_nPosition = 0;
    int m_nCode = 0;
    LRect m_rc{};
    int m_nStemX = 0;
};

class AccidentalColumnList
{
public:
    void Clear() { m_aEntries.clear(); }
    bool Empty() const { return m_aEntries.empty(); }
    void Append(const AccidentalColumn& entry) { m_aEntries.push_back(entry); }

    // Stacks the entries in entry order (under "Zig-zag" after exchanging
    // positions 1 and 3, 4 and 6, ...): an entry that meets an earlier one
    // moves left until its right edge touches that one's left edge, and the
    // search starts over. With `overlap` an earlier accidental of the same
    // position and code (code / 4 alike) lends its column instead. The
    // union of the entries.
    LRect Arrange(int rule, bool overlap);

    // The entries in their final order; valid after Arrange.
    const std::vector<AccidentalColumn>& Entries() const { return m_aEntries; }

private:
    std::vector<AccidentalColumn> m_aEntries;
};
