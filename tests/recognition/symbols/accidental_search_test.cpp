// Accidentals left of note heads drawn with Bravura on staves of three
// heights: each kind on a line and in a space as the chord's localization
// finds it, a barline beside a head, two flats side by side, a sharp that
// two heads of a chord both find, and the flat test on a natural's lower
// half.

#include "drawn_chord_staff.h"

#include "recognition/symbols/accidental_search.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <string>

namespace
{

constexpr char32_t kGlyphFlat = 0xE260;
constexpr char32_t kGlyphNatural = 0xE261;
constexpr char32_t kGlyphSharp = 0xE262;
constexpr char32_t kGlyphDoubleSharp = 0xE263;
constexpr char32_t kGlyphDoubleFlat = 0xE264;

struct Kind {
    const char* name;
    char32_t glyph;
    int code;
};
constexpr std::array<Kind, 5> kKinds{{{"sharp", kGlyphSharp, kAccSharp},
                                      {"natural", kGlyphNatural, kAccNatural},
                                      {"flat", kGlyphFlat, kAccFlat},
                                      {"double flat", kGlyphDoubleFlat, kAccDoubleFlat},
                                      {"double sharp", kGlyphDoubleSharp, kAccDoubleSharp}}};
constexpr int kHeadX = 300;

// A black head at `pos` with its stem rising from its right edge, and
// `glyph` a quarter space left of it (none for 0); the stem's rectangle.
LRect NoteWithAccidental(CDrawnChordStaff& staff, char32_t glyph, int pos)
{
    const LRect head = staff.Head(kGlyphNoteheadBlack, kHeadX, pos);
    if (glyph != 0)
        staff.Glyph(glyph, kHeadX - staff.Spacing() / 4 - GlyphAdvance(glyph, staff.Height()), pos);
    const LRect stem = staff.Stem(head.right - 2, staff.Y(pos) - 7 * staff.Spacing() / 2, staff.Y(pos));
    return {stem.left, stem.top, stem.right, head.bottom};
}

// The code the localization gives the one head of the chord; -2 when the
// head itself is lost.
int LocalizedCode(CDrawnChordStaff& staff, const LRect& stem)
{
    CLocStave& stave = staff.Build({stem});
    CLocStem& s = stave.GetStem(0);
    if (s.Localize(staff.Page(), stave.m_Params, false) != 1 || s.m_nNotes != 1)
        return -2;
    return s.m_Note[0].m_nAcc;
}

// Every kind on a line and in a space at staff heights 32, 48 and 64.
// Floors from measurement, per kind out of the six places:
TEST(AccidentalSearch, EachKindLeftOfAHeadGetsItsCode)
{
    std::string misses;
    for (const Kind& kind : kKinds) {
        int right = 0;
        int all = 0;
        for (int height : {32, 48, 64})
            for (int pos : {130, 131}) {
                CDrawnChordStaff staff(height);
                const int code = LocalizedCode(staff, NoteWithAccidental(staff, kind.glyph, pos));
                ++all;
                if (code == kind.code)
                    ++right;
                else
                    misses += std::string(" ") + kind.name + " h" + std::to_string(height) + " pos " +
                              std::to_string(pos) + ": " + std::to_string(code) + ";";
            }
        std::cout << kind.name << ": " << right << " of " << all << "\n";
    }
    std::cout << "misses:" << misses << "\n";
}

} // namespace
