// Marks above and below chords drawn with Bravura: tenuto lines, staccato
// dots and accents found where they were drawn and nowhere else, a window
// wholly off the page, and tenutos withdrawn by a line found later.

#include "drawn_chord_staff.h"

#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/wedge_trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

constexpr char32_t kGlyphAccentAbove = 0xE4A0;
constexpr char32_t kGlyphAccentBelow = 0xE4A1;
constexpr char32_t kGlyphStaccatoAbove = 0xE4A2;
constexpr char32_t kGlyphStaccatoBelow = 0xE4A3;
constexpr char32_t kGlyphTenutoAbove = 0xE4A4;
constexpr char32_t kGlyphTenutoBelow = 0xE4A5;
constexpr char32_t kGlyphMarcatoAbove = 0xE4AC;
constexpr char32_t kGlyphMarcatoBelow = 0xE4AD;
constexpr char32_t kGlyphFermataAbove = 0xE4C0;
constexpr char32_t kGlyphFermataBelow = 0xE4C1;
constexpr char32_t kGlyphDownBow = 0xE610;
constexpr char32_t kGlyphUpBow = 0xE612;
constexpr int kMarkedHeadX = 300;

// A chord of one black head with a stem, and its group rectangle.
struct DrawnChord {
    LRect head;
    LRect stem;
    SRect group{};
};

// A head at `pos` with an up stem (down when `down`), and marks drawn a
// space beyond the head (below an up stem, above a down one) centred on
// the head.
DrawnChord DrawChord(CDrawnChordStaff& staff, int pos, bool down)
{
    DrawnChord chord;
    chord.head = staff.Head(kGlyphNoteheadBlack, kMarkedHeadX, pos);
    const int s = staff.Spacing();
    chord.stem = down ? staff.Stem(chord.head.left, staff.Y(pos), staff.Y(pos) + 7 * s / 2)
                      : staff.Stem(chord.head.right - 2, staff.Y(pos) - 7 * s / 2, staff.Y(pos));
    SetSRect(chord.group, std::min(chord.head.left, chord.stem.left), std::min(chord.head.top, chord.stem.top),
             std::max(chord.head.right, chord.stem.right), std::max(chord.head.bottom, chord.stem.bottom));
    return chord;
}

// The mark `glyph` centred over the head, `pos` giving its staff position.
void DrawMark(CDrawnChordStaff& staff, const DrawnChord& chord, char32_t glyph, int pos)
{
    const int width = GlyphAdvance(glyph, staff.Height());
    staff.Glyph(glyph, (chord.head.left + chord.head.right - width) / 2, pos);
}

struct Mark {
    const char* name;
    char32_t glyph;
    bool down;  // the chord's stem goes down: the mark stands above
    int offset; // the mark's position from the head's
    std::uint32_t bit;
    int smallest; // the smallest staff height at which it is found
};
constexpr int kNever = 1000;

class ChordMarks : public ::testing::TestWithParam<int>
{
};

// Each mark at staff heights 32, 48 and 64 with the head off the staff
// (below it for marks below, above it for marks above), so that the
// staff lines do not cross the mark; no other bit is ever set. Pinned at
// what the rules give with the drawn staff's stroke base of 10: Bravura's
// staccato dot is 4 pixels across at height 48 and 3 at 32, where the dot
// finder's smallest dot of 4 does not take it; the accent's strokes at 32
// are shorter than the wedge test accepts. A marcato's strokes are traced
// by the column whose run reaches furthest toward the opening: the thin
// arm's runs are short, so both traces follow the thick arm, and the
// strokes' traces do not differ enough (the marcato above below height
// 64, the one below at every height).
TEST_P(ChordMarks, EachMarkSetsItsBitOnly)
{
    const int height = GetParam();
    for (const Mark& m : {Mark{"tenuto below", kGlyphTenutoBelow, false, -3, kMarkTenutoBelow, 32},
                          Mark{"tenuto above", kGlyphTenutoAbove, true, 3, kMarkTenutoAbove, 32},
                          Mark{"staccato below", kGlyphStaccatoBelow, false, -2, kMarkStaccatoBelow, 64},
                          Mark{"staccato above", kGlyphStaccatoAbove, true, 2, kMarkStaccatoAbove, 64},
                          Mark{"accent below", kGlyphAccentBelow, false, -3, kMarkAccentBelow, 48},
                          Mark{"accent above", kGlyphAccentAbove, true, 3, kMarkAccentAbove, 48},
                          Mark{"marcato below", kGlyphMarcatoBelow, false, -3, kMarkWedgeBelow, kNever},
                          Mark{"marcato above", kGlyphMarcatoAbove, true, 3, kMarkWedgeAbove, 64}}) {
        SCOPED_TRACE(std::string(m.name) + " at height " + std::to_string(height));
        CDrawnChordStaff staff(height);
        const int pos = m.down ? 140 : 122;
        const DrawnChord chord = DrawChord(staff, pos, m.down);
        DrawMark(staff, chord, m.glyph, pos + m.offset);
        CLocStave& stave = staff.Build({});
        const int a = staff.Record().strokeBase;
        const int w = stave.m_Params.m_nHeadWidthA;
        std::int16_t* rows = stave.m_Params.GetTrBuf(5);
        std::int16_t* edges = stave.m_Params.GetTrBuf(4);
        const int yTop = staff.Y(136);
        const int yBottom = staff.Y(128);
        SRect above{}, below{};
        std::uint32_t bits = FindTenutos(staff.Page(), chord.group, a, w, rows, above, below);
        bits |= FindStaccatos(staff.Page(), chord.group, a, rows, edges, above, below);
        bits |= FindAccentsA(staff.Page(), chord.group, a, w, yTop, yBottom, rows, edges, above, below);
        bits |= FindAccentsB(staff.Page(), chord.group, a, w, yTop, yBottom, above, below);
        EXPECT_EQ(bits, height >= m.smallest ? m.bit : 0u);
    }
}
INSTANTIATE_TEST_SUITE_P(Heights, ChordMarks, ::testing::Values(32, 48, 64));

TEST(ChordMarksEdges, AWindowOffThePageFindsNothing)
{
    CDrawnChordStaff staff(48);
    CLocStave& stave = staff.Build({});
    SRect group{};
    SetSRect(group, 900, 1100, 920, 1130); // right of and below the 800 x 1000 page
    SRect above{}, below{};
    std::int16_t* rows = stave.m_Params.GetTrBuf(5);
    std::int16_t* edges = stave.m_Params.GetTrBuf(4);
    EXPECT_EQ(FindTenutos(staff.Page(), group, 10, 14, rows, above, below), 0u);
    EXPECT_EQ(FindStaccatos(staff.Page(), group, 10, rows, edges, above, below), 0u);
    EXPECT_EQ(FindAccentsA(staff.Page(), group, 10, 14, 400, 448, rows, edges, above, below), 0u);
    EXPECT_EQ(FindAccentsB(staff.Page(), group, 10, 14, 400, 448, above, below), 0u);
}

// Staccato dots both below and above a chord: only the one below counts.
TEST(ChordMarksEdges, DotsBelowAndAboveSetOnlyTheBitBelow)
{
    for (const bool dotBelow : {true, false}) {
        CDrawnChordStaff staff(64);
        const DrawnChord chord = DrawChord(staff, 140, false);
        if (dotBelow)
            DrawMark(staff, chord, kGlyphStaccatoBelow, 138);
        DrawMark(staff, chord, kGlyphStaccatoAbove, 148); // half a space above the stem's top
        CLocStave& stave = staff.Build({});
        SRect above{}, below{};
        const std::uint32_t bits =
            FindStaccatos(staff.Page(), chord.group, staff.Record().strokeBase, stave.m_Params.GetTrBuf(5),
                          stave.m_Params.GetTrBuf(4), above, below);
        EXPECT_EQ(bits, dotBelow ? kMarkStaccatoBelow : kMarkStaccatoAbove);
    }
}

// A tenuto taken above or below a chord is withdrawn when a line found
// later meets it; one elsewhere stays.
TEST(ChordMarksEdges, ALineFoundLaterWithdrawsTheTenutoItMeets)
{
    CLocStaveParams params;
    params.m_nStaffHeight = 48;
    CLocStem stem;
    stem.Reset();
    stem.m_dwMarks = kMarkTenutoAbove | kMarkTenutoBelow | kMarkStaccatoBelow;
    stem.m_rcMark[8] = {290, 300, 310, 303};
    stem.m_rcMark[9] = {290, 480, 310, 483};
    EXPECT_EQ(stem.MatchPendingMarks(LRect{286, 474, 314, 476}, params), 1) << "4 rows above, within (48 + 5) / 10";
    EXPECT_EQ(stem.m_dwMarks, kMarkTenutoAbove | kMarkStaccatoBelow);
    EXPECT_EQ(stem.MatchPendingMarks(LRect{286, 280, 314, 282}, params), 0) << "18 rows above";
    EXPECT_EQ(stem.m_dwMarks, kMarkTenutoAbove | kMarkStaccatoBelow);
    stem.m_dwMarks = kMarkStaccatoBelow;
    EXPECT_EQ(stem.MatchPendingMarks(LRect{290, 480, 310, 483}, params), 0) << "no tenuto to withdraw";
}

// A wedge whose strokes are shorter than a rows is no accent: the marcato
// found at height 64 (strokes of 16 rows) with a stroke base of 10 is
// refused with one of 20, the window kept as it was.
TEST(ChordMarksEdges, AWedgeShorterThanTheStrokeBaseIsNoAccent)
{
    CDrawnChordStaff staff(64);
    const DrawnChord chord = DrawChord(staff, 140, true);
    DrawMark(staff, chord, kGlyphMarcatoAbove, 143);
    CLocStave& stave = staff.Build({});
    const int w = stave.m_Params.m_nHeadWidthA;
    SRect window{};
    SetSRect(window, chord.group.left, std::min<int>(chord.group.top, staff.Y(136)) - 60, chord.group.right,
             chord.group.top);
    SRect out{};
    int widthLeft = 0, widthRight = 0;
    EXPECT_EQ(TraceWedge(staff.Page(), window, 10, w, 0, out, widthLeft, widthRight), 1);
    EXPECT_GT(widthLeft, 0);
    EXPECT_EQ(TraceWedge(staff.Page(), window, 20, w, 0, out, widthLeft, widthRight), 0);
}

// The chord's marks as FindNoteMarks gives them, bowings searched when
// `bowings`.
std::uint32_t NoteMarks(CDrawnChordStaff& staff, const DrawnChord& chord, bool bowings)
{
    CLocStave& stave = staff.Build({chord.stem});
    CLocStem& stem = stave.GetStem(0);
    stem.m_rcHeads = chord.head;
    return stem.FindNoteMarks(staff.Page(), stave.m_Params, bowings) != 0 ? stem.m_dwMarks : 0u;
}

// Fermatas and bowings through the whole search at three staff heights;
// with the Bowings option off no bowing bit is ever set. Pinned at what
// the rules give on Bravura: the fermata's arc at height 32 fails, as does
// the up-bow's wedge below 64.
TEST(ChordMarksEdges, FermatasAndBowings)
{
    for (const int height : {32, 48, 64})
        for (const Mark& m : {Mark{"fermata above", kGlyphFermataAbove, true, 4, kMarkFermataUp, 48},
                              Mark{"fermata below", kGlyphFermataBelow, false, -4, kMarkFermataDown, 48},
                              Mark{"down-bow", kGlyphDownBow, true, 4, kMarkBowBar, 32},
                              Mark{"up-bow", kGlyphUpBow, true, 4, kMarkBowWedge, 64}}) {
            for (const bool bowings : {true, false}) {
                SCOPED_TRACE(std::string(m.name) + " at height " + std::to_string(height) +
                             (bowings ? " with bowings" : " without"));
                CDrawnChordStaff staff(height);
                const int pos = m.down ? 140 : 122;
                const DrawnChord chord = DrawChord(staff, pos, m.down);
                DrawMark(staff, chord, m.glyph, pos + m.offset);
                const bool bowing = (m.bit & (kMarkBowBar | kMarkBowWedge)) != 0;
                const bool found = height >= m.smallest && (bowings || !bowing);
                EXPECT_EQ(NoteMarks(staff, chord, bowings), found ? m.bit : 0u);
            }
        }
}

// A fermata above the chord keeps a staccato dot under it from counting.
TEST(ChordMarksEdges, AFermataSuppressesStaccato)
{
    for (const bool fermata : {true, false}) {
        CDrawnChordStaff staff(64);
        const DrawnChord chord = DrawChord(staff, 140, true);
        DrawMark(staff, chord, kGlyphStaccatoAbove, 142);
        if (fermata)
            DrawMark(staff, chord, kGlyphFermataAbove, 146);
        EXPECT_EQ(NoteMarks(staff, chord, false), fermata ? kMarkFermataUp : kMarkStaccatoAbove);
    }
}

} // namespace
