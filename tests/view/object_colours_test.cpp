// The colour rules of the staff drawing, step by step, and the filter of
// hidden records; the dispatcher's order over the kinds drawn elsewhere.

#include "staff_drawing_fixture.h"

#include "store/score_access.h"
#include "vovdoc/kind_tables.h"

#include <QBuffer>
#include <QPdfWriter>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// These two colours equal none of the fixed colours in the tables below, so a match shows that the
// default or the no-voice colour was really the one returned.
constexpr COLORREF kDefault = RGB(1, 2, 3);
constexpr COLORREF kNoVoice = RGB(9, 9, 9);

// Stores the voice as a signed 16-bit word, so negative voices such as -7 reach the renderer as a
// file could hold them.
void setVoice(std::uint8_t* record, int at, int voice)
{
    const auto value = static_cast<std::int16_t>(voice);
    std::memcpy(record + at, &value, sizeof value);
}

// One line of the colour table: what is put into the record, the renderer and the metrics, and the
// colour that must come out. The rows fill the fields by position, so a new field has to be added
// to every row in the same place.
struct ColourCase {
    const char* name;
    int type;         // the record's kind
    int voice;        // written at the kind's voice place; -100: none written
    // Written whole to byte 5 of the record.
    std::uint8_t flags;
    // Combined with the active-staff option in one option word; the rows use 0 for black and 1 for
    // colours by voice.
    int colourMode;
    std::uint32_t editMode;
    bool showActive;
    // Goes to the metrics, not the record. It turns the colour grey just where showActive is set
    // too.
    bool activeRow;
    bool systemSelected;
    bool overlay;
    int cursor;
    bool dim;
    COLORREF expected;
};

// Ottavas keep their voice at byte 24, because their word at byte 20 holds the line's type.
// Crescendos share that place, and the other voiced kinds in the table use byte 20.
int voicePlace(int type)
{
    return type == OT_ALL8 || type == OT_CRES ? 24 : 20;
}

} // namespace

TEST(ObjectColours, TheNineStepsApplyInOrder)
{
    const COLORREF grey = RGB(192, 192, 192);
    const COLORREF magenta = RGB(255, 0, 255);
    const COLORREF dimmed = RGB(220, 220, 220);
    // Later rows set several conditions at once, so the expected colour tells which step has the
    // last word. Cursor 3 returns the default although the record is marked and its system
    // selected, and the dim flag overrides even that. Voices past 3 wrap: 63 mod 4 is 3, the
    // colour of voice 3, and 66 mod 4 is 2.
    const ColourCase cases[] = {
        {"a plain record", OT_CLEF, -100, 0, 0, 0, false, true, false, false, 1, false, kDefault},
        {"a voiced kind in colour mode 0", OT_SLUR, 1, 0, 0, 0, false, true, false, false, 1,
         false, kDefault},
        {"a slur of voice 1 by voice", OT_SLUR, 1, 0, 1, 0, false, true, false, false, 1, false,
         RGB(255, 0, 0)},
        {"a trill of voice 2 by voice", OT_TRIL, 2, 0, 1, 0, false, true, false, false, 1, false,
         RGB(0, 192, 0)},
        {"an ottava's voice at byte 24", OT_ALL8, 3, 0, 1, 0, false, true, false, false, 1, false,
         RGB(0, 0, 255)},
        {"voice -1 by voice", OT_DYNA, -1, 0, 1, 0, false, true, false, false, 1, false, kNoVoice},
        {"voice 63 from a file: voice mod 4", OT_TIEB, 63, 0, 1, 0, false, true, false, false, 1,
         false, RGB(0, 0, 255)},
        {"a negative voice from a file: no voice", OT_SLUR, -7, 0, 1, 0, false, true, false,
         false, 1, false, kNoVoice},
        {"a hidden slur of voice 1 shown by voice", OT_SLUR, 1, kObjHidden, 1, kEditShowHidden,
         false, true, false, false, 1, false, RGB(128, 0, 128)},
        {"a hidden slur of voice 1 shown in black", OT_SLUR, 1, kObjHidden, 0, kEditShowHidden,
         false, true, false, false, 1, false, RGB(192, 128, 0)},
        {"a hidden slur of voice -1 shown by voice", OT_SLUR, -1, kObjHidden, 1, kEditShowHidden,
         false, true, false, false, 1, false, kNoVoice},
        {"a hidden slur of voice 66 shown by voice", OT_SLUR, 66, kObjHidden, 1, kEditShowHidden,
         false, true, false, false, 1, false, RGB(255, 255, 0)},
        {"a hidden clef shown", OT_CLEF, -100, kObjHidden, 1, kEditShowHidden, false, true, false,
         false, 1, false, RGB(192, 128, 0)},
        {"a clef in Edit Shape", OT_CLEF, -100, 0, 0, kEditShapeMode, false, true, false, false, 1,
         false, RGB(181, 106, 70)},
        {"a chord is not reshaped", OT_VRTE, -100, 0, 0, kEditShapeMode, false, true, false,
         false, 1, false, kDefault},
        {"unmarked on an inactive staff", OT_CLEF, -100, 0, 0, 0, true, false, false, false, 1,
         false, grey},
        {"marked on an inactive staff", OT_CLEF, -100, kObjSelected, 0, 0, true, false, false,
         false, 1, false, magenta},
        {"inactive staves grey only with the option", OT_CLEF, -100, 0, 0, 0, false, false, false,
         false, 1, false, kDefault},
        {"a record of a selected system", OT_CLEF, -100, 0, 0, 0, false, true, true, false, 1,
         false, magenta},
        {"controllers laid over the staves", OT_CLEF, -100, kObjSelected, 0, 0, false, true,
         false, true, 1, false, dimmed},
        {"the working cursor 3", OT_SLUR, 1, kObjSelected, 1, kEditShapeMode, true, false, true,
         true, 3, false, kDefault},
        {"the dim flag wins", OT_CLEF, -100, kObjSelected, 0, 0, false, true, false, false, 3,
         true, dimmed},
    };
    for (const ColourCase& row : cases) {
        SCOPED_TRACE(row.name);
        StaffDrawing d;
        d.renderer.m_Options.m_crDefault = kDefault;
        d.renderer.m_Options.m_crNoVoice = kNoVoice;
        d.renderer.m_Options.m_wOptions = static_cast<std::uint16_t>(
            (row.showActive ? kViewShowActiveStaff : 0) | row.colourMode);
        // Both values contain 0x10, so only bit 0x02 tells an overlay from controllers shown
        // otherwise. A rule that merely tested for nonzero would dim every row.
        d.renderer.m_Options.m_bControllers = row.overlay ? 0x12 : 0x10;
        d.renderer.m_dwEditMode = row.editMode;
        d.renderer.m_bDim = row.dim;
        StaveWriter writer = d.Writer();
        const int offset = writer.Record(row.type);
        std::uint8_t* record = writer.At(offset);
        record[5] = row.flags;
        // -100 means that no voice is written. It cannot be -1, which is itself one of the voices
        // under test.
        if (row.voice != -100)
            setVoice(record, voicePlace(row.type), row.voice);
        // The metrics are taken for the row's own cursor, the one GetObjectColor is asked about,
        // and the active flag is then overwritten by the row's.
        CStaffMetrics m = d.Metrics(0, row.cursor);
        m.m_bActive = row.activeRow ? 1 : 0;
        // The mark of a selected system sits in the system, not in the record, and is reached
        // through the same cursor. The drawing is built anew for each row, so the bit does not
        // carry over.
        if (row.systemSelected)
            d.store.context->m_aCursors[row.cursor].m_pSystem->m_abKept[0] |= 0x80;
        EXPECT_EQ(d.renderer.GetObjectColor(row.cursor, offset, &m), row.expected);
    }
}

// Changes one stem step by step and asks for its colour after each change: by voice, by voice
// while hidden, and in Edit Shape mode. The steps build on one another, so their order matters.
TEST(ObjectColours, ChordColoursFollowTheStemsVoice)
{
    StaffDrawing d;
    d.renderer.m_Options.m_wOptions = kColourByVoice;
    StaveWriter writer = d.Writer();
    StemPlan plan;
    plan.voice = 2;
    const int chord = writer.Chord(300, {plan});
    // The stem follows the chord's 24 bytes, and GetChordColor takes the stem's offset, not the
    // chord's.
    const int stem = chord + 24;
    CStaffMetrics m = d.Metrics();
    m.m_bActive = 1;
    EXPECT_EQ(d.renderer.GetChordColor(1, stem, &m), RGB(0, 192, 0));
    // The byte becomes 0x41, and the answer must still be the red of voice 1.
    writer.At(stem)[19] = 0x40 | 1; // high bits are not the voice
    EXPECT_EQ(d.renderer.GetChordColor(1, stem, &m), RGB(255, 0, 0));
    writer.At(stem)[5] = kObjHidden;
    d.renderer.m_dwEditMode = kEditShowHidden;
    EXPECT_EQ(d.renderer.GetChordColor(1, stem, &m), RGB(128, 0, 128));
    // The stem is still hidden, but the Edit Shape colour comes before the purple of a hidden
    // voice 1.
    d.renderer.m_dwEditMode = kEditShowHidden | kEditShapeMode;
    EXPECT_EQ(d.renderer.GetChordColor(1, stem, &m), RGB(181, 106, 70)) << "a stem is reshaped";
}

// The colour is found in two steps: the voice picks a byte of the staff's entry, and that byte
// picks a template, whose colour is returned. Voice 0 holds 2, so it gets RGB(30, 0, 0); voice 5
// wraps to 1, holds 1 and gets RGB(20, 0, 0).
TEST(ObjectColours, ColoursByPartComeFromTheVoicesInstrumentTemplate)
{
    StaffDrawing d;
    d.renderer.m_Options.m_wOptions = kColourByPart;
    d.renderer.m_Options.m_crNoVoice = kNoVoice;
    InstrumentTemplateTable* templates = GetInstrumentTemplates(d.store.context);
    // The table's length: with 3, the valid templates are 0 to 2, so both 200 and a given 3 fall
    // back.
    templates->m_awHeader[0] = 3;
    templates->m_aEntries[0].m_dwColour = RGB(10, 0, 0);
    templates->m_aEntries[1].m_dwColour = RGB(20, 0, 0);
    templates->m_aEntries[2].m_dwColour = RGB(30, 0, 0);
    // The staff table is read through cursor 1, so the cursor has to stand on the stave before the
    // entry is fetched.
    ASSERT_TRUE(d.store.SelectStave(1, 0, 0, 0, 0));
    StaffEntry& entry = GetStaffTable(d.store.context, 1)->m_aEntries[0];
    entry.m_abVoiceTemplates[0] = 2;
    entry.m_abVoiceTemplates[1] = 1;
    entry.m_abVoiceTemplates[3] = 200;
    const COLORREF fallback = RGB(7, 7, 7);
    struct Row {
        const char* name;
        int voice;
        // -1 means that no byte is given and the entry is looked up by voice. Any other value is
        // used as the template directly, as 0 is for RGB(10, 0, 0).
        int entryVoice;
        COLORREF expected;
    } rows[] = {
        {"voice 0", 0, -1, RGB(30, 0, 0)},
        {"voice 1", 1, -1, RGB(20, 0, 0)},
        {"voice 5 from a file: voice mod 4", 5, -1, RGB(20, 0, 0)},
        {"voice -1", -1, -1, kNoVoice},
        {"a negative voice from a file", -3, -1, kNoVoice},
        {"a template past the table", 3, -1, fallback},
        {"the entry's byte given", 0, 0, RGB(10, 0, 0)},
        {"a given byte past the table", 0, 3, fallback},
    };
    for (const Row& row : rows)
        EXPECT_EQ(d.renderer.GetVoiceColor(1, row.voice, fallback, row.entryVoice), row.expected)
            << row.name;
    // With colours off, even voice 1, which had a template colour above, gets the caller's
    // fallback.
    d.renderer.m_Options.m_wOptions = kColourBlack;
    EXPECT_EQ(d.renderer.GetVoiceColor(1, 1, fallback, -1), fallback);
}

TEST(DrawingFilter, HiddenRecordsShowOnTheScreenOnlyWhenMarkedOrAsked)
{
    StaffDrawing d;
    d.NewImage(0);
    // The page is written to memory. The three objects are destroyed in reverse order, so the
    // context goes before the writer and the writer before its buffer.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    CPainterDC printer(pdf, true);
    ASSERT_TRUE(printer.IsPrinting());
    struct Row {
        const char* name;
        int flags;
        std::uint32_t mode;
        bool screen;
        bool printed;
    } rows[] = {
        {"shown", 0, 0, true, true},
        {"hidden", kObjHidden, 0, false, false},
        {"hidden and marked", kObjHidden | kObjSelected, 0, true, false},
        {"hidden while hidden symbols are shown", kObjHidden, kEditShowHidden, true, false},
    };
    for (const Row& row : rows) {
        d.renderer.m_dwEditMode = row.mode;
        // Both contexts are asked with the same flags and mode. On paper the hidden bit alone
        // decides; on the screen a mark or the mode can bring the record back.
        EXPECT_EQ(d.renderer.ShouldDrawObject(*d.dc, row.flags), row.screen) << row.name;
        EXPECT_EQ(d.renderer.ShouldDrawObject(printer, row.flags), row.printed) << row.name;
    }

    // Through the dispatcher: a marked hidden chord reaches its routine on
    // the screen and never on the PDF page.
    StaveWriter writer = d.Writer();
    const int chord = writer.Chord(300, {StemPlan{}});
    // The chord is hidden and marked, and the mode below shows hidden symbols, so both reasons to
    // show it apply and the printer must still refuse.
    writer.At(chord)[5] = kObjHidden | kObjSelected;
    RecordingSeams seams;
    d.renderer.m_pSeams = &seams;
    d.renderer.m_dwEditMode = kEditShowHidden;
    CStaffMetrics m = d.Metrics();
    // The printer goes first, while the list of calls is empty, so the one call found at the end
    // must come from the screen. The result is 1 even though nothing was drawn.
    EXPECT_EQ(d.renderer.DrawStaffObjects(1, &printer, &m), 1);
    EXPECT_TRUE(seams.calls.empty());
    EXPECT_EQ(d.renderer.DrawStaffObjects(1, d.dc.get(), &m), 1);
    EXPECT_EQ(seams.calls, std::vector<std::string>{"chord@" + std::to_string(chord)});
}

// Writes one row with many kinds and compares the recorded calls, in order, with a list. The beam
// is written after the chord yet must be called first; the other calls follow the order of the
// records.
TEST(StaffDispatcher, BeamsComeFirstAndEveryKindReachesItsRoutine)
{
    StaffDrawing d;
    d.NewImage();
    StaveWriter writer = d.Writer();
    writer.Record(OT_TEXT);
    const int tieOff = writer.Record(OT_TIE_END);
    const int tieOn = writer.Record(OT_TIE_END);
    // Bit 0 of byte 18 decides whether this tie end is drawn. The record before it leaves the bit
    // clear and must be missing from the calls; this one goes to the slur routine.
    writer.At(tieOn)[18] = 1;
    const int chord = writer.Chord(300, {StemPlan{}});
    // The chord's 24 bytes and the stem's 36 lead to the first note, whose byte 10 holds the
    // placement.
    writer.At(chord + 24 + 36)[10] = 0x10; // its note in the next staff
    const int beam = writer.Record(OT_BEAM);
    writer.Record(OT_TUPL);
    writer.Record(OT_TMSG);
    writer.Record(OT_ALL8);
    writer.Record(OT_BOWG);
    const int slur = writer.Record(OT_SLUR);
    const int diagram = writer.Record(OT_GUCH, StaveBox(200, -300, 300, -100));
    RecordingSeams seams;
    d.renderer.m_pSeams = &seams;
    EXPECT_EQ(d.DrawRow(), 1);
    const auto at = [](const char* routine, int offset) {
        return std::string(routine) + "@" + std::to_string(offset);
    };
    // The text, the cross-staff note, the tuplet, the time signature, the
    // ottava and the bowing go to the renderer's own routines
    // (notation_drawing_test, text_drawing_test) and reach no seam.
    const std::vector<std::string> expected = {
        at("beam", beam), at("slur", tieOn),     at("chord", chord),
        at("slur", slur), at("diagram", diagram),
    };
    EXPECT_EQ(seams.calls, expected) << "the 'tie-' at " << tieOff << " has no bit 0";
    // The diagram's box on the device, a space higher.
    EXPECT_EQ(seams.diagramRect.left, kStaffLeft + 200);
    // The box's top of -300 moves up by a space of 100, to 400 above the staff's top. Left and
    // right stay as they are.
    EXPECT_EQ(seams.diagramRect.top, kStaffTop - 300 - kStaffSpace);
    EXPECT_EQ(seams.diagramRect.right, kStaffLeft + 300);
    EXPECT_EQ(seams.diagramRect.bottom, kStaffTop - 100 - kStaffSpace);
}

// Each of the three staves gets one signature that matches the edited one, among records that
// differ in word, in kind or in being second. Exactly one placement per stave must follow, all at
// the edited record's left.
TEST(SignatureAlignment, EveryStaffOfTheSystemReplacesItsMatchingSignature)
{
    struct PlacementSeams : RecordingSeams {
        // Notes the request and moves nothing, so the records keep their own lefts throughout.
        // Returning the offset reports the signature as placed.
        int PlaceSignature(int cursor, int offset, int left) override
        {
            placed.push_back({cursor, offset, left});
            return offset;
        }
        struct Placed {
            int cursor;
            int offset;
            int left;
        };
        std::vector<Placed> placed;
    };
    for (const int type : {OT_KYSG, OT_TMSG}) {
        SCOPED_TRACE(type);
        StaffDrawing d(3);
        std::vector<int> matching;
        for (int stave = 0; stave < 3; ++stave) {
            StaveWriter writer = d.Writer(stave);
            const int other = writer.Record(type, StaveBox(100, 0, 140, 40));
            writer.At(other)[16] = 9; // another word: left alone
            const int otherKind =
                writer.Record(type == OT_KYSG ? OT_TMSG : OT_KYSG, StaveBox(300, 0, 340, 40));
            writer.At(otherKind)[16] = 4; // the same word of the other kind
            // The lefts are 500, 507 and 514, so the 507 expected below can come only from the
            // edited record on stave 1.
            const int same = writer.Record(type, StaveBox(500 + stave * 7, 0, 540, 40));
            writer.At(same)[16] = 4;
            const int later = writer.Record(type, StaveBox(900, 0, 940, 40));
            writer.At(later)[16] = 4; // only the first is placed
            matching.push_back(same);
        }
        PlacementSeams seams;
        d.renderer.m_pSeams = &seams;
        // The align routines take an offset and no stave, so cursor 0 has to stand on stave 1,
        // where the edited record lies.
        ASSERT_TRUE(d.store.SelectStave(0, 0, 0, 0, 1));
        const int edited = matching[1];
        const int result = type == OT_KYSG ? d.renderer.AlignKeySignatures(edited)
                                           : d.renderer.AlignTimeSignatures(edited);
        EXPECT_EQ(result, edited);
        // An ASSERT, because the loop below indexes three entries. The edited stave is counted
        // too.
        ASSERT_EQ(seams.placed.size(), 3u);
        for (int stave = 0; stave < 3; ++stave) {
            // The staves are visited with cursor 3, apart from cursor 0, which stands on the
            // edited one.
            EXPECT_EQ(seams.placed[stave].cursor, 3);
            EXPECT_EQ(seams.placed[stave].offset, matching[stave]);
            EXPECT_EQ(seams.placed[stave].left, 507) << "the edited record's left";
        }
        // A negative offset names no record, and the answer is -1.
        EXPECT_EQ(d.renderer.AlignKeySignatures(-5), -1);
    }
}
