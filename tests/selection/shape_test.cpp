// Edit Shape mode: what a press grabs, how each kind follows the pointer,
// the undo snapshot a grab opens, and a chord settling into the stream's
// order after its release.

#include "geometry/glyph_painter.h"
#include "layout/span_limits.h"
#include "layout/stave_records.h"
#include "selection/chord_move.h"
#include "selection/chord_settling.h"
#include "selection/shape_drag.h"
#include "selection/shape_hit_test.h"
#include "selection/shape_kinds.h"
#include "selection_page.h"
#include "store/arpeggios.h"
#include "store/records/chord_records.h"
#include "store/staff_row.h"
#include "store/stem_cursor.h"
#include "platform/vov_document_block.h"
#include "geometry/sign_tables.h"
#include "support/recording_midi_link.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Shape editing armed on stave (0, 0) of the page.
struct ShapePage : SelectionPage {
    StaveWriter writer = Select(0, 0);
    CStaffMetrics metrics;
    LRect redraw{};
    // Handed to each ShapeDrag call, which reports through it whether a limit held the shape back.
    bool clamped = false;

    ShapePage()
    {
        score.m_ShapeState.m_nState = kShapeArmed;
        metrics = StaffMetricsOf(store.context, 0, nullptr);
    }
    // Turns a stave-relative point into the page coordinates that ShapeHitTest and ShapeDrag take;
    // press and drag both go through it, so tests can use the numbers of the record boxes.
    SPoint page(int x, int y) const { return {kPageLeft + x, StaveTop(0, 0) + y}; }
    int press(int x, int y)
    {
        const SPoint p = page(x, y);
        return ShapeHitTest(score, p.x, p.y, redraw, metrics);
    }
    int drag(int x, int y)
    {
        const SPoint p = page(x, y);
        return ShapeDrag(score, p.x, p.y, redraw, metrics, clamped);
    }
    // Looks the record up again at each call, so the box is the current one after a drag. It stays
    // stave-relative, unlike the redraw rectangle.
    LRect box(int offset) { return BoxOf(*reinterpret_cast<VovObject*>(writer.At(offset))); }
};

// Each row writes its records on a fresh page, then presses once. A grab must leave a pending edit
// holding the stave's snapshot, as the drag changes the records directly; a miss must leave the
// state armed, no held object and no edit open.
TEST(ShapeHitTest, WhatAPressGrabs)
{
    struct Row {
        const char* name;
        void (*write)(ShapePage&);
        SPoint click; // stave-relative
        int kind;     // 0: nothing held
        int state;
    };
    const Row rows[] = {
        {"a plain stem grabs its chord", [](ShapePage& s) { s.writer.Chord(300, {StemPlan{}}); },
         {305, 10}, SHK_CHORD, kShapeWhole},
        {"a beamed up-stem is not grabbed near its beam",
         [](ShapePage& s) {
             // The default stem runs from y 0 to 30, so the click at y 10 is close to the beam at
             // the upper end. The next row lengthens the stem to 60 and clicks at y 50, where the
             // same beamed stem can be held.
             const int chord = s.writer.Chord(300, {StemPlan{}});
             s.writer.At(chord + 24)[18] |= kStemBeamed;
         },
         {305, 10}, 0, kShapeArmed},
        {"a beamed up-stem is grabbed away from its beam",
         [](ShapePage& s) {
             StemPlan stem;
             stem.box = Box(300, 0, 310, 60);
             const int chord = s.writer.Chord(300, {stem});
             s.writer.At(chord + 24)[18] |= kStemBeamed;
         },
         {305, 50}, SHK_CHORD, kShapeWhole},
        {"a slur's end point", [](ShapePage& s) {
             // The click at (501, -9) is one unit off the end point (500, -10) in both directions,
             // so a near hit has to be enough.
             const int slur = s.writer.Record(OT_SLUR, Box(100, -30, 500, -10));
             WriteCurvePoints(s.writer.At(slur), {{{100, -10}, {150, -30}, {450, -30}, {500, -10}}});
         },
         {501, -9}, SHK_SLUR, kShapeHandle},
        {"a hairpin's point", [](ShapePage& s) {
             // With byte 18 at 1 the hairpin opens to the right. Its point is then at the left
             // edge, halfway between top -40 and bottom -10, which is y -25.
             const int hairpin = s.writer.Record(OT_DYNA, Box(300, -40, 600, -10));
             s.writer.At(hairpin)[18] = 1;
         },
         {300, -25}, SHK_HAIRPIN, kShapeHandle},
        {"a text inside its box", [](ShapePage& s) { s.writer.Record(OT_TEXT, Box(700, 100, 800, 130)); },
         {750, 110}, SHK_TEXT, kShapeWhole},
        {"nothing under the click", [](ShapePage& s) { s.writer.Record(OT_TEXT, Box(700, 100, 800, 130)); },
         {650, 110}, 0, kShapeArmed},
    };
    for (const Row& row : rows) {
        ShapePage s;
        row.write(s);
        EXPECT_EQ(s.press(row.click.x, row.click.y) != 0, row.kind != 0) << row.name;
        EXPECT_EQ(s.score.m_ShapeState.m_nState, row.state) << row.name;
        if (row.kind != 0) {
            EXPECT_EQ(s.score.m_ShapeState.m_nKind, row.kind) << row.name;
            EXPECT_TRUE(s.score.HasPendingEdit()) << row.name;
            EXPECT_EQ(s.score.m_nPendingEdit, 512) << row.name << ": the stave's snapshot";
        } else {
            EXPECT_EQ(s.score.m_ShapeState.m_nHeldObject, -1) << row.name;
            EXPECT_EQ(s.score.m_nPendingEdit, 0) << row.name << ": no edit opened";
        }
    }
}

// The press would hold the chord if shape editing were armed, as the first row of the test above
// shows; the state alone must refuse it and open no edit.
TEST(ShapeHitTest, NotArmedGrabsNothing)
{
    ShapePage s;
    s.writer.Chord(300, {StemPlan{}});
    s.score.m_ShapeState.m_nState = kShapeOff;
    EXPECT_EQ(s.press(305, 10), 0);
    EXPECT_EQ(s.score.m_nPendingEdit, 0);
}

TEST(ShapeHitTest, FlatTupletBracketsAreNotGrabbedButTheTupletIs)
{
    // The option word is shared by the whole program, so it is kept here and put back at the end.
    // Only its low three bits are replaced, by 2. The checks between are EXPECTs because a failed
    // ASSERT would return before the old value is restored.
    const std::uint16_t saved = g_VovDocBlock.OptionWord1();
    g_VovDocBlock.SetOptionWord1(static_cast<std::uint16_t>((saved & ~7) | 2));
    ShapePage s;
    StemPlan stem;
    stem.attachments = {OT_TUPL};
    const int chord = s.writer.Chord(300, {stem});
    reinterpret_cast<VovObject*>(s.writer.At(chord + 24 + 36))->m_rcBox = Box(295, -60, 500, -20);
    EXPECT_NE(s.press(296, -50), 0);
    EXPECT_EQ(s.score.m_ShapeState.m_nKind, SHK_TUPLET);
    EXPECT_EQ(s.score.m_ShapeState.m_nState, kShapeWhole);
    // The pointer goes from y -50 to -40, so both the top and the bottom move down by 10 while the
    // sides stay at 295 and 500.
    EXPECT_EQ(s.drag(296, -40), 1);
    EXPECT_EQ(Edges(s.box(chord + 24 + 36)), (std::vector<int>{295, -50, 500, -10}))
        << "moved vertically only";
    g_VovDocBlock.SetOptionWord1(saved);
}

// The open end at 600 stays fixed while the point is dragged. At 800 the point lies right of it,
// so the box becomes 600..800 and byte 18 turns from 1 to 2; at 200 it turns back. Both drags
// follow a single press, so the hold must survive the turn.
TEST(ShapeDrag, AHairpinTurnsOverWhenItsPointCrossesItsOpenEnd)
{
    ShapePage s;
    const int hairpin = s.writer.Record(OT_DYNA, Box(300, -40, 600, -10));
    s.writer.At(hairpin)[18] = 1;
    ASSERT_NE(s.press(300, -25), 0);
    ASSERT_EQ(s.score.m_ShapeState.m_nHandle, 1);
    EXPECT_EQ(s.drag(800, -25), 1);
    EXPECT_EQ(s.writer.At(hairpin)[18], 2) << "a decrescendo now";
    EXPECT_EQ(Edges(s.box(hairpin)), (std::vector<int>{600, -40, 800, -10}));
    EXPECT_EQ(s.drag(200, -25), 1);
    EXPECT_EQ(s.writer.At(hairpin)[18], 1) << "a crescendo again";
    EXPECT_EQ(Edges(s.box(hairpin)), (std::vector<int>{200, -40, 600, -10}));
}

// Points 0 and 3 are the curve's ends and are kept in left-to-right order. Dragging the right end
// to 40 passes the left one at 100, so the points swap and the held handle changes from 3 to 0,
// still naming the end under the pointer. The inner points keep their distance of 50 from their
// ends, which puts the box's sides at 40 - 50 = -10 and 100 + 50 = 150.
TEST(ShapeDrag, ASlursEndsSwapWhenTheyCross)
{
    ShapePage s;
    const int slur = s.writer.Record(OT_SLUR, Box(100, -30, 500, -10));
    WriteCurvePoints(s.writer.At(slur), {{{100, -10}, {150, -30}, {450, -30}, {500, -10}}});
    ASSERT_NE(s.press(500, -10), 0);
    ASSERT_EQ(s.score.m_ShapeState.m_nHandle, 3);
    EXPECT_EQ(s.drag(40, -10), 1);
    const CurvePoints points = ReadCurvePoints(s.writer.At(slur));
    EXPECT_EQ(points.p[0].x, 40) << "the dragged end is the left end now";
    EXPECT_EQ(points.p[3].x, 100);
    EXPECT_EQ(s.score.m_ShapeState.m_nHandle, 0);
    EXPECT_EQ(Edges(s.box(slur)), (std::vector<int>{-10, -30, 150, -10}));
}

TEST(ShapeDrag, ATrillNeverNarrowerThanItsGlyph)
{
    ShapePage s;
    const int trill = s.writer.Record(OT_TRIL, Box(300, -40, 700, -20));
    ASSERT_NE(s.press(700, -30), 0);
    ASSERT_EQ(s.score.m_ShapeState.m_nHandle, 1);
    // Measured with the metrics that the drag is given, so the expected width follows the glyph
    // rather than a fixed number.
    const int glyph = CGlyphPainter(&s.metrics).GlyphSize(TrillGlyph(0)).cx;
    ASSERT_GT(glyph, 0);
    // Without the limit this would leave a trill one unit wide, from 300 to 301.
    EXPECT_EQ(s.drag(301, -30), 1);
    EXPECT_EQ(s.box(trill).left, 300);
    EXPECT_EQ(s.box(trill).right, 300 + glyph);
}

// The press at 305 holds the chord 5 units right of its left edge, and the drag keeps that
// distance: 405 gives 400. A chord's box is 12 wide, so in front of a neighbour at 600 it stops at
// 600 - 12 - 1 = 587. At the staff's start it stops at 0. A drag that is held back still returns
// 1; only the clamped flag tells.
TEST(ShapeDrag, AChordStopsOneUnitShortOfItsNeighbour)
{
    struct Row {
        const char* name;
        int neighbour; // 0: a chord at 600, 1: a barline at 600
        int to;
        int left;
        bool clamped;
    };
    const Row rows[] = {
        {"free", 0, 405, 400, false},
        {"past the next chord", 0, 705, 587, true},
        {"past a barline", 1, 705, 587, true},
        {"past the staff's start", 0, -300, 0, true},
    };
    for (const Row& row : rows) {
        ShapePage s;
        const int chord = s.writer.Chord(300, {StemPlan{}});
        if (row.neighbour == 0)
            s.writer.Chord(600, {StemPlan{}});
        else
            s.writer.Barline(600);
        ASSERT_NE(s.press(305, 10), 0) << row.name;
        EXPECT_EQ(s.drag(row.to, 10), 1) << row.name;
        EXPECT_EQ(s.box(chord).left, row.left) << row.name;
        EXPECT_EQ(s.box(chord + 24).left, row.left) << row.name << ": the stem moves along";
        EXPECT_EQ(s.clamped, row.clamped) << row.name;
    }
}

TEST(ShapeDrag, ABarlineMovesInEveryStaveOfItsSystem)
{
    ShapePage s;
    int barlines[2];
    // The lower stave is written first so that cursor 0 ends on stave 0, where the press and the
    // fixture's writer work.
    for (int stave : {1, 0}) {
        StaveWriter writer = s.Select(0, stave);
        barlines[stave] = writer.Barline(800);
        WriteInt16(writer.At(barlines[stave]), 18, 3);
    }
    ASSERT_NE(s.press(801, 10), 0);
    // One stave's snapshot (512) would not be enough here, because the drag also changes records
    // in the other stave.
    EXPECT_EQ(s.score.m_nPendingEdit, 128) << "the system's snapshot";
    EXPECT_EQ(s.drag(851, 10), 1);
    EXPECT_EQ(s.box(barlines[0]).left, 850);
    // Compares the first tag byte, to show that the offset still names a barline before its box is
    // read.
    EXPECT_EQ(s.Stave(0, 1)[44 + barlines[1]], s.writer.At(barlines[0])[0]);
    EXPECT_EQ(BoxOf(*reinterpret_cast<VovObject*>(s.Stave(0, 1) + 44 + barlines[1])).left, 850);
}

// The setup differs from the barline test above by a glissando, linked through byte 28 of the
// stems, from a chord in system 0 to one in system 1. The edit then reaches beyond the system, and
// the snapshot grows from 128 to 32, the whole score.
TEST(ShapeHitTest, ABarlineInASystemWhoseGlissandoLeavesItSnapshotsTheScore)
{
    ShapePage s;
    for (int system : {1, 0}) {
        StaveWriter writer = s.Select(system, 0);
        const int chord = writer.Chord(system == 0 ? 1500 : 200, {StemPlan{}});
        writer.At(chord + 24)[28] = system == 0 ? 0x80 : 0xC0;
    }
    StaveWriter writer = s.Select(0, 0);
    WriteInt16(writer.At(writer.Barline(800)), 18, 3);
    StaveWriter lower = s.Select(0, 1);
    WriteInt16(lower.At(lower.Barline(800)), 18, 3);
    // Writing the lower barline moved cursor 0 to stave 1; the press is meant for stave 0, so the
    // cursor goes back first.
    s.Select(0, 0);
    ASSERT_NE(s.press(801, 10), 0);
    EXPECT_EQ(s.score.m_nPendingEdit, 32);
}

TEST(SettleDraggedChord, AChordDraggedPastTheNextPlaysAfterIt)
{
    ShapePage s;
    // Passed to nothing below: it records the refreshes while it is alive, so it has to exist
    // before the chord is settled.
    RecordingMidiLink midi;
    // Not const, because SettleDraggedChord replaces the offset with the chord's new one. The two
    // chords take equal room, so after the swap the dragged one stands exactly where the other
    // began.
    int chord = s.writer.Chord(300, {StemPlan{}});
    const int next = s.writer.Chord(600, {StemPlan{}});
    s.writer.Record(OT_DYNS, Box(900, -40, 920, -20));
    LRect redraw{};
    // Moves the chord from 300 to 700, past its neighbour, but leaves its records in their old
    // place in the stream; settling is what reorders them.
    ASSERT_EQ(MoveChordBy(s.score, 0, chord, 400, 0, redraw), 1);
    ASSERT_EQ(SettleDraggedChord(s.score, chord), 1);
    EXPECT_EQ(chord, next) << "its records now stand where the next chord's were";
    EXPECT_GT(s.box(chord).left, 600);
    // Offset 18 is where the stave's first record stands.
    const auto* first = reinterpret_cast<const VovObject*>(s.writer.At(18));
    EXPECT_EQ(first->m_rcBox.left, 600) << "the other chord comes first";
    EXPECT_EQ(midi.m_aRefreshedFrom.size(), 1U);
}

// Stave 0 and 1 of system 0 each hold a chord at 300 joined by a two-stave
// arpeggio (id 7); the lower stave may hold a barline at 250 and a chord at
// 450.
struct ArpeggioPair : ShapePage {
    int chords[2] = {0, 0};
    int arpeggios[2] = {0, 0};

    explicit ArpeggioPair(bool lowerNeighbours)
    {
        for (int stave : {1, 0}) {
            StaveWriter w = Select(0, stave);
            if (stave == 1 && lowerNeighbours)
                w.Barline(250);
            // The chord is written record by record instead of through writer.Chord because the
            // arpeggio has to stand between the chord and its stem. The stem is therefore not at
            // chord + 24 in this fixture.
            const int chord = w.Record(OT_VRTE, Box(300, 0, 312, 40));
            w.At(chord)[16] = 1;
            arpeggios[stave] = w.Record(OT_ARPG, Box(290, 0, 298, 40));
            auto* arpeggio = reinterpret_cast<ArpeggioRecord*>(w.At(arpeggios[stave]));
            // Both halves carry the same id and the same stave range, 0 to 1; this is what joins
            // the two chords.
            arpeggio->m_wId = 7;
            arpeggio->m_bFirstStave = 0;
            arpeggio->m_bLastStave = 1;
            w.Record(OT_STEM, Box(300, 0, 310, 30));
            w.At(w.Record(OT_NOTE))[9] = 132;
            if (stave == 1 && lowerNeighbours)
                w.Chord(450, {StemPlan{}});
            chords[stave] = chord;
        }
        writer = Select(0, 0);
    }
    int lowerLeft(int offset)
    {
        return BoxOf(*reinterpret_cast<VovObject*>(Stave(0, 1) + 44 + offset)).left;
    }
};

// Only the lower stave has neighbours, so any limit has to come from the partner's surroundings. A
// drag to 205 asks for 200 but stops at 253, just past the barline at 250. A drag to 505 asks for
// 500 but stops at 437, one unit short of the chord at 450.
TEST(ShapeDrag, AChordJoinedByATwoStaveArpeggioMovesWithItsPartnerWithinBothStaves)
{
    struct Row {
        const char* name;
        bool lowerNeighbours;
        int to;
        int left;
        bool clamped;
    };
    const Row rows[] = {
        {"free", false, 405, 400, false},
        {"the lower stave's barline holds it on the left", true, 205, 253, true},
        {"the lower stave's next chord holds it on the right", true, 505, 450 - 12 - 1, true},
    };
    for (const Row& row : rows) {
        ArpeggioPair s(row.lowerNeighbours);
        ASSERT_NE(s.press(305, 10), 0) << row.name;
        ASSERT_EQ(s.score.m_ShapeState.m_nKind, SHK_CHORD) << row.name;
        EXPECT_EQ(s.drag(row.to, 10), 1) << row.name;
        EXPECT_EQ(s.box(s.chords[0]).left, row.left) << row.name;
        EXPECT_EQ(s.lowerLeft(s.chords[1]), row.left) << row.name << ": the partner moves along";
        EXPECT_EQ(s.clamped, row.clamped) << row.name;
    }
}

// The arpeggio is 8 wide at 290 and is held 4 units in, so a drag to 289 gives 285. A drag to 310
// asks for 306 but stops at 291, one unit short of the chord at 300. A drag to 194 asks for 190,
// which is too far left, and is held at the distance worked out from kArpeggioWidth.
TEST(ShapeDrag, AnArpeggioStaysNearItsChordAndItsOtherHalfMovesWithIt)
{
    struct Row {
        const char* name;
        int to;
        int left;
        bool clamped;
    };
    const Row rows[] = {
        {"free", 289, 285, false},
        {"into its chord: one unit short of it", 310, 300 - 8 - 1, true},
        {"too far from its chord", 194, 300 - kArpeggioWidth - 20 + 1, true},
    };
    for (const Row& row : rows) {
        ArpeggioPair s(false);
        ASSERT_NE(s.press(294, 20), 0) << row.name;
        ASSERT_EQ(s.score.m_ShapeState.m_nKind, SHK_ARPEGGIO) << row.name;
        EXPECT_EQ(s.drag(row.to, 20), 1) << row.name;
        EXPECT_EQ(s.box(s.arpeggios[0]).left, row.left) << row.name;
        EXPECT_EQ(s.box(s.arpeggios[0]).top, 0) << row.name << ": only sideways";
        EXPECT_EQ(s.lowerLeft(s.arpeggios[1]), row.left) << row.name << ": the other half too";
        EXPECT_EQ(s.clamped, row.clamped) << row.name;
    }
}

// The redraw area covers the chord's old and new places: left is the old 300, right is 300 + 10 +
// 12 = 322. With a glissando the line to the next chord changes too, so the area must reach at
// least 700. The -1 in that row stands for no exact right edge.
TEST(MoveChordBy, AGlissandoLineIsRepaintedWithTheChord)
{
    struct Row {
        const char* name;
        std::uint8_t link;
        int right; // of the redraw rectangle, page x
    };
    const Row rows[] = {
        {"no glissando: the chord's own boxes", 0, kPageLeft + 322},
        {"a glissando to the chord at 700: its line too", kGlissandoStart, -1},
    };
    for (const Row& row : rows) {
        ShapePage s;
        const int chord = s.writer.Chord(300, {StemPlan{}});
        const int next = s.writer.Chord(700, {StemPlan{}});
        // Byte 28 of the stem holds the glissando link. Both ends are set, so that the line has a
        // start and an end to run between.
        s.writer.At(chord + 24)[28] = row.link;
        s.writer.At(next + 24)[28] = row.link == 0 ? 0 : kGlissandoEnd;
        LRect redraw{};
        ASSERT_EQ(MoveChordBy(s.score, 0, chord, 10, 0, redraw), 1) << row.name;
        if (row.right >= 0)
            EXPECT_EQ(redraw.right, row.right) << row.name;
        else
            EXPECT_GE(redraw.right, kPageLeft + 700) << row.name;
        EXPECT_EQ(redraw.left, kPageLeft + 300) << row.name;
    }
}

} // namespace
