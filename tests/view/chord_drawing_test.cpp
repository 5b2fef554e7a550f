// Chords found by their ink on a staff of 400 units (a space of 100 pixels
// and a unit of 13 at 1:1): heads where the music font's metadata puts
// them, stem lines, ledger lines, rests, heads written in the staff below,
// against the staff metrics.

#include "staff_drawing_fixture.h"

#include "store/note_heads.h"
#include "view/notation_drawing.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kNoteheadBlack = 13;
constexpr int kWholeHead = 11;
// The stems of these tests stand at stave x 300.
constexpr int kStemX = 300;

// A staff drawing whose chords are drawn by the notation drawing.
struct ChordDrawing : StaffDrawing {
    explicit ChordDrawing(int staves = 1) : StaffDrawing(staves)
    {
        renderer.m_pSeams = &notation;
        NewImage();
    }
    // One stem of one note at the position; `box` is the stem's box.
    int Note(int position, std::uint8_t shape, SRect box, std::uint8_t value = 4,
             std::uint8_t placement = 0, int stave = 0)
    {
        StemPlan plan;
        plan.direction = shape;
        plan.value = value;
        plan.box = box;
        plan.notes = {NotePlan{position, placement}};
        const int chord = Writer(stave).Chord(kStemX, {plan});
        Record(stave, chord + 24)[18] = static_cast<std::uint8_t>(shape | 0x10);
        return chord;
    }
    int Rest(std::uint8_t value, int top)
    {
        StemPlan plan;
        plan.value = value;
        plan.notes.clear();
        plan.box = StaveBox(kStemX, top, kStemX + 100, top + 100);
        const int chord = Writer().Chord(kStemX, {plan});
        Record(0, chord + 24)[18] = 0;
        return chord;
    }
    // The runs of dark pixels down the page column x.
    int DarkRuns(int x, int top, int bottom) const
    {
        int runs = 0;
        bool inside = false;
        for (int y = top; y < bottom; ++y) {
            const bool dark = DarkAt(x, y);
            runs += dark && !inside ? 1 : 0;
            inside = dark;
        }
        return runs;
    }
    CNotationDrawing notation{score, renderer};
};

// Where a head's line or space lies below the staff's top, pixels.
int PositionTop(int position)
{
    return (136 - position) * kStaffSpace / 2;
}

} // namespace

TEST(ChordDrawing, ABlackHeadInksWhereTheFontPutsItsGlyph)
{
    ChordDrawing d;
    // A stem without a direction draws no stem line: the head alone.
    d.Note(132, 0, StaveBox(kStemX, 150, kStemX + 120, 250));
    ASSERT_EQ(d.DrawRow(), 1);
    const std::optional<QRect> ink = d.Ink();
    ASSERT_TRUE(ink);
    const std::optional<QSizeF> glyph = MetadataInk(kNoteheadBlack, kStaffSpace);
    ASSERT_TRUE(glyph);
    EXPECT_NEAR(ink->width(), glyph->width(), 3);
    EXPECT_NEAR(ink->height(), glyph->height(), 3);
    // Centred on the middle line (half a unit low, as the line is a unit
    // thick), its right edge a unit right of the stem x.
    EXPECT_NEAR(ink->center().y(), kStaffTop + PositionTop(132) + kStaffUnit / 2, 2);
    EXPECT_NEAR(ink->right() + 1, kStaffLeft + kStemX + kStaffUnit, 2);
}

TEST(ChordDrawing, StemLines)
{
    struct Row {
        const char* name;
        std::uint8_t value;
        std::uint8_t shape;
        int stemTop; // stave y of the line's top edge; 0: no line
    };
    const Row rows[] = {
        {"a quarter's up stem from its box top", 4, kStemUp, -150},
        {"a beamed stem ends a quarter space short", 4, kStemUp | kStemBeamed, -150 + 25},
        {"a half note has one", 3, kStemUp, -150},
        {"a whole note has none", 2, kStemUp, 0},
        {"a double whole has none", 1, kStemUp, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChordDrawing d;
        d.Note(132, row.shape, StaveBox(kStemX, -150, kStemX + 120, 250), row.value);
        d.DrawRow();
        // The row 100 above the staff: only a stem reaches it.
        const std::vector<int> columns = d.DarkColumns(kStaffTop - 100);
        if (row.stemTop == 0) {
            EXPECT_TRUE(columns.empty());
            continue;
        }
        ASSERT_FALSE(columns.empty());
        EXPECT_EQ(static_cast<int>(columns.size()), kStaffUnit) << "one unit wide";
        const std::optional<QRect> head =
            d.Ink(IsDark, QRect(kStaffLeft, kStaffTop + 150, 600, 100));
        ASSERT_TRUE(head);
        EXPECT_NEAR(columns.back(), head->right(), 1) << "at the head's right edge";
        const std::optional<QRect> stem =
            d.Ink(IsDark, QRect(columns.front(), kStaffTop - 400, kStaffUnit, 400));
        ASSERT_TRUE(stem);
        EXPECT_NEAR(stem->top(), kStaffTop + row.stemTop, 1);
    }
}

TEST(ChordDrawing, LedgerLinesAreCountedByTheirInk)
{
    struct Row {
        const char* name;
        int position;
        int lines;
    };
    const Row rows[] = {
        {"on the staff: none", 130, 0},
        {"the space below: none", 127, 0},
        {"three lines below", 121, 3},
        {"two lines above, in the space over the second", 141, 2},
    };
    const std::optional<QSizeF> head = MetadataInk(kWholeHead, kStaffSpace);
    ASSERT_TRUE(head);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChordDrawing d;
        d.Note(row.position, 0, StaveBox(kStemX, 0, kStemX + 120, 400), 2);
        d.DrawRow();
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        if (row.lines == 0) {
            EXPECT_NEAR(ink->width(), head->width(), 3) << "the head alone";
            continue;
        }
        // Ledger lines reach half a space past the head on either side.
        EXPECT_NEAR(ink->width(), head->width() + kStaffSpace, 4);
        EXPECT_EQ(d.DarkRuns(ink->left() + 3, kStaffTop - 450, kStaffTop + 850), row.lines);
    }
}

TEST(ChordDrawing, RestsBetweenTheLinesTakeTheirPlaces)
{
    struct Row {
        const char* name;
        std::uint8_t value;
        int top;
        bool bottomEdge; // the ink's bottom, else its top
        int expected;    // stave y
    };
    const Row rows[] = {
        {"a whole rest hangs from the second line", 2, 120, false, 100},
        {"a whole rest above the staff stays", 2, -300, false, -300},
        {"a half rest sits on the middle line", 3, 130, true, 2 * kStaffSpace + kStaffUnit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChordDrawing d;
        d.Rest(row.value, row.top);
        d.DrawRow();
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        if (row.bottomEdge)
            EXPECT_NEAR(ink->bottom() + 1, kStaffTop + row.expected, 2);
        else
            EXPECT_NEAR(ink->top(), kStaffTop + row.expected, 2);
    }
}

TEST(ChordDrawing, AHeadWrittenInTheStaffBelowIsDrawnThere)
{
    // Two staves 600 apart: the second staff's top lies 1000 below the
    // first's. The head sits in the space over that staff's second ledger
    // line above.
    ChordDrawing d(2);
    d.Note(141, 0, StaveBox(kStemX, 0, kStemX + 120, 400), 2, kHeadInStaveBelow);
    d.DrawRow();
    const int below = kStaffTop + 1000;
    const int centre = below + PositionTop(141) + kStaffUnit / 2;
    const std::optional<QRect> head =
        d.Ink(IsDark, QRect(kStaffLeft, centre - 45, 1000, 90));
    ASSERT_TRUE(head);
    EXPECT_NEAR(head->center().y(), centre, 3);
    const std::optional<QRect> ink = d.Ink();
    ASSERT_TRUE(ink);
    EXPECT_EQ(d.DarkRuns(ink->left() + 3, below - 450, below), 2)
        << "the ledger lines of the staff below";
    EXPECT_FALSE(d.Ink(IsDark, QRect(kStaffLeft, kStaffTop - 450, 1000, 1000)))
        << "nothing in its own staff";
}

TEST(ChordDrawing, AHeadMarkedForAStaffTheSystemLacksStaysInItsOwn)
{
    ChordDrawing d(1);
    d.Note(132, 0, StaveBox(kStemX, 0, kStemX + 120, 400), 2, kHeadInStaveBelow);
    d.DrawRow();
    const std::optional<QRect> ink = d.Ink();
    ASSERT_TRUE(ink);
    EXPECT_NEAR(ink->center().y(), kStaffTop + PositionTop(132) + kStaffUnit / 2, 3);
}
