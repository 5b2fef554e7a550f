// Accidentals left of note heads drawn with Bravura (and the table again
// with LilyPond's font) on staves of three heights: each kind on a line and in a space as the chord's localization
// finds it, a barline beside a head or under a high chord's sign, two flats side by side, a sharp that
// two heads of a chord both find, and the flat test on a natural's lower
// half, also where the natural is another head's.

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
    int floor; // of the six places, as measured
};
constexpr std::array<Kind, 5> kKinds{{{"sharp", kGlyphSharp, kAccSharp, 5},
                                      {"natural", kGlyphNatural, kAccNatural, 3},
                                      {"flat", kGlyphFlat, kAccFlat, 5},
                                      {"double flat", kGlyphDoubleFlat, kAccDoubleFlat, 3},
                                      {"double sharp", kGlyphDoubleSharp, kAccDoubleSharp, 5}}};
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

// Counts the places (staff heights 32, 48, 64; a line and a space) where
// `place` (drawing a note with its sign and localizing it) gives `code`,
// adding the others to `misses`.
template <class Place> int CountRight(const char* name, int code, std::string& misses, Place place)
{
    int right = 0;
    for (int height : {32, 48, 64})
        for (int pos : {130, 131}) {
            CDrawnChordStaff staff(height);
            const int found = place(staff, pos);
            if (found == code)
                ++right;
            else
                misses += std::string(" ") + name + " h" + std::to_string(height) + " pos " + std::to_string(pos) +
                          ": " + std::to_string(found) + ";";
        }
    return right;
}

// Every kind on a line and in a space at staff heights 32, 48 and 64.
// Pinned per kind at what the rules give on Bravura: a sharp on a line
// passes the double sharp's points, but its uprights run on above and below
// the double sharp's window and the sharp stands; at height 32 the sharp,
// natural and double sharp in a space fail their stroke tests;
// the double flat at 32 and 48 reads as one flat where its second bowl
// ends too far left of the first.
TEST(AccidentalSearch, EachKindLeftOfAHeadGetsItsCode)
{
    std::string misses;
    for (const Kind& kind : kKinds) {
        const int right = CountRight(kind.name, kind.code, misses, [&](CDrawnChordStaff& staff, int pos) {
            return LocalizedCode(staff, NoteWithAccidental(staff, kind.glyph, pos));
        });
        std::cout << kind.name << ": " << right << " of 6\n";
        EXPECT_GE(right, kind.floor) << kind.name;
    }
    std::cout << "misses:" << misses << "\n";
}

// The same table drawn with LilyPond's font (Emmentaler) at the size whose
// black head is as tall as Bravura's on the staff. Pinned per kind at what
// the rules give on it: a sharp on a line is a sharp (its uprights run on
// beyond the double sharp's window), a natural at height 48 is lost;
// the double flat reads as one flat at height 32 and in a space at 64 (its
// left bowl, joined to the right flat's stem, is a second flat elsewhere
// once the bowl's walk may start at the window's end); its double sharp, whose arms cross thinly, is
// found once the blob's walk passes that waist; at height 32 most signs
// fail their stroke tests.
struct NamedKind {
    const char* name;
    const char* glyph;
    int code;
    int floor; // of the six places, as measured
};
constexpr std::array<NamedKind, 5> kLilyPondKinds{{{"sharp", "accidentals.sharp", kAccSharp, 4},
                                                   {"natural", "accidentals.natural", kAccNatural, 2},
                                                   {"flat", "accidentals.flat", kAccFlat, 4},
                                                   {"double flat", "accidentals.flatflat", kAccDoubleFlat, 3},
                                                   {"double sharp", "accidentals.doublesharp", kAccDoubleSharp, 4}}};

TEST(AccidentalSearch, EachKindLeftOfAHeadGetsItsCodeInLilyPondsFont)
{
    const std::string font = LilyPondFontPath();
    if (font.empty())
        GTEST_SKIP() << "LilyPond's font is not installed";
    std::string misses;
    for (const NamedKind& kind : kLilyPondKinds) {
        const int right = CountRight(kind.name, kind.code, misses, [&](CDrawnChordStaff& staff, int pos) {
            const int headHeight = MusicGlyphBox(kGlyphNoteheadBlack, staff.Height(), 0, 0).Height();
            const int em = 100 * headHeight / NamedGlyphBox(font, "noteheads.s2", 100).Height();
            const int y = staff.Y(pos);
            const LRect head = DrawNamedGlyph(staff.Image(), font, "noteheads.s2", em, kHeadX, y);
            const LRect sign = NamedGlyphBox(font, kind.glyph, em);
            DrawNamedGlyph(staff.Image(), font, kind.glyph, em, kHeadX - staff.Spacing() / 4 - sign.right, y);
            const LRect stem = staff.Stem(head.right - 2, y - 7 * staff.Spacing() / 2, y);
            return LocalizedCode(staff, {stem.left, stem.top, stem.right, head.bottom});
        });
        std::cout << "LilyPond " << kind.name << ": " << right << " of 6\n";
        EXPECT_GE(right, kind.floor) << kind.name;
    }
    std::cout << "misses:" << misses << "\n";
}

// A barline just left of a head is no flat's stem and no sharp's stroke;
// with a sign between a barline and the head, what is found lies right of
// the barline.
TEST(AccidentalSearch, ABarlineBesideAHeadIsNoAccidental)
{
    for (int height : {32, 48, 64})
        for (int pos : {130, 131}) {
            CDrawnChordStaff staff(height);
            const int s = staff.Spacing();
            staff.Stem(kHeadX - s / 2, staff.Y(136), staff.Y(128) + 2);
            EXPECT_EQ(LocalizedCode(staff, NoteWithAccidental(staff, 0, pos)), kNoAccidental)
                << "height " << height << " pos " << pos;
        }
    CDrawnChordStaff staff(48);
    const LRect stem = NoteWithAccidental(staff, kGlyphSharp, 131);
    const int sharpLeft = kHeadX - staff.Spacing() / 4 - GlyphAdvance(kGlyphSharp, 48);
    const LRect barline = staff.Stem(sharpLeft - staff.Spacing() / 2, staff.Y(136), staff.Y(128) + 2);
    CLocStave& stave = staff.Build({stem});
    CLocStem& chord = stave.GetStem(0);
    ASSERT_EQ(chord.Localize(staff.Page(), stave.m_Params, false), 1);
    ASSERT_NE(chord.m_Note[0].m_nAcc, kNoAccidental);
    EXPECT_GE(chord.m_Note[0].m_rcAcc.left, barline.right);
}

// A head on ledger lines above the staff keeps its sharp or flat when a
// barline crosses the staff under the sign: the barline is looked for in
// the rows where the sign stands, not in the staff's (before, it cut the
// window and the sign was lost; most sharps missed on the chords pages).
TEST(AccidentalSearch, ABarlineUnderAHighChordsSignLeavesTheSign)
{
    constexpr int kAboveTheStaff = 141; // the space above the second ledger line
    for (int height : {48, 64})
        for (const auto& [glyph, code] : {std::pair{kGlyphSharp, kAccSharp}, std::pair{kGlyphFlat, kAccFlat}}) {
            CDrawnChordStaff staff(height);
            const LRect stem = NoteWithAccidental(staff, glyph, kAboveTheStaff);
            const int signLeft = kHeadX - staff.Spacing() / 4 - GlyphAdvance(glyph, height);
            staff.Stem(signLeft + 1, staff.Y(136), staff.Y(128) + 2);
            EXPECT_EQ(LocalizedCode(staff, stem), code) << "height " << height << " code " << code;
        }
}

// Two heads a few rows apart that both see one sharp: it stays with one
// head only (the higher score; on a tie, the later head), and the other
// searches on further left and finds nothing.
TEST(AccidentalSearch, ASharpTwoHeadsFindStaysWithTheHigherScore)
{
    constexpr int kNearbyRows = 2;
    CDrawnChordStaff staff(48);
    const LRect head = staff.Head(kGlyphNoteheadBlack, kHeadX, 131);
    staff.Glyph(kGlyphSharp, kHeadX - staff.Spacing() / 4 - GlyphAdvance(kGlyphSharp, 48), 131);
    staff.Build({});
    const int h = StaffHeightAtStart(staff.Record());
    std::array<SRect, 2> rects{};
    const std::array<int, 2> positions{131, 131};
    std::array<int, 2> scores{};
    for (int k = 0; k < 2; ++k) {
        const int top = head.top + k * kNearbyRows;
        SetSRect(rects[static_cast<std::size_t>(k)], head.left, top, head.right, top + head.Height());
        const AccidentalHead one{head.left, top, top + head.Height(), positions[static_cast<std::size_t>(k)]};
        SRect out{};
        int code = 0;
        scores[static_cast<std::size_t>(k)] = RecognizeSharpOrNatural(staff.Page(), one, (2 * top + head.Height()) / 2,
                                                                      h, out, code, staff.Record());
    }
    ASSERT_GT(scores[0], 0);
    ASSERT_GT(scores[1], 0) << "both heads see the sharp alone";
    std::array<int, 2> codes{};
    ASSERT_EQ(FindAccidentalsForHeads(staff.Page(), rects, positions, codes, staff.Record()), 1);
    // On equal scores and equal column peaks the earlier head gives way.
    const int winner = scores[0] > scores[1] ? 0 : 1;
    EXPECT_EQ(codes[static_cast<std::size_t>(winner)], kAccSharp);
    EXPECT_EQ(codes[static_cast<std::size_t>(1 - winner)], 0);
}

// A thin natural before the upper head of a chord of a third (as a PDF
// page's engraver draws it: hairline strokes, the right one running down to
// the lower head's row): the lower head's flat test takes the natural's
// right stroke for a flat's stem and the lower head's own rim, where its
// box starts a few columns inside its ink, for the bowl. That flat is the
// natural's part: the upper head keeps the natural and the lower head has
// none (before, it got a flat, and every C of the measure read as C flat).
TEST(AccidentalSearch, AFlatInsideAnotherHeadsNaturalIsThatNatural)
{
    constexpr int kHeight = 88; // a staff space of 22 pixels, the page's
    constexpr int kHighPos = 135;
    constexpr int kLowPos = 133;
    for (int inside : {0, 1, 2, 3}) {
        CDrawnChordStaff staff(kHeight);
        const int space = staff.Spacing();
        const LRect high = staff.Head(kGlyphNoteheadBlack, kHeadX, kHighPos);
        const LRect low = staff.Head(kGlyphNoteheadBlack, kHeadX, kLowPos);
        const int right = kHeadX - space / 2;
        const int left = right - 6 * space / 11; // 12 pixels, as on the page
        const int y = staff.Y(kHighPos);
        DrawBar(staff.Image(), left, y - 3 * space / 2 + 2, left + 2, y + 3 * space / 4);
        DrawBar(staff.Image(), right, y - space + 2, right + 2, y + 3 * space / 2);
        DrawBar(staff.Image(), left, y - space / 2, right + 2, y - space / 2 + 4);
        DrawBar(staff.Image(), left, y + space / 2, right + 2, y + space / 2 + 4);
        staff.Build({});
        std::array<SRect, 2> rects{};
        SetSRect(rects[0], high.left + inside, high.top, high.right, high.bottom);
        SetSRect(rects[1], low.left + inside, low.top, low.right, low.bottom);
        const std::array<int, 2> positions{kHighPos, kLowPos};
        std::array<int, 2> codes{};
        FindAccidentalsForHeads(staff.Page(), rects, positions, codes, staff.Record());
        EXPECT_EQ(codes[0], kAccNatural) << "box " << inside << " columns inside";
        EXPECT_EQ(codes[1], 0) << "box " << inside << " columns inside";
    }
}

} // namespace
