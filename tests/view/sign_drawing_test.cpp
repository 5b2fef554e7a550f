// Signs and markings found by their ink: clefs, key signatures, trills,
// hairpins, pedal lines, arpeggios, repeat words, dynamics and the
// articulations of a stem, on a staff of 400 units (a space of 100 pixels at
// 1:1), against the staff metrics and the music font's metadata.

#include "staff_drawing_fixture.h"

#include "platform/text_font_sel.h"
#include "store/pedal_group.h"

#include <gtest/gtest.h>

// Draws signs from hand-built stave records and measures the pixels they leave. A typical test
// makes a fresh image, writes a record with its box and type bytes, draws the row, and then
// searches the whole image or a band of it for ink. The bytes must be set before drawing, as they
// choose the glyph, count or style. Expected sizes come from the font's metadata and expected
// places from the staff constants, with a few pixels allowed for rounding. Pedal lines are built
// through their group class, and articulations are drawn by calling the renderer directly with the
// music font selected.
TEST(ClefDrawing, ATrebleClefStandsWithItsInkTopAtMinus120)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    // The box top is 30 percent of the staff height above the top line, 400 * 30 / 100 = 120,
    // which is the treble clef's own height in the table test below.
    const int clef = writer.Record(OT_CLEF, StaveBox(100, -120, 360, 580));
    writer.At(clef)[16] = 1;
    EXPECT_EQ(d.DrawRow(), 1);
    // Any ink, however faint: the black box's top is where the outline
    // begins, within the pixel the font's metrics round it to.
    const std::optional<QRect> ink = d.Ink(AnyInk);
    ASSERT_TRUE(ink);
    EXPECT_NEAR(ink->top(), kStaffTop - 120, 1);
    EXPECT_NEAR(ink->left(), kStaffLeft + 100, 1);
    const std::optional<QSizeF> expected = MetadataInk(24, kStaffSpace);
    ASSERT_TRUE(expected);
    EXPECT_NEAR(ink->height(), expected->height(), 3);
    EXPECT_NEAR(ink->width(), expected->width(), 3);
}

TEST(ClefDrawing, ClefsTakeTheirGlyphAndHeightFromTheTable)
{
    struct Row {
        const char* name;
        int code;
        int glyph;
        // Height of the ink's top below the staff's top line, in percent of the staff height;
        // negative values lie above it. Alto and tenor share glyph 26, so only this value tells
        // them apart.
        int percent;
    } rows[] = {
        {"bass", 2, 25, 0},
        {"alto", 4, 26, 0},
        {"tenor", 5, 26, -25},
        {"small bass change", 130, 28, 7},
        {"small alto change", 132, 29, 18},
        {"an unknown code: treble", 77, 24, -30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        // The same box serves every row, though the expected tops differ, so the height has to
        // come from the clef code and not from the box.
        const int clef = writer.Record(OT_CLEF, StaveBox(100, -200, 400, 600));
        writer.At(clef)[16] = static_cast<std::uint8_t>(row.code);
        d.DrawRow();
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        // Adding 50 rounds to the nearest pixel for positive values: 18 percent gives 7250 / 100 =
        // 72. Negative ones truncate towards zero, so -25 percent gives -99, and the tolerance of
        // one pixel covers the difference.
        EXPECT_NEAR(ink->top(), kStaffTop + (kStaffHeight * row.percent + 50) / 100, 1);
        const std::optional<QSizeF> expected = MetadataInk(row.glyph, kStaffSpace);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(ink->height(), expected->height(), 3);
    }
}

TEST(ClefDrawing, OctaveClefsCarryTheirEightAboveOrBelow)
{
    // Code 6 has its eight above and code 7 below, so each is checked at the one box edge that the
    // eight reaches.
    for (const int code : {6, 7}) {
        SCOPED_TRACE(code);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int clef = writer.Record(OT_CLEF, StaveBox(100, -300, 400, 700));
        writer.At(clef)[16] = static_cast<std::uint8_t>(code);
        d.DrawRow();
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        // The eight lies beyond the clef's own ink: at the box top above it,
        // ending at the box bottom below it.
        if (code == 6)
            EXPECT_NEAR(ink->top(), kStaffTop - 300, 1);
        else
            EXPECT_NEAR(ink->bottom(), kStaffTop + 700, 2);
    }
}

TEST(KeySignatureDrawing, FourSharpsToTwoCancelTheThirdAndFourthThenDrawTwoSharps)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    const int key = writer.Record(OT_KYSG, StaveBox(300, -100, 900, 500));
    std::uint8_t* k = writer.At(key);
    // Bytes 18 and 19 hold the kind and count of the naturals, 20 and 21 those of the new signs,
    // and 22 the clef. Kind 16 is sharps and 1 is flats. As both kinds match here, the naturals
    // start after the signs that remain: with two sharps kept, they fall on the third and fourth.
    k[18] = 16;
    k[19] = 2;
    k[20] = 16;
    k[21] = 2;
    k[22] = 1;
    d.DrawRow();
    const double natural = MetadataInk(39, kStaffSpace)->width();
    const double sharp = MetadataInk(31, kStaffSpace)->width();
    // Treble sharps sit on 136 133 137 134: the naturals on the third and
    // fourth (137, 134), each followed by half its width, then sharps on the
    // first and second (136, 133) side by side.
    struct Sign {
        // Offset from the signature's left edge. A natural advances by one and a half widths and a
        // sharp by one, so the first sharp starts at 2 * 1.5 = 3 natural widths.
        double left;
        double width;
        int position;
    } signs[] = {
        {0, natural, 137},
        {1.5 * natural, natural, 134},
        {3 * natural, sharp, 136},
        {3 * natural + sharp, sharp, 133},
    };
    for (const Sign& sign : signs) {
        SCOPED_TRACE(sign.position);
        const int left = kStaffLeft + 300 + static_cast<int>(sign.left);
        // The band is 4 pixels narrower than the sign on each side, to keep a neighbour's ink out
        // of the measured height.
        const QRect band(QPoint(left + 4, kStaffTop - 300),
                         QPoint(left + static_cast<int>(sign.width) - 4, kStaffTop + 700));
        const std::optional<QRect> ink = d.Ink({}, band);
        ASSERT_TRUE(ink);
        // Each position is half a space, 50 pixels, counted down from 136 on the top line: 134
        // gives 804 / 8 = 100 and 133 gives 1204 / 8 = 150.
        const int lineY = kStaffTop + ((136 - sign.position) * kStaffHeight + 4) / 8;
        EXPECT_NEAR((ink->top() + ink->bottom()) / 2.0, lineY, 6);
    }
    const QRect all = *d.Ink();
    EXPECT_EQ(all.left(), kStaffLeft + 300);
    // Two naturals with their gaps take 3 natural widths, and the two sharps add one width each.
    EXPECT_NEAR(all.right() - all.left(), 3 * natural + 2 * sharp, 6);
}

TEST(KeySignatureDrawing, CountsAndClefsFromFilesStayInsideTheTable)
{
    // Each call draws one signature into its own image and returns the bounds of its ink, so that
    // results can be compared as whole rectangles.
    const auto draw = [](int clef, int naturals, int count, bool flats) {
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int key = writer.Record(OT_KYSG, StaveBox(300, -200, 1900, 600));
        std::uint8_t* k = writer.At(key);
        // The naturals are marked as flats. With flats drawn as well they start at the index of
        // the new count, while with sharps their count is zero.
        k[18] = 1;
        k[19] = static_cast<std::uint8_t>(naturals);
        k[20] = static_cast<std::uint8_t>(flats ? 1 : 16);
        k[21] = static_cast<std::uint8_t>(count);
        k[22] = static_cast<std::uint8_t>(clef);
        d.DrawRow();
        return *d.Ink();
    };
    const double flat = MetadataInk(35, kStaffSpace)->width();
    const double natural = MetadataInk(39, kStaffSpace)->width();
    // Seven flats at most, however many the record counts.
    EXPECT_NEAR(draw(1, 0, 250, true).width(), 7 * flat, 8);
    // Naturals of the same kind from index 6 on: only the seventh position
    // exists, then six flats.
    EXPECT_NEAR(draw(1, 9, 6, true).width(), 1.5 * natural + 6 * flat, 8);
    // Clef codes 0 and 11 and unknown ones take the treble row.
    const QRect treble = draw(1, 0, 3, false);
    // Comparing whole rectangles covers the signs' heights as well as their width, and the height
    // is what a different clef row changes.
    EXPECT_EQ(draw(0, 0, 3, false), treble);
    EXPECT_EQ(draw(11, 0, 3, false), treble);
    EXPECT_EQ(draw(200, 0, 3, false), treble);
    // Without this check the three equalities above would also hold if the clef byte had no effect
    // at all.
    EXPECT_NE(draw(2, 0, 3, false), treble) << "the bass row differs";
}

TEST(TrillDrawing, ANarrowTrillDrawsOnlyItsGlyphAWideOneItsWavyLine)
{
    const QSizeF trill = *MetadataInk(70, kStaffSpace);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        // The narrow box leaves 40 pixels beside the glyph, too little for any of the wavy line;
        // the wide one is 1000 pixels across.
        const int right = wide ? 200 + 1000 : 200 + static_cast<int>(trill.width()) + 40;
        const int record = writer.Record(OT_TRIL, StaveBox(200, -250, right, -150));
        writer.At(record)[18] = 1;
        d.DrawRow();
        const QRect ink = *d.Ink();
        EXPECT_EQ(ink.left(), kStaffLeft + 200);
        if (!wide) {
            EXPECT_NEAR(ink.width(), trill.width(), 3);
            continue;
        }
        // The wavy line has to end within the last two spaces of the box, 200 pixels, but may not
        // run past its right edge.
        EXPECT_GT(ink.right(), kStaffLeft + right - 2 * kStaffSpace);
        EXPECT_LE(ink.right(), kStaffLeft + right);
    }
}

TEST(HairpinDrawing, ACrescendoOpensRightAnyOtherKindLeft)
{
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int record = writer.Record(OT_DYNA, StaveBox(200, 500, 1000, 700));
        writer.At(record)[18] = static_cast<std::uint8_t>(kind);
        d.DrawRow();
        const int left = kStaffLeft + 200;
        const int right = kStaffLeft + 1000;
        // The open end has ink at both corners of the box, the closed end only at mid-height, 600
        // between 500 and 700.
        const int open = kind == 1 ? right : left;
        const int point = kind == 1 ? left : right;
        EXPECT_TRUE(d.DarkAt(open, kStaffTop + 500));
        EXPECT_TRUE(d.DarkAt(open, kStaffTop + 700));
        EXPECT_TRUE(d.DarkAt(point, kStaffTop + 600));
        // Near the corners of the closed end there must be no ink. A hairpin drawn the wrong way
        // round, or a plain box, would fail here or at the next line.
        EXPECT_FALSE(d.DarkAt(point, kStaffTop + 510));
        EXPECT_FALSE(d.DarkAt(point, kStaffTop + 690));
    }
}

TEST(PedalLineDrawing, StylesDrawTheirOutlineAndReleasePoints)
{
    StaffDrawing d;
    d.NewImage();
    // The stave is selected before the group is built on the store, and the test stops if that
    // fails.
    ASSERT_TRUE(d.store.SelectStave(0, 0, 0, 0, 0));
    TestScoreHost host(d.store);
    CPedalGroup pedal(&host, 0);
    // Page rectangle under the staff, a release point 400 in.
    const int start = pedal.Insert({kStaffLeft + 200, kStaffTop + 500, kStaffLeft + 1200, kStaffTop + 700}, 16);
    ASSERT_GE(start, 0);
    // The point is 600 - 200 = 400 pixels from the start of the line and at mid-height of its
    // rectangle.
    ASSERT_GE(pedal.EditAt(kStaffLeft + 600, kStaffTop + 600), 0);
    d.DrawRow();
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 200, kStaffTop + 600)) << "the start's vertical";
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 1200, kStaffTop + 600)) << "the end's vertical";
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 300, kStaffTop + 700)) << "along the bottom";
    EXPECT_TRUE(d.DarkAt(kStaffLeft + 600, kStaffTop + 600)) << "the release point's peak";
    EXPECT_FALSE(d.DarkAt(kStaffLeft + 600, kStaffTop + 700)) << "the bottom is open under the peak";

    StaffDrawing plain;
    plain.NewImage();
    ASSERT_TRUE(plain.store.SelectStave(0, 0, 0, 0, 0));
    TestScoreHost plainHost(plain.store);
    CPedalGroup second(&plainHost, 0);
    // Style 32 draws a diagonal in place of the bracket, in the same rectangle as the first pedal.
    ASSERT_GE(second.Insert({kStaffLeft + 200, kStaffTop + 500, kStaffLeft + 1200, kStaffTop + 700}, 32), 0);
    plain.DrawRow();
    // The rectangle's centre is x = (200 + 1200) / 2 = 700 and y = (500 + 700) / 2 = 600, a point
    // that either diagonal passes through.
    EXPECT_TRUE(plain.DarkAt(kStaffLeft + 700, kStaffTop + 600)) << "the diagonal's middle";
    EXPECT_FALSE(plain.DarkAt(kStaffLeft + 700, kStaffTop + 700)) << "no line along the bottom";
}

TEST(ArpeggioDrawing, AShortArpeggioDrawsOneSegmentClippedToItsBox)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    // The box is only 30 pixels high, so the one segment drawn has to be cut off at its bottom.
    const int record = writer.Record(OT_ARPG, StaveBox(300, 100, 400, 130));
    writer.At(record)[18] = writer.At(record)[19] = 0;
    d.DrawRow();
    const std::optional<QRect> ink = d.Ink();
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->top(), kStaffTop + 100);
    EXPECT_LE(ink->bottom(), kStaffTop + 130);
    EXPECT_GE(ink->left(), kStaffLeft + 300);

    StaffDrawing tall;
    tall.NewImage();
    StaveWriter tallWriter = tall.Writer();
    const int long_ = tallWriter.Record(OT_ARPG, StaveBox(300, 0, 400, 400));
    // Byte 20 asks for the arrowhead, which may leave the box: its ink is expected below 400, the
    // box's bottom.
    tallWriter.At(long_)[20] = 1;
    tall.DrawRow();
    const std::optional<QRect> tallInk = tall.Ink();
    ASSERT_TRUE(tallInk);
    EXPECT_NEAR(tallInk->top(), kStaffTop, 2);
    EXPECT_GT(tallInk->bottom(), kStaffTop + 400) << "the arrowhead follows the last segment";
}

TEST(ArticulationDrawing, AStaccatoAndAFermataAboveStackAsGiven)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    const int stem = writer.Record(OT_STEM, StaveBox(500, 200, 520, 500));
    std::uint8_t* s = writer.At(stem);
    s[21] = 0x80; // staccato above
    s[25] = 0x02; // fermata above
    CStaffMetrics m = d.Metrics();
    {
        // The music font has to stay selected while the signs are drawn, so the selection lives in
        // a block around the call. DrawRow is not used here, which leaves the articulations as the
        // only ink.
        const CTextFontSel music(*d.dc, 0, m.m_nZoomSpace, RGB(0, 0, 0), TRANSPARENT);
        // The value 510 is the middle of the stem's box, 500 to 520, and the signs are centred on
        // it.
        d.renderer.DrawArticulations(d.dc.get(), reinterpret_cast<const VovObject*>(s), 510, &m,
                                     0, 0);
    }
    // The dot one space above the box top; the fermata at least one space
    // above the top line.
    const QRect dot = *d.Ink({}, QRect(kStaffLeft, kStaffTop, 2000, 250));
    EXPECT_NEAR((dot.top() + dot.bottom()) / 2.0, kStaffTop + 100, 2);
    EXPECT_NEAR((dot.left() + dot.right()) / 2.0, kStaffLeft + 510, 2);
    const QRect fermata = *d.Ink({}, QRect(kStaffLeft, kStaffTop - 400, 2000, 390));
    // One more space above the dot would be 0, on the top line itself, so the limit outside the
    // staff decides and the centre goes to -100.
    EXPECT_NEAR((fermata.top() + fermata.bottom()) / 2.0, kStaffTop - 100, 2);
    EXPECT_NEAR(fermata.height(), MetadataInk(68, kStaffSpace)->height(), 3);
}

TEST(ArticulationDrawing, OrnamentAccidentalsAreTheFirstBitSet)
{
    EXPECT_EQ(ArticulationAccidental(0), 0);
    // Bit 0x80 marks the ornament itself and is no accidental, so alone it gives 0. The search
    // goes from 0x02 up to 0x08: 0x0E has all three bits and yields 95 for the lowest, 0x0C yields
    // 97.
    EXPECT_EQ(ArticulationAccidental(0x80), 0);
    EXPECT_EQ(ArticulationAccidental(0x02), 95);
    EXPECT_EQ(ArticulationAccidental(0x0E), 95);
    EXPECT_EQ(ArticulationAccidental(0x0C), 97);
    EXPECT_EQ(ArticulationAccidental(0x08), 99);
}

TEST(WordDrawing, RepeatWordsTempoWordsAndDynamicsStartAtTheirCorner)
{
    struct Row {
        const char* name;
        int type;
        int value;
    } rows[] = {
        {"Fine", OT_REPE, 5},
        {"segno", OT_REPE, 6},
        {"To Coda", OT_REPE, 9},
        {"Allegro", OT_TEMP, 5},
        {"mf", OT_DYNS, 7},
        {"an unknown dynamics: the table's first", OT_DYNS, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int record = writer.Record(row.type, StaveBox(400, -300, 1200, -100));
        writer.At(record)[16] = static_cast<std::uint8_t>(row.value);
        d.DrawRow();
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        // The margins are wide because words and music glyphs begin their ink at different
        // distances from the corner. Only the position is checked, not which word was drawn.
        EXPECT_NEAR(ink->left(), kStaffLeft + 400, 40);
        EXPECT_NEAR(ink->top(), kStaffTop - 300, 60);
    }
}

TEST(ArticulationDrawing, AnOrnamentsAccidentalSitsOneSpaceFurtherOut)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    const int stem = writer.Record(OT_STEM, StaveBox(500, 200, 520, 500));
    std::uint8_t* s = writer.At(stem);
    // The accidental shares its byte with the ornament: 0x80 selects the mordent, and 0x02 is the
    // first accidental bit, glyph 95.
    s[22] = 0x80 | 0x02; // a mordent above with a sharp
    s[25] = 0x40;        // then an up bow
    CStaffMetrics m = d.Metrics();
    {
        const CTextFontSel music(*d.dc, 0, m.m_nZoomSpace, RGB(0, 0, 0), TRANSPARENT);
        d.renderer.DrawArticulations(d.dc.get(), reinterpret_cast<const VovObject*>(s), 510, &m,
                                     0, 0);
    }
    // The mordent one space above the top line (its limit), its accidental a
    // space above it, the bow two spaces above the mordent.
    const auto centreAt = [&](int y) {
        const std::optional<QRect> ink =
            d.Ink({}, QRect(kStaffLeft, kStaffTop + y - 40, 2000, 80));
        // A fatal assertion cannot be used in a lambda that returns a value. The failure is
        // recorded here, and 0.0 is returned so that an empty result is not dereferenced.
        EXPECT_TRUE(ink) << y;
        return ink ? (ink->top() + ink->bottom()) / 2.0 : 0.0;
    };
    EXPECT_NEAR(centreAt(-kStaffSpace), kStaffTop - kStaffSpace, 3);
    EXPECT_NEAR(centreAt(-2 * kStaffSpace), kStaffTop - 2 * kStaffSpace, 3);
    // The accidental takes up a level of its own: mordent at -100, sharp at -200, and the bow only
    // at -300. Without counting that level, the bow would land on the sharp.
    EXPECT_NEAR(centreAt(-3 * kStaffSpace), kStaffTop - 3 * kStaffSpace, 3);
}
