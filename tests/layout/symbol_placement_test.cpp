// Boxes and anchors of placed symbols: barlines joined across a system,
// signs, endings, marks above the staff, tie curves and hidden symbols.

#include "geometry/glyph_painter.h"
#include "layout/host_placement.h"
#include "layout/symbol_placement.h"
#include "record_words.h"
#include "recording_layout_seams.h"
#include "store/obj_cursor.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/staff_row.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "without_placement.h"

#include <cstring>
#include <gtest/gtest.h>
#include <utility>

namespace
{

// The placed stave is 40 high: unit (40 + 16) / 32 = 1, space 10, 2280 wide.
constexpr int kSpace = 10;

// The metrics are worked out anew from cursor 0's stave on each call, so a test that changes the
// staff entry has to call this again to see the change, as the centred clef test does.
CStaffMetrics Metrics(PlacedStave& s)
{
    return StaffMetricsOf(s.score.context, 0, nullptr);
}

// The reference points into the stream's own bytes, not at a copy, so an expectation on it reads
// what the placement wrote there.
VovObject& ObjectAt(StaveWriter& writer, int offset)
{
    return *reinterpret_cast<VovObject*>(writer.At(offset));
}



// Returns the record's offset. The type goes to byte 22 and the bar number to the word at 18;
// tests that need an ending, a MIDI event or a following bar write those fields afterwards. The
// box given here is just a start of two units by the staff height, which the placement replaces.
int Barline(StaveWriter& writer, int x, int type, int bar)
{
    const int at = writer.Record(OT_BARL, {static_cast<std::int16_t>(x), 0,
                                           static_cast<std::int16_t>(x + 2), 40});
    writer.At(at)[22] = static_cast<std::uint8_t>(type);
    SetWord(writer, at, 18, bar);
    return at;
}

} // namespace

// The anchor is the distance from the box's left to the line's own x, so box and anchor are
// checked together: a box moved without its anchor would shift the line.
TEST(PlaceBarline, WidthAndAnchorByTypeAtOneUnit)
{
    struct Row {
        const char* name;
        int type;
        int x;
        std::vector<int> box; // left, right
        int anchor;
    };
    const Row rows[] = {
        {"single", 129, 500, {498, 503}, 2},
        {"right repeat", 137, 500, {492, 508}, 8},
        {"double repeat", 140, 500, {492, 517}, 8},
        {"left repeat: dots after the line", 136, 500, {498, 514}, 2},
        {"within two spaces of the end snaps to width - extra", 129, 2265, {2277, 2282}, 2},
        {"an unknown type has no extra width", 200, 500, {498, 502}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlacedStave s;
        const int at = Barline(s.writer, row.x, row.type, 3);
        ASSERT_EQ(PlaceBarline(s.host, at), at);
        const VovObject& line = ObjectAt(s.writer, at);
        EXPECT_EQ((std::vector<int>{line.m_rcBox.left, line.m_rcBox.right}), row.box);
        EXPECT_EQ(line.m_nAnchorDx, row.anchor);
    }
}

// One call on the first stave's barline must also lay out the barline of the same bar in the third
// stave, whose stream is another one. Record offsets hold within one stave's stream, so a stave
// has to be selected before its offsets mean anything.
TEST(PlaceBarline, TheBarlinesOfABarJoinTheStavesOfTheSystem)
{
    TestScore score(ScoreShape{1, 1, 1, 3});
    TestScoreHost host(score);
    const int tops[3] = {200, 300, 400};
    std::vector<int> lines;
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, n));
        GetStaveHeader(score.context, 0)->m_rcStaff = {100, static_cast<std::int16_t>(tops[n]), 2380,
                                                       static_cast<std::int16_t>(tops[n] + 40)};
        StaveWriter writer(score.context, 0);
        // Put in front of the barline under test, so that a search taking the first barline it
        // meets, instead of comparing bar numbers, would pick the wrong one.
        Barline(writer, 700, 129, 9); // another bar
        lines.push_back(n == 1 ? -1 : Barline(writer, 500, 129, 4));
    }
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    ASSERT_EQ(PlaceBarline(host, lines[0]), lines[0]);

    // The first reaches half a staff above its own; the others from the
    // bottom of the staff above; the last ends at its own bottom. The middle
    // stave has no barline of that bar and is passed over.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    StaveWriter first(score.context, 0);
    // Edges are relative to the stave's own top. The first stave starts at page y 200, so -20 is
    // half of its 40 units above it and 100 is page y 300, the top of the middle stave.
    EXPECT_EQ(BoxEdges(ObjectAt(first, lines[0]).m_rcBox), (std::vector<int>{498, -20, 503, 100}));
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, 2));
    StaveWriter last(score.context, 0);
    // The last stave starts at 400, so -60 is page y 340, the bottom of the middle stave (300 +
    // 40). That stave has no barline of the bar, yet its staff still bounds the line.
    EXPECT_EQ(BoxEdges(ObjectAt(last, lines[2]).m_rcBox), (std::vector<int>{498, -60, 503, 40}));
}

// The expected sizes come from the glyph painter with the same metrics, so the test checks how
// signs are counted and positioned, not the font's dimensions.
TEST(PlaceKeySignature, AccidentalsOnTheirPositions)
{
    PlacedStave probe;
    const CStaffMetrics m = Metrics(probe);
    const CGlyphPainter glyphs(&m);
    const LSize natural = glyphs.GlyphSize(39);
    const LSize sharp = glyphs.GlyphSize(31);
    {
        SCOPED_TRACE("three sharps to one: naturals from the second sharp's place");
        PlacedStave s;
        const int at = s.writer.Record(OT_KYSG);
        // Bytes 18 to 22 hold the cancelled kind and count, the new kind and count, and the clef.
        // Here 2 sharps are cancelled and 1 is kept in the treble clef, so two naturals and one
        // sharp make up the width checked below.
        const std::uint8_t fields[5] = {16, 2, 16, 1, 1};
        std::memcpy(s.writer.At(at) + 18, fields, 5);
        ASSERT_EQ(PlaceKeySignature(s.host, at, 50, 0), at);
        const SRect box = ObjectAt(s.writer, at).m_rcBox;
        // The second and third sharps' places are 133 and 137; 137 is the
        // highest of all, the first sharp's 136 below it.
        EXPECT_EQ(box.top, m.PositionY(137, false) - natural.cy / 2);
        EXPECT_EQ(box.left, 50);
        EXPECT_EQ(box.right, 50 + 2 * natural.cx + sharp.cx);
    }
    {
        SCOPED_TRACE("an empty key is one space wide over the staff");
        PlacedStave s;
        const int at = s.writer.Record(OT_KYSG);
        ASSERT_EQ(PlaceKeySignature(s.host, at, 50, 0), at);
        EXPECT_EQ(BoxEdges(ObjectAt(s.writer, at).m_rcBox), (std::vector<int>{50, 0, 60, 40}));
    }
    // Counts and clef codes read from a file stay inside the table.
    const auto boxOf = [](std::initializer_list<std::uint8_t> fields) {
        // Each call builds its own stave, so two boxes can differ just through the five bytes
        // given. An out-of-range value is compared with the value inside the range that it must be
        // read as.
        PlacedStave s;
        const int at = s.writer.Record(OT_KYSG);
        std::copy(fields.begin(), fields.end(), s.writer.At(at) + 18);
        EXPECT_EQ(PlaceKeySignature(s.host, at, 50, 0), at);
        return BoxEdges(ObjectAt(s.writer, at).m_rcBox);
    };
    EXPECT_EQ(boxOf({0, 0, 16, 3, 99}), boxOf({0, 0, 16, 3, 1})) << "an unknown clef reads as treble";
    EXPECT_EQ(boxOf({0, 0, 1, 250, 2}), boxOf({0, 0, 1, 7, 2})) << "seven flats at most";
    // The naturals start after the kept sharps. With 250 kept sharps cut to 7, no places are left
    // for naturals, and the box equals that of seven sharps with no naturals.
    EXPECT_EQ(boxOf({16, 250, 16, 250, 3}), boxOf({16, 0, 16, 7, 3}))
        << "naturals past the kept sharps fall off the table";
}

// The same record is placed twice, first by its clef code and then on a staff whose entry flag is
// set, so the second box must replace the first one.
TEST(PlaceObjectGlyph, ClefsByCodeAndCentredOnAStaffOfItsOwnKind)
{
    PlacedStave s;
    RecordingLayoutSeams seams;
    const CStaffMetrics m = Metrics(s);
    const LSize treble = CGlyphPainter(&m).GlyphSize(24);
    const int at = s.writer.Record(OT_CLEF);
    s.writer.At(at)[16] = 1;
    ASSERT_EQ(PlaceObjectGlyph(s.host, at, 30, 0), at);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, at).m_rcBox),
              (std::vector<int>{30, -11, 30 + treble.cx, -11 + treble.cy}));
    EXPECT_EQ(ObjectAt(s.writer, at).m_nAnchorDx, 1);
    EXPECT_EQ(seams.m_aRoomAfter, std::vector<int>{at}) << "room is made after the sign";

    // On a staff whose entry flag is set the clef sits centred.
    GiveStaffTables(s.score, 1);
    // The cursor is selected again once the tables exist, before the entry is reached through its
    // score part.
    ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 0, 0));
    s.score.context->m_aCursors[0].m_pScorePart->m_Master.m_aEntries[0].m_bTemplate = 1;
    // Makes sure the flag set through the cursor really reaches the metrics; without this the
    // centred case could fail for a reason that has nothing to do with the placement.
    ASSERT_EQ(Metrics(s).m_bEntryFlag, 1);
    ASSERT_EQ(PlaceObjectGlyph(s.host, at, 30, 0), at);
    const SRect box = ObjectAt(s.writer, at).m_rcBox;
    // Equal room above and below in a staff of 40: half of what the glyph leaves over, which is
    // negative for a glyph taller than the staff.
    EXPECT_EQ(box.top, (40 - treble.cy) / 2);
    EXPECT_EQ(box.bottom - box.top, treble.cy);
}

// The flag after x tells whether x is already relative to the stave. When it is false, the stave's
// left of 100 and a lead of some spaces are taken off; when it is true, x becomes the left edge
// unchanged.
TEST(PlaceSymbols, BoxesAboveAndBelowTheStaff)
{
    PlacedStave s;
    const int temk = s.writer.Record(OT_TEMK, {0, 0, 0, 0});
    ASSERT_EQ(PlaceMetronomeMark(s.host, 0, temk, 400, false), temk);
    // A page x: 400 - 100 - 4 spaces.
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, temk).m_rcBox), (std::vector<int>{260, -40, 340, -10}));
    // The same record placed again with a stave x: 20 is kept as the left edge, while the height
    // and the distance to the staff stay as before.
    ASSERT_EQ(PlaceMetronomeMark(s.host, 0, temk, 20, true), temk);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, temk).m_rcBox), (std::vector<int>{20, -40, 100, -10}));

    const int guch = s.writer.Record(OT_GUCH, {0, 0, 0, 0});
    ASSERT_EQ(PlaceChordDiagram(s.host, 0, guch, 400, false, true), guch);
    // 400 - 100 - 3 spaces gives 270. The diagram is seven spaces wide and high and, like the
    // metronome mark, ends one space above the top line.
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, guch).m_rcBox), (std::vector<int>{270, -80, 340, -10}));

    const int line = s.writer.Record(OT_CRES, {50, 0, 250, 10});
    SetWord(s.writer, line, 20, 1); // crescendo
    // The drag's vertical direction picks the side: a top of 50 over a bottom of 20 means upward.
    // The line keeps its x range and becomes two spaces high, three spaces from the staff: 40 + 30
    // = 70 below, or a bottom edge at -30 above.
    ASSERT_EQ(PlaceLineSymbol(s.host, line, {0, 50, 10, 20}), line) << "dragged upward: below";
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, line).m_rcBox), (std::vector<int>{50, 70, 250, 90}));
    ASSERT_EQ(PlaceLineSymbol(s.host, line, {0, 20, 10, 50}), line);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, line).m_rcBox), (std::vector<int>{50, -50, 250, -30}));
    SetWord(s.writer, line, 20, 77);
    EXPECT_EQ(PlaceLineSymbol(s.host, line, {0, 20, 10, 50}), -1) << "no such line symbol";

    EXPECT_EQ(PlaceMetronomeMark(s.host, 0, -1, 0, true), -1);
    EXPECT_EQ(PlaceChordDiagram(s.host, 0, -5, 0, true, false), -1);
}

// A mark starts as a point, and its glyph's size is added to the right and downward from there, so
// the top left corner stays where it was put.
TEST(PlaceSymbols, MarksTakeTheirGlyphAndCentreTheirAnchor)
{
    PlacedStave s;
    const CStaffMetrics m = Metrics(s);
    const int fing = s.writer.Record(OT_FING, {20, 5, 20, 5});
    s.writer.At(fing)[16] = 12; // found only by tag and subtype: glyph 130
    ASSERT_EQ(PlaceMarkSymbol(s.host, ObjTag("fing"), fing), fing);
    const LSize size = CGlyphPainter(&m).GlyphSize(130);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, fing).m_rcBox),
              (std::vector<int>{20, 5, 20 + size.cx, 5 + size.cy}));
    EXPECT_EQ(ObjectAt(s.writer, fing).m_nAnchorDx, size.cx / 2);

    // A subtype without a glyph must be refused before anything is written: the box is one unit
    // wide and high so that a change to it would show.
    const int odd = s.writer.Record(OT_FING, {20, 5, 21, 6});
    s.writer.At(odd)[16] = 40;
    EXPECT_EQ(PlaceMarkSymbol(s.host, ObjTag("fing"), odd), -1);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, odd).m_rcBox), (std::vector<int>{20, 5, 21, 6}));
}

// The mark's point at (302, 30) lies inside the stem's box of 300..310 by 10..40, so it has to
// move in both directions.
TEST(PlaceSymbols, ASforzatoMovesClearOfTheStemItMeets)
{
    PlacedStave s;
    StemPlan down;
    down.direction = kStemDown;
    down.box = {300, 10, 310, 40};
    s.writer.Chord(300, {down});
    const int mark = s.writer.Record(OT_DYNS, {302, 30, 302, 30});
    s.writer.At(mark)[16] = 11;
    ASSERT_EQ(PlaceDynamicsMark(s.host, mark), mark);
    const SRect box = ObjectAt(s.writer, mark).m_rcBox;
    // Both lower bounds come to 50 here: the stem's end at 40 plus a space of 10, and five spaces
    // from the top line.
    EXPECT_GE(box.top, 40 + kSpace) << "a space below the stem's end";
    EXPECT_GE(box.top, 5 * kSpace) << "and at least five spaces below the top line";
    // Twice the centre is compared, 300 + 310 = 610, to avoid halves; a glyph of odd width cannot
    // be centred exactly, hence the tolerance of 1.
    EXPECT_LE(std::abs((box.left + box.right) - 610), 1) << "centred on the stem";
}

// The curve's four points are x, y word pairs from word 22 on: 22 and 24 are the first point, 26
// and 28 the first control point, 30 the second control's x and 34 the last point's x.
TEST(LayoutTie, TheCurveOfATieIsNeverHigherThanASpaceLessAUnit)
{
    PlacedStave s;
    const int start = s.writer.Record(OT_TIEB);
    const int end = s.writer.Record(OT_TIE_END);
    // Notes 8 spaces apart: the height would be 2 spaces.
    ASSERT_EQ(LayoutTie(s.host, start, end, 300, 220, 300 + 8 * kSpace, true), start);
    // The limit is a space of 10 less a unit of 1, so 9 instead of the 20 that a width of 80 would
    // give. The same value sets how far the control points lie inwards from the ends.
    const int f = kSpace - 1;
    EXPECT_EQ(WordAt(s.writer, start, 26) - WordAt(s.writer, start, 22), f);
    EXPECT_EQ(WordAt(s.writer, start, 34) - WordAt(s.writer, start, 30), f);
    EXPECT_EQ(WordAt(s.writer, start, 28) - WordAt(s.writer, start, 24), f / 2) << "control below";
    // The page x 300 becomes 200 in the stave, and the curve starts 3 * 9 / 4 = 6 further in, at
    // 206.
    EXPECT_EQ(WordAt(s.writer, start, 22), 200 + 3 * f / 4) << "stave-relative";
    EXPECT_EQ(std::memcmp(s.writer.At(end), "tie-", 4), 0);
    // The tag differs between the two records, so the comparison starts after it, at byte 4, and
    // runs for 38 bytes to cover the curve points too.
    EXPECT_EQ(std::memcmp(s.writer.At(end) + 4, s.writer.At(start) + 4, 38), 0);

    // With 0 in place of a start, the end's offset is returned. The last argument picks the side,
    // and since y grows downward, a curve above has the smaller control y.
    EXPECT_EQ(LayoutTie(s.host, 0, end, 300, 220, 340, false), end) << "the end alone";
    EXPECT_LT(WordAt(s.writer, end, 28), WordAt(s.writer, end, 24)) << "above: control higher";
}

// Builds three chords joined by one beam and then hides from the middle stem and shows from the
// last, so the group must be found from members other than the one that begins it. Mode 2 toggles:
// the result is 0 when the group is now hidden and 1 when it is shown.
TEST(SetObjectHidden, ABeamedStemHidesAndShowsItsWholeGroup)
{
    PlacedStave s;
    std::vector<int> stems;
    for (int n = 0; n < 3; ++n) {
        StemPlan plan;
        plan.attachments = {n == 0 ? OT_BEAM : OT_BEAM_PART};
        const int stem = s.writer.Chord(100 + 100 * n, {plan}) + 24;
        // Besides the beam records, the stem itself carries a bit in byte 18 that marks it as
        // beamed.
        s.writer.At(stem)[18] |= 0x02;
        const std::int16_t id = 5;
        // The three records belong together by this id. The record that begins the beam is 24
        // bytes long, with the id at 16 and the count of 3 at 18; the parts are 12 bytes long,
        // with the id at 8, the count at 10 and their index at 11.
        std::uint8_t* group = s.writer.At(stem + 36);
        std::memcpy(group + (n == 0 ? 16 : 8), &id, 2);
        group[n == 0 ? 18 : 10] = 3;
        if (n > 0)
            group[11] = static_cast<std::uint8_t>(n);
        stems.push_back(stem);
    }
    const auto hidden = [&](int offset) { return (s.writer.At(offset)[5] & kObjHidden) != 0; };
    EXPECT_EQ(SetObjectHidden(s.host, 0, stems[1], 2), 0);
    for (int stem : stems) {
        EXPECT_TRUE(hidden(stem));
        // The note follows the stem's 36 bytes and the beam record, whose length is 24 in the
        // first chord and 12 in the others.
        EXPECT_TRUE(hidden(stem + 36 + (stem == stems[0] ? 24 : 12))) << "its note";
    }
    EXPECT_EQ(SetObjectHidden(s.host, 0, stems[2], 2), 1);
    for (int stem : stems)
        EXPECT_FALSE(hidden(stem));
    // 60 is the first stem's 36 bytes plus its beam record's 24, so this offset is the note.
    EXPECT_EQ(SetObjectHidden(s.host, 0, stems[0] + 60, 1), -1) << "a note alone";
    EXPECT_EQ(SetObjectHidden(s.host, 0, -1, 1), -1);
}

// An ending byte keeps the start's number in its low four bits and the end's number in the high
// four. Renumbering goes through the barlines in order and carries a running number along.
TEST(Endings, NumberingRestartsAtRepeatsAndTellsTheMidiBinding)
{
    struct Bar {
        int type;
        int ending;
        int left;
        int following;
    };
    struct Row {
        const char* name;
        std::vector<Bar> bars;
        std::vector<int> endings;
    };
    // In the last row the first barline takes 1; the second has both halves set, so the number
    // moves on to 2 and fills both, giving 0x22. After a repeat that restarts the count, an end
    // finds no running number and becomes 0x00.
    const Row rows[] = {
        {"a start with its box left >= 0 is always 1", {{129, 0x01, 100, 1}, {129, 0x01, 300, 2}}, {1, 1}},
        {"a start left of the stave counts on", {{129, 0x01, 100, 1}, {129, 0x01, -5, 2}}, {1, 2}},
        {"an end takes the running number", {{129, 0x01, 100, 1}, {129, 0x10, 300, 2}}, {1, 0x10}},
        {"a left repeat restarts the count", {{129, 0x01, 100, 1}, {136, 0, 200, 2}, {129, 0x10, 300, 3}},
         {1, 0, 0x00}},
        {"a double repeat restarts it too", {{129, 0x01, 100, 1}, {140, 0, 200, 2}, {129, 0x10, 300, 3}},
         {1, 0, 0x00}},
        {"start and end at once", {{129, 0x01, -5, 1}, {129, 0x11, 300, 2}}, {1, 0x22}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlacedStave s;
        RecordingMidiLink midi;
        std::vector<int> lines;
        int bar = 1;
        for (const Bar& b : row.bars) {
            const int at = Barline(s.writer, b.left, b.type, bar++);
            s.writer.At(at)[24] = static_cast<std::uint8_t>(b.ending);
            SetWord(s.writer, at, 20, b.following);
            lines.push_back(at);
        }
        RenumberEndings(s.host);
        ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 0, 0));
        for (std::size_t n = 0; n < lines.size(); ++n)
            EXPECT_EQ(s.writer.At(lines[n])[24], row.endings[n]) << n;
        // Checks just that the binding heard of the change; the contents of such a message are
        // checked in the next test.
        EXPECT_FALSE(midi.m_aFlagChanges.empty());
    }
}

// In these rows 0x10 decides for type 137 whatever the low bits are, 0x20 gives 132, and 0x03
// alone gives 129. With no flags the result is 0, the barline keeps its type and nothing is
// reported.
TEST(Endings, RepeatBarlinesByFlags)
{
    struct Row {
        int flags;
        int type;
    };
    const Row rows[] = {{0x03, 129}, {0x13, 137}, {0x10, 137}, {0x20, 132}, {0x00, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        PlacedStave s;
        RecordingMidiLink midi;
        const int at = Barline(s.writer, 500, 129, 6);
        // Set to a type that no row expects, so that a write of 129 can be told from the barline's
        // first value, and the refused row can be seen to leave it alone.
        s.writer.At(at)[22] = 131;
        SetWord(s.writer, at, 16, 140); // its MIDI event
        EXPECT_EQ(SetRepeatBarline(s.host, 6, row.flags), row.type);
        EXPECT_EQ(s.writer.At(at)[22], row.type == 0 ? 131 : row.type);
        EXPECT_EQ(midi.m_aFlagChanges.size(), row.type == 0 ? 0u : 1u);
        if (row.type == 137) {
            EXPECT_TRUE(midi.m_aFlagChanges[0].first.m_bRepeatEnd);
            EXPECT_FALSE(midi.m_aFlagChanges[0].first.m_bRepeatStart);
            EXPECT_EQ(midi.m_aFlagChanges[0].first.m_nRecordOffset, at);
            // The event number comes from the barline's word at 16, which ties the report to the
            // MIDI event made for this barline.
            EXPECT_EQ(midi.m_aFlagChanges[0].second, 140);
        }
    }
    PlacedStave s;
    RecordingMidiLink midi;
    const int at = Barline(s.writer, 500, 129, 6);
    EXPECT_EQ(SetBarlineEnding(s.host, 6, 0x21, 3), 0x21);
    EXPECT_EQ(s.writer.At(at)[24], 0x21);
    EXPECT_EQ(s.writer.At(at)[25], 3);
    ASSERT_EQ(midi.m_aFlagChanges.size(), 1u);
    // The ending byte 0x21 is reported in halves, low 1 and high 2, and the extra value 3 goes
    // along unchanged as it does in byte 25.
    EXPECT_EQ(midi.m_aFlagChanges[0].first.m_bRepeatLow, 1);
    EXPECT_EQ(midi.m_aFlagChanges[0].first.m_bRepeatHigh, 2);
    EXPECT_EQ(midi.m_aFlagChanges[0].first.m_bSecondRepeat, 3);
}

TEST(ScoreStart, CommonTimeInEveryStaveOfTheFirstSystem)
{
    TestScore score(ScoreShape{1, 2, 2, 2});
    TestScoreHost host(score);
    GiveStaffTables(score, 2);
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, n));
        GetStaveHeader(score.context, 0)->m_rcStaff = {100, static_cast<std::int16_t>(300 + 100 * n),
                                                       2380, static_cast<std::int16_t>(340 + 100 * n)};
        StaveWriter writer(score.context, 0);
        writer.At(writer.Record(OT_CLEF, {0, 0, 20, 40}))[16] = 1;
        writer.Chord(300, {StemPlan{}});
    }
    // Cursor 0 is left on the last stave of the last page, so the insertion has to find the first
    // system by itself, and a cursor that is not put back shows in the indices below.
    ASSERT_TRUE(score.SelectStave(0, 0, 1, 1, 1));
    EXPECT_EQ(InsertInitialTimeSignature(host), 1);
    EXPECT_EQ(GetPageIndex(score.context, 0), 1) << "cursor 0 is put back";
    EXPECT_EQ(GetStaveIndex(score.context, 0), 1);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        // Reads through cursor 3, which leaves cursor 0 as the insertion put it back.
        ASSERT_TRUE(score.SelectStave(3, 0, 0, 0, n));
        const std::uint8_t* stream = GetObjectStream(score.context, 3);
        int found = -1;
        // Records lie end to end with their length in byte 4, and m_nLastObject is the offset of
        // the last record, not the end of the stream, hence the <=.
        for (int at = 0; at <= GetStaveHeader(score.context, 3)->m_nLastObject; at += stream[at + 4])
            if (GetObjectType(stream + at) == OT_TMSG)
                found = at;
        ASSERT_GE(found, 0);
        EXPECT_EQ(stream[found + 18], 0) << "the common-time symbol";
        EXPECT_EQ(stream[found + 19], 4);
    }
}

TEST(ScoreStart, EdgeBarlinesAndTemplateClefsForEverySystem)
{
    TestScore score(ScoreShape{1, 2, 2, 2});
    TestScoreHost host(score);
    ASSERT_TRUE(score.SelectStave(0, 0, 1, 1, 1));
    RecordingLayoutSeams seams;
    EXPECT_EQ(InsertAllEdgeBarlines(host), 1);
    // Two pages of two systems give four calls. Each system has two staves, so work done once per
    // stave would count eight.
    EXPECT_EQ(seams.m_nEdgeBarlines, 4);
    EXPECT_EQ(InsertTemplateClefs(host, 3), 1);
    EXPECT_EQ(seams.m_aClefTemplates, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(GetPageIndex(score.context, 0), 1) << "cursor 0 is put back";
    EXPECT_EQ(GetStaveIndex(score.context, 0), 1);
}

TEST(HostPlacement, EveryHostPlacesTempoMarksChordDiagramsAndMarksOnceInstalled)
{
    // Start-up installs the placement; the test takes it away first.
    const WithoutPlacement without;
    PlacedStave s;
    const int temk = s.writer.Record(OT_TEMK, {1, 2, 3, 4});
    IScoreHost& host = s.host;
    // The qualified name calls the base class's own function even if the test host overrides it,
    // so what is tested is the default that hosts share. Without a placement it still returns the
    // offset.
    EXPECT_EQ(host.IScoreHost::PlaceTempoMark(0, temk, 20, true), temk);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, temk).m_rcBox), (std::vector<int>{1, 2, 3, 4}))
        << "without the placement the box is kept";
    {
        const CScorePlacementScope placement;
        EXPECT_EQ(host.IScoreHost::PlaceTempoMark(0, temk, 20, true), temk);
        EXPECT_EQ(BoxEdges(ObjectAt(s.writer, temk).m_rcBox), (std::vector<int>{20, -40, 100, -10}));
        const int guch = s.writer.Record(OT_GUCH, {0, 0, 0, 0});
        EXPECT_EQ(host.IScoreHost::PlaceChordDiagram(0, guch, 50, true, false), guch);
        EXPECT_EQ(BoxEdges(ObjectAt(s.writer, guch).m_rcBox), (std::vector<int>{50, -80, 120, -10}));
        const int bowg = s.writer.Record(OT_BOWG, {5, 6, 5, 6});
        EXPECT_EQ(host.IScoreHost::PlaceMarkSymbol(ObjTag("bowg"), bowg), bowg);
        EXPECT_GT(ObjectAt(s.writer, bowg).m_rcBox.right, 5);
        EXPECT_EQ(host.IScoreHost::PlaceMarkSymbol(ObjTag("bowg"), -1), -1);
    }
    // The scope has just ended while the removal above it is still in force, so what it puts back
    // is no placement.
    EXPECT_EQ(InstalledScorePlacement(), nullptr) << "the scope puts back what was there";
}

TEST(HostPlacement, EveryHostPlacesKeyAndTimeSignaturesAndTiesOnceInstalled)
{
    const WithoutPlacement without;
    // Three sharps to one, as the placement's own test has it.
    const auto keyStave = [](PlacedStave& s) {
        const int at = s.writer.Record(OT_KYSG, {1, 2, 3, 4});
        const std::uint8_t fields[5] = {16, 2, 16, 1, 1};
        std::memcpy(s.writer.At(at) + 18, fields, 5);
        return at;
    };
    // This stave is laid out by calling the placement functions directly and serves as the
    // expected result for the second stave, which goes through the host.
    PlacedStave direct;
    const int expectedKey = keyStave(direct);
    ASSERT_EQ(PlaceKeySignature(direct.host, expectedKey, 50, 0), expectedKey);
    const int expectedTime = direct.writer.Record(OT_TMSG, {1, 2, 3, 4});
    ASSERT_EQ(PlaceTimeSignature(direct.host, expectedTime, 90, 0), expectedTime);

    PlacedStave s;
    IScoreHost& host = s.host;
    const int key = keyStave(s);
    const int time = s.writer.Record(OT_TMSG, {1, 2, 3, 4});
    // These calls return nothing, so the unchanged boxes are the only sign that no placement took
    // part.
    host.IScoreHost::PlaceKeySignature(0, key, 50);
    host.IScoreHost::PlaceTimeSignature(0, time, 90);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, key).m_rcBox), (std::vector<int>{1, 2, 3, 4}))
        << "without the placement the box is kept";
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, time).m_rcBox), (std::vector<int>{1, 2, 3, 4}));

    // Installed after the checks that need it absent, and kept to the end of the test because the
    // tie loop below needs it too.
    const CScorePlacementScope placement;
    host.IScoreHost::PlaceKeySignature(0, key, 50);
    host.IScoreHost::PlaceTimeSignature(0, time, 90);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, key).m_rcBox),
              BoxEdges(ObjectAt(direct.writer, expectedKey).m_rcBox));
    EXPECT_EQ(ObjectAt(s.writer, key).m_nAnchorDx, ObjectAt(direct.writer, expectedKey).m_nAnchorDx);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, time).m_rcBox),
              BoxEdges(ObjectAt(direct.writer, expectedTime).m_rcBox));

    // The respacing tells the side by the end record's words at 36 and 10;
    // the curve laid out for that side must give the same answer back.
    for (const bool sameWord : {true, false}) {
        SCOPED_TRACE(sameWord);
        const int start = s.writer.Record(OT_TIEB);
        const int end = s.writer.Record(OT_TIE_END);
        host.IScoreHost::LayoutTie(start, end, {300, 220}, {380, 220}, sameWord);
        // The notes are 80 apart as in the tie test above, so the limit of 9 applies again and the
        // curve starts at 200 + 6.
        EXPECT_EQ(WordAt(s.writer, start, 22), 200 + 3 * (kSpace - 1) / 4) << "from the start x";
        EXPECT_EQ(WordAt(s.writer, end, 36) == WordAt(s.writer, end, 10), sameWord);
    }
}

// The argument packs two offsets into one number, the start in the low 16 bits and the end in the
// high 16.
TEST(PlaceTrill, AboveTheStaffAndTheStemsItMeetsWithTheEndAlongside)
{
    PlacedStave s;
    const CStaffMetrics m = Metrics(s);
    const LSize glyph = CGlyphPainter(&m).GlyphSize(70);
    StemPlan tall;
    // The stem reaches 30 units above the top line, so clearing the staff alone would leave the
    // trill across it.
    tall.box = {300, -30, 310, 20};
    s.writer.Chord(300, {tall});
    const int start = s.writer.Record(OT_TRIL, {305, 0, 305, 0});
    const int end = s.writer.Record(OT_TRIL_END, {0, 0, 0, 0});
    s.writer.At(start)[18] = 1;
    ObjectAt(s.writer, start).m_nAnchorDx = 7;
    ASSERT_EQ(PlaceTrill(s.host, start | end << 16), start);
    const SRect box = ObjectAt(s.writer, start).m_rcBox;
    EXPECT_EQ(box.right - box.left, glyph.cx) << "a point takes the glyph's size";
    EXPECT_EQ(box.left, 305 - glyph.cx / 2);
    EXPECT_EQ(box.bottom, -30 - kSpace) << "a space above the stem it meets";
    // The end starts with an empty box at 0, so equal edges mean that the start's placed box was
    // copied, and the anchor with it.
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, end).m_rcBox), BoxEdges(box));
    EXPECT_EQ(ObjectAt(s.writer, end).m_nAnchorDx, 7);

    const int wide = s.writer.Record(OT_TRIL, {1000, -80, 1200, -79});
    // The high half of the argument is 0 here, which means no end. No chord lies near x 1000, so
    // no stem pushes the trill upward.
    ASSERT_EQ(PlaceTrill(s.host, wide), wide) << "without an end record";
    const SRect kept = ObjectAt(s.writer, wide).m_rcBox;
    EXPECT_EQ(kept.right, 1200) << "a box wider than the glyph keeps its width";
    EXPECT_EQ(kept.bottom - kept.top, glyph.cy);
    EXPECT_EQ(kept.top, -80) << "already above the staff";
}

// A box without height becomes one and a half spaces high, from -25 to -10, and ends one space
// above the staff. The end record takes the start's box, although its own began at x 300.
TEST(PlaceKeyboardHairpin, AFlatBoxGetsHeightAndRisesAboveTheStaff)
{
    PlacedStave s;
    const int start = s.writer.Record(OT_DYNA, {100, 5, 300, 5});
    const int end = s.writer.Record(OT_DYNA_END, {300, 5, 310, 5});
    ASSERT_EQ(PlaceKeyboardHairpin(s.host, start | end << 16), start);
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, start).m_rcBox), (std::vector<int>{100, -25, 300, -10}));
    EXPECT_EQ(BoxEdges(ObjectAt(s.writer, end).m_rcBox), (std::vector<int>{100, -25, 300, -10}));
    EXPECT_EQ(PlaceHairpin(s.host, start | end << 16), start) << "the mouse's hairpin keeps its box";
    EXPECT_EQ(PlaceKeyboardHairpin(s.host, -1), -1);
}

// Each sign starts as a point at (40, -30), so its right or bottom edge shows directly which glyph
// the subtype was turned into.
TEST(PlaceSymbols, RepeatSignsAndTempoWordsTakeTheirGlyphs)
{
    PlacedStave s;
    const CStaffMetrics m = Metrics(s);
    const CGlyphPainter glyphs(&m);
    const int segno = s.writer.Record(OT_REPE, {40, -30, 40, -30});
    s.writer.At(segno)[16] = 6;
    ASSERT_EQ(PlaceRepeatSign(s.host, segno), segno);
    EXPECT_EQ(ObjectAt(s.writer, segno).m_rcBox.right, 40 + glyphs.GlyphWidth(67, false));
    const int word = s.writer.Record(OT_TEMP, {40, -30, 40, -30});
    s.writer.At(word)[16] = 3;
    ASSERT_EQ(PlaceTempoWord(s.host, word), word);
    EXPECT_EQ(ObjectAt(s.writer, word).m_rcBox.bottom, -30 + glyphs.GlyphHeight(1002, false));
    s.writer.At(segno)[16] = 60;
    EXPECT_EQ(PlaceRepeatSign(s.host, segno), -1) << "no such repeat sign";
}

// A symbol's records find one another by a shared id, here 21, so hiding either must hide both.
// Mode 1 hides and returns 0, mode 0 shows and returns 1, and mode 2 toggles.
TEST(SetObjectHidden, EveryPartOfASymbolTogether)
{
    struct Row {
        const char* name;
        int start;
        int part;
        bool hideFromPart;
    };
    const Row rows[] = {
        {"slur and its end", OT_SLUR, OT_SLUR_END, false},
        {"a tie from its end", OT_TIEB, OT_TIE_END, true},
        {"a crescendo line", OT_CRES, OT_CRES_PART, false},
        {"a crescendo line from its end", OT_CRES, OT_CRES_PART, true},
        {"a pedal line", OT_PEDD, OT_PEDD_PART, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlacedStave s;
        const int start = s.writer.Record(row.start, {10, -20, 90, -10});
        // Keeps the two records apart, so the part cannot be found merely by being the next
        // record.
        s.writer.Barline(50);
        const int part = s.writer.Record(row.part, {90, -20, 100, -10});
        // Part records lay out their words differently from end records: the id is at 10 with an
        // index at 12, and the start counts its records at 18. An end record has the id at 16, as
        // the start has.
        const bool caret = IsPartTag(g_VovObjTypes[row.part].m_szTag);
        SetWord(s.writer, start, 16, 21);
        if (caret) {
            SetWord(s.writer, start, 18, 2);
            SetWord(s.writer, part, 8, 80);
            SetWord(s.writer, part, 10, 21);
            SetWord(s.writer, part, 12, 1);
        } else {
            SetWord(s.writer, part, 16, 21);
        }
        EXPECT_EQ(SetObjectHidden(s.host, 0, row.hideFromPart ? part : start, 1), 0);
        EXPECT_NE(s.writer.At(start)[5] & kObjHidden, 0);
        EXPECT_NE(s.writer.At(part)[5] & kObjHidden, 0);
        EXPECT_EQ(SetObjectHidden(s.host, 0, start, 0), 1);
        EXPECT_EQ(s.writer.At(part)[5] & kObjHidden, 0);
    }
    PlacedStave s;
    const int chord = s.writer.Chord(100, {StemPlan{}, StemPlan{}});
    EXPECT_EQ(SetObjectHidden(s.host, 0, chord, 2), 0);
    // The chord takes 24 bytes, a stem 36 and a note 18: the first stem is at 24, its note at 60,
    // the second stem at 78 and its note at 114.
    for (int at : {chord, chord + 24, chord + 60, chord + 78, chord + 114})
        EXPECT_NE(s.writer.At(at)[5] & kObjHidden, 0) << at;
    const int lone = s.writer.Record(OT_DYNS);
    EXPECT_EQ(SetObjectHidden(s.host, 0, lone, 2), 0);
    EXPECT_EQ(SetObjectHidden(s.host, 0, lone, 2), 1);
}
