// Time signatures, tuplets, marks, line symbols and the voicing lines of
// cross-staff notes, drawn through the staff dispatcher on a staff of 400
// units (a space of 100 pixels at 1:1) and found again by their ink.

#include "geometry/glyph_painter.h"
#include "platform/text_font_sel.h"
#include "staff_drawing_fixture.h"
#include "platform/vov_document_block.h"
#include "vovdoc/kind_tables.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Keeps the low 16 bits of the value and writes them in the machine's byte order. The copy goes
// through memcpy, so the place need not be aligned for a 16-bit write.
void putWord(std::uint8_t* record, int at, int value)
{
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(record + at, &v, 2);
}

// The ink width of a text in the tuplet's font (category 2 at a space).
int textInkWidth(const char* text)
{
    const auto dc = CPainterDC::CreateImageDC(800, 300, 96);
    const CTextFontSel font(*dc, 2, kStaffSpace, RGB(0, 0, 0), TRANSPARENT);
    dc->TextOut(400, 50, text);
    // The limits start crossed, so the first dark pixel replaces both. A text without ink would
    // give -1 - 800 + 1 = -800, which matches no real width.
    int left = 800;
    int right = -1;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 800; ++x)
            if (IsDark(dc->Image()->pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Both limits are columns that hold ink, hence the 1: ink from column 410 to column 439 is 30
    // wide.
    return right - left + 1;
}

// A two-part line symbol: the start over the box, its end part after it.
int lineSymbol(StaveWriter& writer, int type, int startType, int lineType, SRect box)
{
    // Records are kept as offsets and looked up through writer.At for each write, so no pointer is
    // held while the end part is added.
    const int start = writer.Record(type, box);
    // The same 7 goes into word 16 here and into word 10 of the end part below.
    putWord(writer.At(start), 16, 7);
    putWord(writer.At(start), 18, 2);
    putWord(writer.At(start), 20, lineType);
    const int end = writer.Record(startType + 1);
    // The end part gets no box of its own but the width of the start's: 900 for a box from 100 to
    // 1000.
    putWord(writer.At(end), 8, box.right - box.left);
    putWord(writer.At(end), 10, 7);
    return start;
}

// Draws the fixture's image through a context that prints (or not), as a
// printer or a PDF page would, with the fixture's origin.
void drawOnto(StaffDrawing& d, bool printing)
{
    // The old context is destroyed before the new one is built, because Qt allows one active
    // painter on an image at a time. Plain assignment would build the second while the first still
    // exists. NewImage must have run before, since the image is dereferenced here.
    d.dc.reset();
    d.dc = std::make_unique<CPainterDC>(*d.image, printing);
    d.dc->SetViewportOrg(-d.origin.x, -d.origin.y);
}

} // namespace

// A numerator byte of 0 selects a single symbol, and the denominator byte says which. The ink's
// size is compared with what MetadataInk gives for the expected glyph, so the test recognises the
// symbol without a stored picture.
TEST(TimeSignatureDrawing, SymbolsAreTheCommonAndCutTimeGlyphs)
{
    struct Row {
        const char* name;
        int denominator;
        int glyph;
    } rows[] = {{"0 over 4: common time", 4, 41}, {"0 over 2: cut time", 2, 42}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int time = writer.Record(OT_TMSG, StaveBox(200, 0, 300, 400));
        writer.At(time)[18] = 0;
        writer.At(time)[19] = static_cast<std::uint8_t>(row.denominator);
        EXPECT_EQ(d.DrawRow(), 1);
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        const std::optional<QSizeF> expected = MetadataInk(row.glyph, kStaffSpace);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(ink->width(), expected->width(), 3);
        EXPECT_NEAR(ink->height(), expected->height(), 3);
        EXPECT_NEAR(ink->left(), kStaffLeft + 200, 2);
        // Centred on the staff by the glyph table's height.
        CStaffMetrics m = d.Metrics();
        // The height is asked of the glyph painter with the same metrics as the staff. A glyph 200
        // high on the staff of 400 would have to start 100 below the staff's top.
        const int height = CGlyphPainter(&m).GlyphHeight(row.glyph, true);
        EXPECT_NEAR(ink->top(), kStaffTop + (kStaffHeight - height) / 2, 2);
    }
}

// Draws 8 over 8 and measures both digits as one patch of ink, so the height proves the distance
// between them and the width proves that they stand in one column.
TEST(TimeSignatureDrawing, DigitTopsSitOnTheTopAndMiddleLines)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    const int time = writer.Record(OT_TMSG, StaveBox(200, 0, 300, 400));
    writer.At(time)[18] = 8;
    writer.At(time)[19] = 8;
    EXPECT_EQ(d.DrawRow(), 1);
    // The two digits touch: the ink runs from the numerator's top to the
    // denominator's bottom, half the staff plus a digit high.
    const std::optional<QRect> ink = d.Ink(AnyInk);
    ASSERT_TRUE(ink);
    const std::optional<QSizeF> digit = MetadataInk(8, kStaffSpace);
    ASSERT_TRUE(digit);
    // The tops follow the top of a 0, which an 8 may miss by a few pixels.
    EXPECT_NEAR(ink->top(), kStaffTop, 6);
    // The denominator starts at the middle line, 200 below the numerator, and adds its own height:
    // a digit 200 high would give 400 in all.
    EXPECT_NEAR(ink->height(), kStaffHeight / 2 + digit->height(), 2);
    // The box runs from 200 to 300, so its middle is at 250.
    EXPECT_NEAR((ink->left() + ink->right()) / 2.0, kStaffLeft + 250, 5) << "centred";
    EXPECT_NEAR(ink->width(), digit->width(), 2) << "one above the other";
}

TEST(TupletDrawing, StandardRatiosShowOneNumberOthersBoth)
{
    // The option word lives in the global g_VovDocBlock, which other tests set too, so this object
    // has to be built before the word is changed.
    const DocumentOptions saved;
    // Style 0 draws no bracket. The ink is then the number alone and can be compared with the
    // width of the same text drawn by textInkWidth.
    g_VovDocBlock.SetOptionWord1(0);
    struct Row {
        const char* name;
        int shown;
        int standFor;
        const char* text;
    } rows[] = {{"3 over 2", 3, 2, "3"}, {"5 over 3", 5, 3, "5:3"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int tuplet = writer.Record(OT_TUPL, StaveBox(100, -400, 700, -100));
        // Byte 24 holds the count that is shown and byte 25 the count it stands for. With 3 and 2
        // the text is "3"; with 5 and 3 both appear, as "5:3".
        writer.At(tuplet)[24] = static_cast<std::uint8_t>(row.shown);
        writer.At(tuplet)[25] = static_cast<std::uint8_t>(row.standFor);
        EXPECT_EQ(d.DrawRow(), 1);
        const std::optional<QRect> ink = d.Ink();
        ASSERT_TRUE(ink);
        EXPECT_NEAR(ink->width(), textInkWidth(row.text), 2);
        // The middle of the box from 100 to 700 is 400. The tolerance is wide because the exact
        // width is already checked above.
        EXPECT_NEAR((ink->left() + ink->right()) / 2.0, kStaffLeft + 400, 30) << "centred";
    }
}

TEST(TupletDrawing, FlatBracketHooksPointToTheNotes)
{
    const DocumentOptions saved;
    // Style 2 is the flat bracket, whose level bar and upright hooks can be measured separately in
    // narrow strips.
    g_VovDocBlock.SetOptionWord1(2);
    struct Row {
        const char* name;
        std::uint8_t below;
    } rows[] = {{"above the notes", 0}, {"below the notes", 0x80}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        // Stave units grow downward from the staff's top at 0 to its bottom at 400, so the first
        // box lies under the staff and the second over it.
        const SRect box =
            row.below != 0 ? StaveBox(100, 500, 700, 800) : StaveBox(100, -400, 700, -100);
        const int tuplet = writer.Record(OT_TUPL, box);
        writer.At(tuplet)[24] = 3;
        writer.At(tuplet)[25] = 2;
        // Bit 0x80 of byte 29 places the tuplet below its notes and so turns the hooks over. It
        // has to agree with the box chosen above.
        writer.At(tuplet)[29] = row.below;
        EXPECT_EQ(d.DrawRow(), 1);
        // The left hook: a column of ink at the box's left whose far end
        // lies towards the staff.
        const std::optional<QRect> hook =
            d.Ink(IsDark, QRect(kStaffLeft + 100, kStaffTop - 600, 4, 1800));
        ASSERT_TRUE(hook);
        EXPECT_NEAR(hook->height(), kStaffSpace, 3);
        // The strip covers 350 to 359, left of the number centred at 400, so it meets the bar and
        // not the digit. Like the hook's strip it is 1800 high, enough for both boxes.
        const std::optional<QRect> bar =
            d.Ink(IsDark, QRect(kStaffLeft + 350, kStaffTop - 600, 10, 1800));
        ASSERT_TRUE(bar) << "the level bracket";
        // The hook and the bar share the edge where they meet. Page y grows downward, so a rising
        // hook has the bar's bottom and a falling one the bar's top.
        if (row.below != 0)
            EXPECT_EQ(hook->bottom(), bar->bottom()) << "the hook rises from the bracket";
        else
            EXPECT_EQ(hook->top(), bar->top()) << "the hook falls from the bracket";
    }
}

namespace
{

// The picture of one mark of the kind and subtype drawn through the
// dispatcher, with or without the "Letters" option.
QImage drawnMark(int type, int subtype, bool letters)
{
    StaffDrawing d;
    d.NewImage();
    d.renderer.m_bRehearsalLetters = letters;
    StaveWriter writer = d.Writer();
    const int mark = writer.Record(type, StaveBox(300, -300, 400, -200));
    writer.At(mark)[16] = static_cast<std::uint8_t>(subtype);
    EXPECT_EQ(d.DrawRow(), 1);
    // QImage shares its pixels by reference count, so the returned picture stays valid after the
    // StaffDrawing is gone.
    return *d.image;
}

} // namespace

// The glyph hangs from the top left corner of the record's box and keeps the size MetadataInk
// gives at this staff space; the box's own 100 by 100 is not what the ink is measured against.
TEST(MarkDrawing, BowingsDrawTheGlyphOfTheirRowAtTheirPoint)
{
    struct Row {
        const char* name;
        int subtype;
        int glyph;
    } rows[] = {{"down bow", 0, 121}, {"up bow", 1, 122}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int mark = writer.Record(OT_BOWG, StaveBox(300, -300, 400, -200));
        writer.At(mark)[16] = static_cast<std::uint8_t>(row.subtype);
        EXPECT_EQ(d.DrawRow(), 1);
        const std::optional<QRect> ink = d.Ink(AnyInk);
        ASSERT_TRUE(ink);
        const std::optional<QSizeF> expected = MetadataInk(row.glyph, kStaffSpace);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(ink->width(), expected->width(), 3);
        EXPECT_NEAR(ink->height(), expected->height(), 3);
        EXPECT_NEAR(ink->left(), kStaffLeft + 300, 2);
        EXPECT_NEAR(ink->top(), kStaffTop - 300, 2);
    }
}

TEST(MarkDrawing, LettersShowARehearsalMarkTenRowsOnAndUnknownMarksNothing)
{
    const QImage number = drawnMark(OT_FING, 1, false);
    // With the option on, subtype 1 must give the picture of row 1 + 10 = 11 drawn without it.
    // Whole images are compared, so position and size count as well as shape.
    EXPECT_EQ(drawnMark(OT_FING, 1, true), drawnMark(OT_FING, 11, false));
    // Without this check the equality above would also hold if rows 1 and 11 looked alike or
    // nothing were drawn.
    EXPECT_NE(drawnMark(OT_FING, 1, true), number);

    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    const int mark = writer.Record(OT_BOWG, StaveBox(300, -300, 400, -200));
    writer.At(mark)[16] = 9;
    CStaffMetrics m = d.Metrics();
    // The routine is called directly so that its own result can be seen: 0 for subtype 9, with the
    // image left blank.
    EXPECT_EQ(d.renderer.DrawMark(ObjTag("bowg"), 1, d.dc.get(), mark, &m), 0);
    EXPECT_FALSE(d.Ink(AnyInk));
}

// The extension needs both conditions at once, the Edit Shape mode and a context that does not
// print. The second row has the mode but prints, which shows that the mode alone is not enough.
TEST(LineSymbolDrawing, RitenutoExtensionShowsOnlyWhileShapesAreEdited)
{
    struct Row {
        const char* name;
        bool printing;
        std::uint32_t mode;
        bool extension;
    } rows[] = {
        {"the normal screen", false, 0, false},
        {"a printer in Edit Shape mode", true, kEditShapeMode, false},
        {"the screen in Edit Shape mode", false, kEditShapeMode, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        // This replaces the context made with the image, so it has to follow NewImage and come
        // before anything is drawn.
        drawOnto(d, row.printing);
        d.renderer.m_dwEditMode = row.mode;
        StaveWriter writer = d.Writer();
        lineSymbol(writer, OT_RITT, OT_RITT, 16, StaveBox(100, -300, 1000, -100));
        EXPECT_EQ(d.DrawRow(), 1);
        // The word at the left; the dashes after it in the hidden-symbol
        // colour, ending in the hook at the box's right.
        EXPECT_TRUE(d.Ink(AnyInk, QRect(kStaffLeft + 100, kStaffTop - 320, 300, 240)));
        // The area starts at 700, well past the word's area, which ends at 400. The extra 1 in
        // each size takes in the box's right edge at 1000 and its bottom at -100.
        const QRect tail(kStaffLeft + 700, kStaffTop - 300, 301, 201);
        const std::optional<QRect> dashes = d.Ink(IsColour(RGB(192, 128, 0)), tail);
        EXPECT_EQ(dashes.has_value(), row.extension);
        // Asking for ink of any colour as well rules out an extension drawn in some colour other
        // than the hidden-symbol one.
        EXPECT_EQ(d.Ink(AnyInk, tail).has_value(), row.extension);
        if (dashes) {
            // The middle of a box from -300 to -100 is -200; the hook then runs from there to the
            // box's bottom at -100.
            EXPECT_EQ(dashes->top(), kStaffTop - 200) << "the dashes run through the middle";
            EXPECT_NEAR(dashes->bottom(), kStaffTop - 100, 1)
                << "above the staff the hook points down";
        }
    }
}

TEST(LineSymbolDrawing, OttavaLinesPrintWithTheirHookTowardTheStaff)
{
    struct Row {
        const char* name;
        SRect box;
        int type;
        int hookFrom; // page y of the hook's far end
    } rows[] = {
        {"above the staff", StaveBox(100, -300, 1000, -100), 4096, kStaffTop - 100},
        {"below the staff", StaveBox(100, 500, 1000, 700), 8192, kStaffTop + 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.NewImage();
        // Printing is switched on here to set the ottava apart from the ritenuto, whose extension
        // stays off the printed page.
        drawOnto(d, true);
        StaveWriter writer = d.Writer();
        lineSymbol(writer, OT_ALL8, OT_ALL8, row.type, row.box);
        EXPECT_EQ(d.DrawRow(), 1);
        const std::optional<QRect> hook =
            d.Ink(AnyInk, QRect(kStaffLeft + 995, kStaffTop - 600, 10, 1600));
        ASSERT_TRUE(hook) << "printed";
        // The line runs through the middle of the box: -200 for the upper row, 600 for the lower.
        // The hooks therefore cover -200 to -100 and 500 to 600.
        const int middle = kStaffTop + (row.box.top + row.box.bottom) / 2;
        // A line leaves out its last pixel.
        EXPECT_NEAR(hook->top(), std::min(middle, row.hookFrom), 1);
        EXPECT_NEAR(hook->bottom(), std::max(middle, row.hookFrom), 1);
    }
}

TEST(LineSymbolDrawing, AGroupWithoutItsEndIsNotDrawn)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    const int start = writer.Record(OT_ALL8, StaveBox(100, -300, 1000, -100));
    putWord(writer.At(start), 16, 7);
    putWord(writer.At(start), 20, 4096);
    CStaffMetrics m = d.Metrics();
    // The start carries the same 7 and 4096 as an ottava that draws, but no end part follows. The
    // direct call shows the refusal as a result of 0, and the blank image shows that no part of
    // the line was drawn first.
    EXPECT_EQ(d.renderer.DrawLineSymbol(ObjTag("all8"), 1, d.dc.get(), start, &m), 0);
    EXPECT_FALSE(d.Ink());
}

TEST(VoicingDrawing, ALineJoinsACrossStaffNoteToItsVoiceUnlessBeamedOrAlone)
{
    struct Row {
        const char* name;
        bool neighbours;
        bool beamed;
        bool drawn;
    } rows[] = {
        {"between two chords of its voice", true, false, true},
        {"a beamed stem", true, true, false},
        {"no chord of its voice before or after", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        // The chords themselves are left out: the ink is the line's.
        IRendererSeams noChords;
        // The renderer holds just the address, so this object has to stay alive until DrawRow has
        // returned.
        d.renderer.m_pSeams = &noChords;
        d.NewImage();
        StaveWriter writer = d.Writer();
        // The neighbours' stems stand high; the cross-staff note's stem
        // reaches down to the next staff.
        StemPlan high;
        high.box = StaveBox(0, 0, 10, 30);
        if (row.neighbours) {
            high.box = StaveBox(100, 0, 110, 30);
            writer.Chord(100, {high});
        }
        StemPlan low;
        low.box = StaveBox(500, 300, 510, 500);
        // Placement 0x10 puts the note in the next staff, which is what makes the chord a
        // candidate for a voicing line. Its stem keeps the default voice, as the neighbours' stems
        // do.
        low.notes = {NotePlan{.position = 120, .placement = 0x10}};
        const int chord = writer.Chord(500, {low});
        // The first stem begins 24 bytes into the chord's record, and bit 0x02 of its byte 18
        // marks it as beamed.
        if (row.beamed)
            writer.At(chord + 24)[18] |= 0x02;
        if (row.neighbours) {
            high.box = StaveBox(900, 0, 910, 30);
            writer.Chord(900, {high});
            // Another voice between them is no partner.
            StemPlan other = high;
            other.voice = 2;
            other.box = StaveBox(700, 0, 710, 30);
            writer.Chord(700, {other});
        }
        EXPECT_EQ(d.DrawRow(), 1);
        // The two areas cover 160 to 449 and 560 to 849, between the stems at 100, 500 and 900.
        // Ink in both means that a line leads to each neighbour.
        const std::optional<QRect> left =
            d.Ink(AnyInk, QRect(kStaffLeft + 160, kStaffTop - 600, 290, 1600));
        const std::optional<QRect> right =
            d.Ink(AnyInk, QRect(kStaffLeft + 560, kStaffTop - 600, 290, 1600));
        EXPECT_EQ(left.has_value(), row.drawn);
        EXPECT_EQ(right.has_value(), row.drawn);
        if (row.drawn) {
            // From a half space above the stem up to a half space below the
            // partner's, a unit thick upward.
            EXPECT_NEAR(left->bottom(), kStaffTop + 300 - 50, 2);
            EXPECT_NEAR(left->top(), kStaffTop + 30 + 50 - kStaffUnit + 1, 2);
            EXPECT_NEAR(right->bottom(), kStaffTop + 300 - 50, 2);
        }
    }
}

TEST(TupletDrawing, EachStyleDrawsItsBracketOrNone)
{
    struct Row {
        const char* name;
        std::uint16_t style;
        bool bracket; // ink across the box's width
    } rows[] = {
        {"None: the number alone", 0, false},
        {"Round: a curve", 1, true},
        {"Flat: a level bracket", 2, true},
        {"Beamed: a bracket along the notes", 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DocumentOptions saved;
        // The word is set anew for each row, before the drawing, because the tuplet's style comes
        // from this document option and not from the record.
        g_VovDocBlock.SetOptionWord1(row.style);
        StaffDrawing d;
        d.NewImage();
        StaveWriter writer = d.Writer();
        const int tuplet = writer.Record(OT_TUPL, StaveBox(100, -400, 900, -100));
        writer.At(tuplet)[24] = 3;
        writer.At(tuplet)[25] = 2;
        EXPECT_EQ(d.DrawRow(), 1);
        const std::optional<QRect> ink = d.Ink(AnyInk);
        ASSERT_TRUE(ink);
        EXPECT_GE(ink->top(), kStaffTop - 500) << "above the notes, near the box";
        EXPECT_LE(ink->bottom(), kStaffTop - 50);
        // The box is 800 wide. A bracket has to cover more than 700 of it, while the number alone
        // stays under 100, so the two outcomes cannot be confused.
        if (row.bracket)
            EXPECT_GT(ink->width(), 700) << "from the box's left to its right";
        else
            EXPECT_LT(ink->width(), 100);
    }
}
