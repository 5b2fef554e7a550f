// Respacing a stave: the stretch by n units with its rules per kind, the
// vertical scaling, and the ties laid out again between their notes.

#include "editops/edit_stave_respacing.h"
#include "editops/stave_remap.h"
#include "editops/vertical_scaling.h"
#include "store/native_bytes.h"
#include "store/note_layout_fixture.h"
#include "support/stave_stream_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A stave 400 wide and 40 high at (100, 200) on its page, whose host
// records the ties it is asked to lay out.
struct RemapStave : OneStave {
    // Makes the host findable from the score context for as long as the stave lives. As a member
    // it ends before the base class that holds host and context.
    HostLookupScope lookup{host, score.context};
    RemapStave() { stave()->m_rcStaff = {100, 200, 500, 240}; }

    VovObject* At(int offset) { return reinterpret_cast<VovObject*>(writer.At(offset)); }
    std::vector<std::uint8_t> Bytes()
    {
        const std::uint8_t* stream = writer.At(0);
        // The 18 added bytes take in the last object as well, so a change to the closing record
        // also shows.
        return {stream, stream + stave()->m_nLastObject + 18};
    }
};

// A box 10 high from left to right.
SRect Box(int left, int right)
{
    return {static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(right), 10};
}

} // namespace

// The stave's 400 is the width after the change, so the old width is x1 = 400 - n and the scale is
// P = 400 / x1. For n = 100 that is 400 / 300: a point at 100 moves by trunc(100 / 3) = 33, one at
// 280 by trunc(93.3) = 93. For n = -100 it is 400 / 500 = 0.8 and points move left.
TEST(StaveRemap, StretchMovesEachKindByItsRule)
{
    struct Row {
        std::string name;
        int type;
        SRect box;
        int n;
        std::vector<int> expected; // left, top, right, bottom afterwards
    };
    const std::vector<Row> rows = {
        {"a point at 100 of 400 stretched by 100 ends at 133",
         OT_DYNS,
         Box(100, 110),
         100,
         {133, 0, 143, 10}},
        {"a point near x1 moves by its x times (P - 1)",
         OT_DYNS,
         Box(280, 290),
         100,
         {373, 0, 383, 10}},
        {"n = 0 moves nothing", OT_DYNS, Box(100, 110), 0, {100, 0, 110, 10}},
        {"an extent starting left of 0 keeps its left edge",
         OT_DYNA,
         Box(-10, 200),
         100,
         {-10, 0, 267, 10}},
        {"a record reaching past x1 stays", OT_DYNS, Box(250, 320), 100, {250, 0, 320, 10}},
        {"a bowing mark never moves", OT_BOWG, Box(100, 110), 100, {100, 0, 110, 10}},
        {"a breath mark never moves", OT_BRTH, Box(100, 110), 100, {100, 0, 110, 10}},
        {"a barline from W - n on moves by n", OT_BARL, Box(299, 301), 100, {399, 0, 401, 10}},
        // 150 x (4/3 - 1) is just below 50 in double precision.
        {"a barline inside moves like a point", OT_BARL, Box(150, 152), 100, {199, 0, 201, 10}},
        {"a barline left of 0 stays", OT_BARL, Box(-2, 0), 100, {-2, 0, 0, 10}},
        // 100 x (0.8 - 1) is just above -20 in double precision.
        {"compressing moves a point left", OT_DYNS, Box(100, 110), -100, {81, 0, 91, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemapStave s;
        const int offset = s.writer.Record(row.type, row.box);
        // The call returns the offset of the current object, which stretching leaves selected.
        EXPECT_EQ(StretchMeasure(s.score.context, row.n), GetObjectOffset(s.score.context, 0));
        EXPECT_EQ(BoxEdges(s.At(offset)->m_rcBox), row.expected);
    }
}

// At n = 400 the old width 400 - n would be 0 and the scale would divide by it; beyond that it
// would be negative. Such calls must leave every byte alone.
TEST(StaveRemap, StretchByTheWidthOrMoreChangesNothing)
{
    for (const int n : {400, 401, 1000}) {
        SCOPED_TRACE(n);
        RemapStave s;
        s.writer.Chord(100, {StemPlan{}});
        s.writer.Barline(300);
        const std::vector<std::uint8_t> before = s.Bytes();
        GoToObject(s.score.context, 0, 0);
        EXPECT_EQ(StretchMeasure(s.score.context, n), 0);
        EXPECT_EQ(s.Bytes(), before);
    }
}

// Runs through CEditStaveRespacing, whose StretchMeasure must keep the cursor on the barline
// although the chord before it is moved too. The barline goes from 200 by trunc(66.7) = 66 to 266.
TEST(StaveRemap, StretchKeepsTheCurrentObjectAndStretchesChordsAndStems)
{
    RemapStave s;
    const int chord = s.writer.Chord(100, {StemPlan{}});
    const int barline = s.writer.Barline(200);
    GoToObject(s.score.context, 0, barline);
    CEditStaveRespacing respacing;
    EXPECT_EQ(respacing.StretchMeasure(s.score.context, 100), barline);
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), barline);
    EXPECT_EQ(s.At(chord)->m_rcBox.left, 133);
    // The stem is the record right behind its chord, reached by adding the chord's length byte. It
    // has its own box and must move by the same 33, or it would part from the chord.
    const int stem = chord + s.writer.At(chord)[4];
    ASSERT_TRUE(HasTag(s.writer.At(stem), "stem"));
    EXPECT_EQ(s.At(stem)->m_rcBox.left, 133) << "the stem follows its own anchor";
    EXPECT_EQ(s.At(barline)->m_rcBox.left, 266);
}

// A signature keeps its distance to the barline before it. The barline moves by 49, so the key
// goes from 160 to 209 and the time signature from 185 to 234, where their own places would give
// 213 and 246. The dynamics record between them and the last signature ends this, so that one
// moves by its own 66.
TEST(StaveRemap, KeyAndTimeSignaturesFollowTheBarlineBeforeThem)
{
    RemapStave s;
    const int barline = s.writer.Barline(150);
    const int key = s.writer.Record(OT_KYSG, Box(160, 180));
    const int time = s.writer.Record(OT_TMSG, Box(185, 195));
    const int dyns = s.writer.Record(OT_DYNS, Box(160, 170));
    const int late = s.writer.Record(OT_TMSG, Box(200, 210));
    StretchMeasure(s.score.context, 100);
    EXPECT_EQ(s.At(barline)->m_rcBox.left, 199);
    EXPECT_EQ(s.At(key)->m_rcBox.left, 209) << "the barline's displacement is carried";
    EXPECT_EQ(s.At(time)->m_rcBox.left, 234);
    EXPECT_EQ(s.At(dyns)->m_rcBox.left, 213) << "a point stops the carry";
    EXPECT_EQ(s.At(late)->m_rcBox.left, 266) << "a signature without the carry takes its own";
}

// A system made narrower (for its part names) compresses what follows the
// stave's opening barline, clef and signatures, which stay: the first chord
// keeps clear of the time signature, where compressing the whole stave would
// draw it onto it; the closing barline still ends at the new width.
TEST(StaveRemap, StretchAfterTheStaveStartKeepsTheOpeningSigns)
{
    // The opening signs stay in both runs; the chord shows the difference. After the opening, 100
    // - 81 = 19 units lose trunc(19 * 100 / 419) = 4, giving 96. Over the whole stave 100 loses 19
    // and lands at 81, right against the time signature that ends at 80.
    for (const bool afterStart : {false, true}) {
        SCOPED_TRACE(afterStart ? "after the stave start" : "the whole stave");
        RemapStave s;
        const int clef = s.writer.Record(OT_CLEF, Box(10, 40));
        const int key = s.writer.Record(OT_KYSG, Box(50, 60));
        const int time = s.writer.Record(OT_TMSG, Box(70, 80));
        const int chord = s.writer.Chord(100, {StemPlan{}});
        const int barline = s.writer.Barline(499);
        if (afterStart) {
            CEditStaveRespacing respacing;
            EXPECT_EQ(respacing.StretchAfterStaveStart(s.score.context, -100),
                      GetObjectOffset(s.score.context, 0));
        } else {
            StretchMeasure(s.score.context, -100);
        }
        EXPECT_EQ(s.At(clef)->m_rcBox.left, 10);
        EXPECT_EQ(s.At(key)->m_rcBox.left, 50);
        EXPECT_EQ(s.At(time)->m_rcBox.left, 70);
        // 19 units after the opening shrink by 100 / 419 of them; the whole
        // stave's compression puts the chord against the time signature.
        EXPECT_EQ(s.At(chord)->m_rcBox.left, afterStart ? 96 : 81);
        // The closing barline moves by the full 100. Scaled like a point, 499 would lose
        // trunc(99.8) = 99 and end one unit off, at 400.
        EXPECT_EQ(s.At(barline)->m_rcBox.left, 399) << "what ended at 500 ends at 400";
    }
}

TEST(StaveRemap, GroupPartsKeepTheirPlaceRelativeToTheMovedStart)
{
    RemapStave s;
    const int start = s.writer.Record(OT_PEDD, Box(60, 90));
    const int part = s.writer.Record(OT_PEDD_PART);
    // The shared id 7 ties the part to its start; it stands at byte 16 in the start record and at
    // byte 10 in the part.
    WriteNative<std::uint16_t>(s.writer.At(start) + 16, 7);
    WriteNative<std::uint16_t>(s.writer.At(part) + 10, 7);
    WriteNative<std::int16_t>(s.writer.At(part) + 8, 90); // at x = 150
    StretchMeasure(s.score.context, 100);
    EXPECT_EQ(s.At(start)->m_rcBox.left, 80);
    // The part stores its x relative to the start. Its place on the stave, 60 + 90 = 150, goes to
    // 200, and the start's new left of 80 is taken off again, which leaves 120. An unchanged 90
    // would put it at 170.
    EXPECT_EQ(ReadNative<std::int16_t>(s.writer.At(part) + 8), 200 - 80);
}

TEST(StaveRemap, ATieIsLaidOutAgainBetweenItsNotesAnchors)
{
    RemapStave s;
    StemPlan tied;
    tied.notes = {{132, 0, true}};
    s.writer.Chord(100, {tied});
    s.writer.Chord(200, {StemPlan{}});
    const int end = s.writer.Record(OT_TIE_END, Box(200, 210));
    int start = 0;
    // The writer creates the tie's begin record along with the tied chord, so its offset has to be
    // looked up by tag. The loop has no other end, so the chord must have a tied note.
    while (!HasTag(s.writer.At(start), "tieb"))
        start += s.writer.At(start)[4];
    ASSERT_TRUE(HasTag(s.writer.At(start), "tieb"));
    // Begin and end are matched by the id at byte 16. Without the same id in both there would be
    // no pair to lay out.
    WriteNative<std::uint16_t>(s.writer.At(start) + 16, 3);
    WriteNative<std::uint16_t>(s.writer.At(end) + 16, 3);
    StretchMeasure(s.score.context, 100);
    // The tie is laid out after the chords have moved, and in page units: from x = 100 + 133 + 10
    // - 1 = 242 to 100 + 266 + 10 - 1 = 375, both at y = 200 + 20 = 220.
    ASSERT_EQ(s.host.m_aTies.size(), 1u);
    const TestScoreHost::TieLayout& tie = s.host.m_aTies[0];
    EXPECT_EQ(tie.start, start);
    EXPECT_EQ(tie.end, end);
    // The stems moved to 133 and 266; up stems add a quarter of the height,
    // heads left of the stem take one unit off; position 132 is 20 up.
    EXPECT_EQ(tie.from.x, 100 + 133 + 10 - 1);
    EXPECT_EQ(tie.from.y, 220);
    EXPECT_EQ(tie.to.x, 100 + 266 + 10 - 1);
    EXPECT_EQ(tie.to.y, 220);
}

TEST(StaveRemap, SplitMapMovesEachSideByItsScale)
{
    StaveXMap map;
    // The split opens a gap of l = 30 at x = 100, of which 8 are taken from the left side and the
    // other 22 from the right.
    ASSERT_TRUE(map.Build(0, 400, 0, 400, 200, 100, 10, 10));
    // l = 30, X = trunc((15 + 100) * 30 / 400) = 8, U = 92 / 100,
    // P = (400 - 22 - 100) / 300.
    EXPECT_EQ(map.X, 8);
    // The left side is scaled from its start: 100 * 0.92 = 92.
    EXPECT_EQ(map.Map(100), 92);
    // The right side is measured back from its end, 400 - 250 = 150 units. Its near edge, 300
    // units back, would land at 400 - 278 = 122, which is 30 past the left side's 92.
    EXPECT_EQ(map.Map(250), 400 - TruncToInt(150 * (278.0 / 300)));
    EXPECT_FALSE(map.Build(0, 0, 0, 400, -1, -1, 0, 0)) << "x1 = 0 without a split";
    EXPECT_FALSE(map.Build(0, 400, 0, 400, 10, 0, 0, 0)) << "e = 0";
    // Here e = 200 lies beyond x1 = 100, so nothing is left on the right side to scale and P is 0.
    ASSERT_TRUE(map.Build(0, 100, 0, 400, 10, 200, 4, 3));
    EXPECT_EQ(map.X, 4);
    EXPECT_DOUBLE_EQ(map.U, (200.0 - 10) / 200);
    EXPECT_EQ(map.P, 0.0);
}

// The kind picks the rule. The first barline keeps its anchor point, 100 + 6 before and 94 + 12
// after. In the second, 200 * 2 = 400 does not fit in 8 bits and leaves 400 - 256 = 144. The
// clef's width doubles with its height, while the beam keeps its left and right.
TEST(StaveScaling, ScaleRecordByKind)
{
    struct Row {
        std::string name;
        int type;
        SRect box;
        int anchor;
        std::vector<int> expected;
        int expectedAnchor;
    };
    const std::vector<Row> rows = {
        {"a barline's anchor scales with its box",
         OT_BARL,
         {100, 0, 112, 40},
         6,
         {94, 0, 124, 80},
         12},
        {"a barline's anchor keeps its low 8 bits and stays in the stave",
         OT_BARL,
         {10, 0, 220, 40},
         200,
         {-144, 0, 476, 80},
         144},
        {"a clef grows as wide as it grows tall", OT_CLEF, {10, 5, 20, 35}, 0, {10, 10, 30, 70}, 0},
        {"a beam only moves vertically", OT_BEAM, {10, 5, 20, 35}, 0, {10, 10, 20, 70}, 0},
        {"an arpeggio is not scaled", OT_ARPG, {10, 5, 20, 35}, 0, {10, 5, 20, 35}, 0},
        {"a stave begin is not scaled", OT_SBEG, {0, 0, 400, 40}, 0, {0, 0, 400, 40}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The record stands alone, outside any stave, with the size its type has in the table. It
        // must be stamped before ScaleRecord is called, which chooses by type.
        std::vector<std::uint8_t> record(static_cast<std::size_t>(g_VovObjTypes[row.type].m_bSize));
        StampObjectType(record.data(), row.type);
        auto* object = reinterpret_cast<VovObject*>(record.data());
        object->m_rcBox = row.box;
        object->m_nAnchorDx = static_cast<std::int16_t>(row.anchor);
        ScaleRecord(400, record.data(), nullptr, 2.0);
        EXPECT_EQ(BoxEdges(object->m_rcBox), row.expected);
        EXPECT_EQ(object->m_nAnchorDx, row.expectedAnchor);
    }
}

// As in the horizontal stretch, the stave's 40 is the new height and 40 - n the old one. An n of
// 40 would leave 0 to divide by, and 41 a negative height.
TEST(StaveScaling, GrowingByTheWholeHeightDoesNothing)
{
    RemapStave s;
    s.writer.Chord(100, {StemPlan{}});
    s.writer.Barline(200);
    const std::vector<std::uint8_t> before = s.Bytes();
    for (const int n : {40, 41}) {
        ScaleStaveVertically(s.score.context, n);
        EXPECT_EQ(s.Bytes(), before) << n;
    }
}

TEST(StaveScaling, ScalesTheStaveAndLaysTiesOutAgain)
{
    RemapStave s;
    StemPlan tied;
    tied.notes = {{132, 0, true}};
    s.writer.Chord(100, {tied});
    s.writer.Chord(200, {StemPlan{}});
    const int end = s.writer.Record(OT_TIE_END, Box(200, 210));
    const int barline = s.writer.Barline(300);
    // The begin record's id is left as the writer made it, so the end is given 0 to match: 0 is a
    // usable id for a tie.
    WriteNative<std::uint16_t>(s.writer.At(end) + 16, 0);
    CEditStaveRespacing respacing;
    respacing.ScaleStaveVertically(s.score.context, 20);
    // For n = 20 the factor is 40 / (40 - 20) = 2, which takes the barline's bottom from 40 to 80.
    EXPECT_EQ(BoxEdges(s.At(barline)->m_rcBox), (std::vector<int>{300, 0, 304, 80}))
        << "the width grows with the height";
    EXPECT_EQ(s.host.m_aTies.size(), 1u) << "the tie pair shares id 0";
}

TEST(StaveRemap, SpaceAfterRecordMovesItOutOfThePreviousAndMakesRoom)
{
    RemapStave s;
    s.writer.Record(OT_CLEF, Box(0, 30));
    const int key = s.writer.Record(OT_KYSG, Box(20, 40));
    const int chord = s.writer.Chord(45, {StemPlan{}});
    const int barline = s.writer.Barline(200);
    // From the stave's begin record one step leads to the clef and the second to the key
    // signature, the record SpaceAfterRecord is to work on.
    GoToObject(s.score.context, 0, 0);
    NextObject(s.score.context, 0);
    NextObject(s.score.context, 0);
    ASSERT_EQ(GetObjectOffset(s.score.context, 0), key);
    // The key overlaps the clef by 10 and is first pushed to 40. Centring it then uses whole
    // numbers, 37 - 30 = 7, so it ends at 27 and not 27.5. The call must leave the key selected.
    SpaceAfterRecord(s.score.context);
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), key);
    // Pushed by 30 - 20 + 10, then midway between the clef and the chord:
    // (45 + 30) / 2 - (20 + 40) / 2 = 7.
    EXPECT_EQ(BoxEdges(s.At(key)->m_rcBox), (std::vector<int>{27, 0, 47, 10}));
    // The chord it now reaches is moved toward the room after the key:
    // x0 = 45, x1 = y1 = 200, P = (200 - 57) / 155.
    EXPECT_EQ(s.At(chord)->m_rcBox.left, 45 + TruncToInt(155 * (1 - 143.0 / 155)));
    // The barline is the fixed end of the map: the 155 units from the chord to it are squeezed
    // into the 143 left after the key's new right edge plus 10, and the barline itself does not
    // move.
    EXPECT_EQ(s.At(barline)->m_rcBox.left, 200);
}
