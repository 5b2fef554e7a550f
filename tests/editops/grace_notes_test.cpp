// Grace notes joining the grace chord they are clicked near or starting a
// new one, and the place of a new stem among the stems of its chord.

#include "editops/grace_notes.h"
#include "editops/stem_insert_pos.h"
#include "store/object_stream.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// On the placed stave (left 100, top 200, 40 high: y 20 is position 132, a
// step is 5 units).
SPoint pageAt(int x, int y)
{
    return {static_cast<std::int16_t>(100 + x), static_cast<std::int16_t>(200 + y)};
}

StemPlan stemOf(std::uint8_t direction, std::vector<int> positions, SRect box = {0, 0, 0, 0})
{
    StemPlan plan;
    plan.direction = direction;
    // Removes the head that a default plan comes with, so that an empty list gives a stem without
    // heads, used here as a rest.
    plan.notes.clear();
    for (int position : positions)
        plan.notes.push_back({position, 0, false});
    plan.box = box;
    return plan;
}

// The offsets of a chord's stems and of the place after its last one.
std::vector<int> stemPlaces(int chord, const std::vector<StemPlan>& stems)
{
    std::vector<int> places;
    int at = chord + 24;
    for (const StemPlan& plan : stems) {
        places.push_back(at);
        // Right only for plans without attachments or ties, which would add bytes between the
        // stems. With a single one-head stem the places are chord + 24 and chord + 24 + 36 + 18 =
        // chord + 78.
        at += 36 + 18 * static_cast<int>(plan.notes.size());
    }
    // The extra entry makes an index equal to the number of stems valid, which the rows use for a
    // place after all of them.
    places.push_back(at);
    return places;
}

} // namespace

TEST(StemInsertPos, NewStemsGoFromTheTopOfTheChordDownUpStemsFirst)
{
    // A rest has no head to compare positions with, so its place in the chord has to come from its
    // box, here y 30 to 40.
    const SRect restBelow{100, 30, 110, 40};
    struct Row {
        const char* name;
        std::vector<StemPlan> stems; // up boxes 0..30, down boxes 10..40
        int flags;
        bool note;
        int y;     // stave y of the point; its position for a note
        int place; // index of the stem it goes before (stems.size(): after all), -1 refused
    };
    // For notes, y turns into a position by 132 - (y - 20) / 5, so y 10 is 134 and y 30 is 130. A
    // taken position refuses the note only when the stem holding it has the same direction: at y
    // 30 a head at 130 on a down stem refuses a new down stem but not a new up stem, which goes in
    // front. With no flags even the up stem's own 132 at y 20 is no obstacle, and the note goes
    // behind that stem.
    const std::vector<Row> rows = {
        {"NoStemsRightAfterTheChord", {}, kStemUp, true, 20, 0},
        {"RestAboveAStem", {stemOf(kStemUp, {132})}, 0, false, 5, 0},
        {"RestBelowEveryStem", {stemOf(kStemUp, {132})}, 0, false, 35, 1},
        {"UpRestBeforeADownStem", {stemOf(kStemDown, {128})}, kStemUp, false, 30, 0},
        {"PlainRestPassesADownStemAbove", {stemOf(kStemDown, {128})}, 0, false, 30, 1},
        {"UpAboveTheLowestHeadOfAnUpStem", {stemOf(kStemUp, {132})}, kStemUp, true, 10, 0},
        {"UpBelowAnUpStem", {stemOf(kStemUp, {134})}, kStemUp, true, 30, 1},
        {"UpWhereAnUpStemHasAHead", {stemOf(kStemUp, {134, 132})}, kStemUp, true, 20, -1},
        {"UpWhereADownStemHasAHead", {stemOf(kStemDown, {130})}, kStemUp, true, 30, 0},
        {"UpBeforeTheFirstDownStem",
         {stemOf(kStemUp, {134}), stemOf(kStemDown, {128})},
         kStemUp,
         true,
         35,
         1},
        {"UpBeforeARestBelow", {stemOf(0, {}, restBelow)}, kStemUp, true, 20, 0},
        {"DownPassesUpStems",
         {stemOf(kStemUp, {132}), stemOf(kStemDown, {128})},
         kStemDown,
         true,
         25,
         1},
        {"DownPassesAnUpStemWithItsHead", {stemOf(kStemUp, {130})}, kStemDown, true, 30, 1},
        {"DownWhereADownStemHasAHead", {stemOf(kStemDown, {130})}, kStemDown, true, 30, -1},
        {"DownBelowADownStem", {stemOf(kStemDown, {134})}, kStemDown, true, 30, 1},
        {"DownBeforeARestBelow", {stemOf(0, {}, restBelow)}, kStemDown, true, 20, 0},
        {"BeamedWithoutDirectionRefused", {stemOf(kStemUp, {132})}, kStemBeamed, true, 10, -1},
        {"NoFlagsBeforeTheFirstStemBelow",
         {stemOf(kStemUp, {132}), stemOf(kStemDown, {128})},
         0,
         true,
         20,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlacedStave s;
        const int chord = s.writer.Chord(100, row.stems);
        s.writer.Barline(200);
        // Makes the chord current with no stem or note entered, so the search starts from the
        // chord itself.
        SetChordStemNote(s.score.context, 0, chord, 0, 0);
        const std::vector<int> places = stemPlaces(chord, row.stems);
        // The refusal is sorted out before the lookup, as -1 cast to size_t would index far beyond
        // the places.
        const int expected = row.place < 0 ? -1 : places[static_cast<std::size_t>(row.place)];
        EXPECT_EQ(SeekStemInsertPos(s.score.context, 0, {105, static_cast<std::int16_t>(row.y)},
                                    row.flags, row.note ? 1 : 0),
                  expected);
        // On success the cursor and the slot's stem both stand at the place found, ready for a
        // stem record to be inserted there. Nothing is asked of them after a refusal.
        if (expected >= 0) {
            EXPECT_EQ(GetObjectOffset(s.score.context, 0), expected);
            EXPECT_EQ(GetCurrentIterSlot(s.score.context, 0)->m_nStem, expected);
        }
    }
}

namespace
{

// A grace chord at 100 (box 100..112) with an up stem and a head at 132,
// an ordinary chord at 150 and a barline at 200.
struct GraceStave : PlacedStave {
    // The records are written from left to right, so the stream order matches the x order: grace
    // chord, ordinary chord, barline.
    GraceStave()
    {
        grace = writer.Chord(100, {stemOf(kStemUp, {132})}, true);
        chord = writer.Chord(150, {stemOf(kStemUp, {130})});
        writer.Barline(200);
    }
    // The stem count is the low four bits of byte 16 of a chord record, so the upper bits have to
    // be masked off.
    int stems(int offset) { return writer.At(offset)[16] & 0x0F; }
    std::vector<std::uint8_t> bytes()
    {
        // Copies just the used part of the stream, up to m_nLastObject. It has to be a copy,
        // because an edit changes the stream itself and a kept pointer would compare it with its
        // own new contents.
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        return {stream, stream + stave()->m_nLastObject};
    }
    int grace = 0;
    int chord = 0;
};

// Value 5, no dots, an up stem and an empty beam byte, in the order in which the fields are stored
// in the stem record's checks below.
const GraceStem kUpEighth{5, 0, kStemUp, 0};

} // namespace

TEST(GraceNotes, AGraceNoteJoinsTheGraceChordItIsClickedNear)
{
    struct Row {
        const char* name;
        int x, y;
        bool joins; // the grace chord at 100, else a new one
    };
    // The band that joins reaches from y -80 up to but not including 120: two stave heights of 40
    // above the top edge and two below the bottom edge at 40. The x must also fall within the
    // chord's box from 100 to 112, which is why 95 starts a new chord although its y would do.
    const Row rows[] = {
        {"OnTheGraceChord", 105, 10, true},         {"TwoStaveHeightsAbove", 105, -80, true},
        {"ThreeStaveHeightsBelow", 108, 119, true}, {"JustTooLowBelow", 108, 120, false},
        {"JustTooHighAbove", 105, -81, false},      {"BesideTheOrdinaryChord", 140, 20, false},
        {"LeftOfTheGraceChord", 95, 20, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GraceStave s;
        RecordingMidiLink link;
        const int result =
            InsertGraceNoteAt(s.score.context, pageAt(row.x, row.y), kUpEighth, true);
        ASSERT_GE(result, 0);
        const std::uint8_t* made = s.writer.At(result);
        EXPECT_EQ(GetObjectType(made), OT_GRCN);
        EXPECT_NE(made[5] & kObjNoteEdited, 0) << "left for the layout";
        ASSERT_EQ(link.m_aRefreshedMeasures.size(), 1u);
        EXPECT_EQ(link.m_aRefreshedMeasures[0].second, result);
        // The stem counts of the stave's grace chords, in stream order.
        std::vector<int> graceStems;
        // Fetched only after the insertion, and walked record by record instead of using the saved
        // offsets: a new chord placed in front of the old one, as for the click at 95, moves the
        // old one along the stream.
        const std::uint8_t* stream = GetObjectStream(s.score.context, 0);
        for (int at = 0; at < s.stave()->m_nLastObject; at += GetObjectLength(stream + at))
            if (GetObjectType(stream + at) == OT_GRCN)
                graceStems.push_back(s.stems(at));
        if (row.joins) {
            // Joining adds a stem behind the chord record, so the chord keeps its offset and its
            // count goes from 1 to 2.
            EXPECT_EQ(result, s.grace);
            EXPECT_EQ(graceStems, (std::vector<int>{2}));
        } else {
            EXPECT_EQ(graceStems, (std::vector<int>{1, 1})) << "the old grace chord keeps its stem";
        }
    }
}

TEST(GraceNotes, TheNewStemCarriesItsBytesHeadAndBeam)
{
    for (const bool beamed : {false, true}) {
        SCOPED_TRACE(beamed);
        GraceStave s;
        // The beam byte 0x10 is passed in both rounds; only the kStemBeamed flag decides whether
        // it reaches the stem record.
        const GraceStem bytes{
            6, 1, static_cast<std::uint8_t>(kStemDown | (beamed ? kStemBeamed : 0)), 0x10};
        // Read before the insertion, since the new stem is expected to raise the count of voice 0
        // by exactly one.
        const std::uint16_t voiceZero = s.stave()->m_anVoiceStems[0];
        const int chord = InsertGraceNoteAt(s.score.context, pageAt(140, 30), bytes, true);
        ASSERT_GE(chord, 0);
        ASSERT_EQ(s.stems(chord), 1);
        const int stem = chord + 24;
        const auto& record = *reinterpret_cast<const StemRecord*>(s.writer.At(stem));
        EXPECT_EQ(record.m_bValue, 6);
        EXPECT_EQ(record.m_bDots, 1);
        EXPECT_EQ(record.m_bShape & 0x0F, bytes.m_bFlags);
        EXPECT_EQ(StemNoteCount(record), 1);
        EXPECT_EQ(record.m_bBeams, beamed ? 0x10 : 0) << "the beam byte only when beamed";
        EXPECT_EQ(record.m_bVoice, 0);
        EXPECT_EQ(s.stave()->m_anVoiceStems[0], voiceZero + 1);
        // The provisional box reaches 4 units to each side of the clicked point (140, 30).
        EXPECT_EQ(BoxEdges(record.m_Header.m_rcBox), (std::vector<int>{136, 26, 144, 34}));
        // A beamed stem has its 24-byte beam record between itself and the head.
        const int head = stem + 36 + (beamed ? 24 : 0);
        if (beamed) {
            EXPECT_EQ(GetObjectType(s.writer.At(stem + 36)), OT_BEAM);
        }
        const std::uint8_t* note = s.writer.At(head);
        ASSERT_EQ(GetObjectType(note), OT_NOTE);
        // y 30 is 10 units, or two steps, below position 132.
        EXPECT_EQ(note[9], 130);
        EXPECT_EQ(note[13], 85);
        EXPECT_EQ(note[14], 85);
        EXPECT_EQ(note[10] & 0xC0, 0x80) << "placed on the normal side of a down stem";
        // The click at x 140 lies before the ordinary chord at 150, so the new chord's records
        // must end right where that chord begins.
        EXPECT_EQ(GetObjectType(s.writer.At(head + 18)), OT_VRTE) << "the ordinary chord follows";
    }
}

TEST(GraceNotes, AStemWithoutAHeadAndTheRefusals)
{
    GraceStave s;
    // The last argument false leaves the head out, so the ordinary chord follows directly behind
    // the 36-byte stem.
    const int rest = InsertGraceNoteAt(s.score.context, pageAt(140, 20), kUpEighth, false);
    ASSERT_GE(rest, 0);
    EXPECT_EQ(StemNoteCount(*reinterpret_cast<const StemRecord*>(s.writer.At(rest + 24))), 0);
    EXPECT_EQ(GetObjectType(s.writer.At(rest + 24 + 36)), OT_VRTE);

    // Created, like the snapshot below, after the successful insertion, so that only the refused
    // ones could add a refresh or change a byte.
    RecordingMidiLink link;
    const std::vector<std::uint8_t> before = s.bytes();
    // A barline is the next chord-level record right of the point.
    EXPECT_EQ(InsertGraceNoteAt(s.score.context, pageAt(170, 20), kUpEighth, true), -1);
    // A head where an up stem of the grace chord has one: nothing is left behind.
    EXPECT_EQ(InsertGraceNoteAt(s.score.context, pageAt(105, 20), kUpEighth, true), -1);
    // The second refusal is found only once the place of the stem is looked up: y 20 is position
    // 132, where the grace chord's up stem already has its head.
    EXPECT_EQ(s.bytes(), before);
    EXPECT_TRUE(link.m_aRefreshedMeasures.empty());
    // This score has no stave selected, so the insertion must give up before it reads any stream.
    TestScore none;
    EXPECT_EQ(InsertGraceNoteAt(none.context, pageAt(105, 20), kUpEighth, true), -1);
}

TEST(GraceNotes, ANewGraceChordWhoseStemDoesNotFitGoesAgain)
{
    GraceStave s;
    // Fill the stave to its largest block, then free two heads' bytes: a
    // grace chord still fits, a stem after it no longer does.
    std::vector<int> heads;
    for (;;) {
        // New records go in at the cursor, so it is moved to the end each time to keep the heads
        // in a row behind the barline.
        GoToObject(s.score.context, 0, s.stave()->m_nLastObject);
        if (NewObject(s.score.context, 0, 18, OT_NOTE) == nullptr)
            break;
        heads.push_back(GetObjectOffset(s.score.context, 0));
    }
    // Makes sure that the loop ended at the size limit and not because of some other failure, as
    // the byte counting below depends on a full block.
    ASSERT_EQ(s.stave()->m_nSize, kMaxStaveSize);
    // Deletes the last two heads, 36 bytes. As a further head no longer fitted, fewer than 18
    // bytes were left before, so now 36 to 53 are free. The chord record takes 24, which leaves at
    // most 29, too few for the 36 of a stem.
    GoToObject(s.score.context, 0, heads[heads.size() - 2]);
    ASSERT_NE(DeleteObjectSpace(s.score.context, 0, 36), nullptr);
    const std::vector<std::uint8_t> before = s.bytes();
    RecordingMidiLink link;
    EXPECT_EQ(InsertGraceNoteAt(s.score.context, pageAt(140, 20), kUpEighth, true), -1);
    // The chord record that did fit has to be taken out again; otherwise a chord without stems
    // would stay in the stream.
    EXPECT_EQ(s.bytes(), before);
    EXPECT_TRUE(link.m_aRefreshedMeasures.empty());
}
