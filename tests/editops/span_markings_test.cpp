// Spanning markings: added over marked chords or a rectangle, refused,
// pulled left of the last barline, removed and replaced, and the mends that
// keep a stave whole when the second half fails.

#include "editops/span_markings.h"
#include "platform/vov_document_tables.h"
#include "store/note_layout_fixture.h"
#include "store/records/span_records.h"
#include "store/score_access.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace
{

// Page position of the placed stave's origin. Markings are asked for in page units but stored
// relative to the stave, so a rectangle from page(90, 320) comes back as a box from 90 to 320.
constexpr int kMarkLeft = 100;
constexpr int kMarkTop = 200;

// Chords at 100, 200, 300 (voices given), a barline at 350, a chord at 400
// and a barline at 450 on the placed stave; the listed chords are marked.
struct MarkingStave : PlacedStave {
    // The index of a chord in `chords` is also its index in `voices`, so chord n lies at 100 * (n
    // + 1). The chord at 400 is appended last and takes the index after them.
    MarkingStave(std::vector<int> voices, std::vector<int> marked)
    {
        for (std::size_t n = 0; n < voices.size(); ++n) {
            StemPlan plan;
            plan.voice = voices[n];
            chords.push_back(writer.Chord(100 * static_cast<int>(n + 1), {plan}));
        }
        writer.Barline(350);
        chords.push_back(writer.Chord(400, {StemPlan{}}));
        writer.Barline(450);
        // Bit 0 of byte 5 of a chord record is its mark. AFailedReplacementPutsTheOldMarkingBack
        // clears the same bit again.
        for (int n : marked)
            writer.At(chords[static_cast<std::size_t>(n)])[5] |= 0x01;
    }
    SRect page(int left, int right) const
    {
        return {static_cast<std::int16_t>(kMarkLeft + left), kMarkTop + 5,
                static_cast<std::int16_t>(kMarkLeft + right), kMarkTop + 20};
    }
    const LineRecord& line(int offset) { return *reinterpret_cast<LineRecord*>(writer.At(offset)); }
    const CurveRecord& curve(int offset)
    {
        return *reinterpret_cast<CurveRecord*>(writer.At(offset));
    }
    // Copies the stream up to, but not including, the last object. Equal copies before and after a
    // call prove that no record ahead of it was added, removed or changed.
    std::vector<std::uint8_t> bytes()
    {
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        return {stream, stream + stave()->m_nLastObject};
    }
    std::vector<int> chords;
};

// Both offsets travel in one int, the start part in the low 16 bits and the end part in the high
// 16: 0x00480024 gives 36 and 72. Check for -1 first, since unpacking it would give 65535 as a
// start offset.
int startOf(int pair)
{
    return pair & 0xFFFF;
}
int endOf(int pair)
{
    return pair >> 16;
}

} // namespace

// At least two marked chords are needed for a slur. It takes their voice when they agree, and -1
// when they differ, as in the row with voices 1, 2, 2.
TEST(SpanMarkings, SlursFollowTheMarkedChordsAndTakeTheirVoice)
{
    struct Row {
        const char* name;
        std::vector<int> voices;
        std::vector<int> marked;
        bool added;
        int voice;
    };
    const std::vector<Row> rows = {
        {"ThreeOfVoiceTwo", {2, 2, 2}, {0, 1, 2}, true, 2},
        {"VoicesOneAndTwo", {1, 2, 2}, {0, 1, 2}, true, -1},
        {"OneMarkedChord", {2, 2, 2}, {1}, false, 0},
        {"NoneMarked", {2, 2, 2}, {}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkingStave s(row.voices, row.marked);
        // Built anew for each row, so the count of refreshed measures starts from nothing each
        // time.
        RecordingMidiLink link;
        // A default marking value the user changed.
        const VovDocumentBlock saved = g_VovDocBlock;
        // The new slur must pick this value up as its playback value. The whole block is put back
        // right after the call and ahead of the assertions, because a failing ASSERT leaves the
        // test at once and would carry 61 into later tests.
        g_VovDocBlock.SetByte(kMarkingValueByte, 61);
        const std::vector<std::uint8_t> before = s.bytes();
        const int pair =
            AddMarking(s.score.context, s.page(90, 320), OT_SLUR, 0, true, false, false);
        g_VovDocBlock = saved;
        if (!row.added) {
            EXPECT_EQ(pair, -1);
            EXPECT_EQ(s.bytes(), before);
            continue;
        }
        ASSERT_GE(pair, 0);
        const CurveRecord& start = s.curve(startOf(pair));
        const CurveRecord& end = s.curve(endOf(pair));
        EXPECT_EQ(GetObjectType(&start), OT_SLUR);
        EXPECT_EQ(GetObjectType(&end), OT_SLUR_END);
        // The two parts are separate records joined by a shared id, which must not be 0 for a
        // slur.
        EXPECT_EQ(start.m_wId, end.m_wId);
        EXPECT_NE(start.m_wId, 0);
        EXPECT_EQ(start.m_nVoice, row.voice);
        EXPECT_EQ(end.m_nVoice, row.voice);
        EXPECT_EQ(start.m_bPlayback, 61);
        // The box is the rectangle itself, 90 to 320, and not the span of the chords, which stand
        // at 100 and 300.
        EXPECT_EQ(BoxEdges(start.m_Header.m_rcBox), (std::vector<int>{90, 5, 320, 20}));
        EXPECT_EQ(FindMarkingInRect(s.score.context, s.page(90, 320), OT_SLUR), pair);
        ASSERT_EQ(link.m_aRefreshedMeasures.size(), 1u);
        // An addition reports the start part's offset as it is; a removal reports it negated.
        EXPECT_EQ(link.m_aRefreshedMeasures[0].second, startOf(pair));
    }
}

// Slurs may lie over one another, each pair under its own id, while a hairpin over the same
// rectangle as another is refused.
TEST(SpanMarkings, ASecondSlurIsAcceptedAndASecondHairpinRefused)
{
    MarkingStave s({2, 2, 2}, {0, 1, 2});
    const int first = AddMarking(s.score.context, s.page(90, 320), OT_SLUR, 0, false, false, false);
    const int second =
        AddMarking(s.score.context, s.page(90, 320), OT_SLUR, 0, false, false, false);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Both starts are read after the second insertion, so the check relies on the two pairs having
    // different start offsets.
    EXPECT_NE(s.curve(startOf(first)).m_wId, s.curve(startOf(second)).m_wId);

    const int hairpin =
        AddMarking(s.score.context, s.page(90, 320), OT_DYNA, 1, false, false, true);
    ASSERT_GE(hairpin, 0);
    EXPECT_EQ(s.line(startOf(hairpin)).m_bValue, 1);
    const std::vector<std::uint8_t> before = s.bytes();
    // The value 2 differs from the first hairpin's 1, yet the call is refused: the place decides,
    // not the value. The types 18 and 48 below are refused as well.
    EXPECT_EQ(AddMarking(s.score.context, s.page(90, 320), OT_DYNA, 2, false, false, true), -1);
    EXPECT_EQ(s.bytes(), before);
    EXPECT_EQ(AddMarking(s.score.context, s.page(90, 320), 18, 0, false, false, false), -1);
    EXPECT_EQ(AddMarking(s.score.context, s.page(90, 320), 48, 0, false, false, false), -1);
}

TEST(SpanMarkings, AHairpinStandsInItsBandAboveOrBelowTheStave)
{
    // The placed stave is 40 high: its lines lie 10 apart.
    struct Row {
        const char* name;
        bool host;
        bool above;
        int top, bottom;
    };
    const Row rows[] = {
        {"Above", true, true, -50, -30},
        {"Below", true, false, 70, 90},
        {"WithoutAScoreObjectTheRectangleStays", false, true, 5, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkingStave s({0, 0, 0}, {0, 1, 2});
        // Filled for the rows with a host alone. Declared after the stave, it is destroyed before
        // it, so the lookup ends while host and context still exist.
        std::optional<HostLookupScope> lookup;
        if (row.host)
            lookup.emplace(s.host, s.score.context);
        const int pair =
            AddMarking(s.score.context, s.page(90, 320), OT_DYNA, 1, false, false, row.above);
        ASSERT_GE(pair, 0);
        const auto& start = *reinterpret_cast<const VovObject*>(s.writer.At(startOf(pair)));
        const auto& end = *reinterpret_cast<const VovObject*>(s.writer.At(endOf(pair)));
        EXPECT_EQ(BoxEdges(start.m_rcBox), (std::vector<int>{90, row.top, 320, row.bottom}));
        EXPECT_EQ(BoxEdges(end.m_rcBox), BoxEdges(start.m_rcBox));
        EXPECT_EQ(start.m_nAnchorDx, 0);
        EXPECT_EQ(end.m_nAnchorDx, 0);
    }
}

TEST(SpanMarkings, AnEndPastTheLastBarlineLandsLeftOfIt)
{
    // No chord is marked: a trill is made from the rectangle alone, where a slur would be refused.
    MarkingStave s({1, 1, 1}, {});
    // A trill over a rectangle keeps its x values: its end at 600 lies past
    // the barline at 450, the last notation record.
    const int pair = AddMarking(s.score.context, s.page(120, 600), OT_TRIL, 0, false, false, false);
    ASSERT_GE(pair, 0);
    const std::uint8_t* stream = GetObjectStream(s.score.context, 0);
    // Byte 4 of a record is its length, so offset plus length leads to the record that follows the
    // end part.
    const std::uint8_t* after = stream + endOf(pair) + stream[endOf(pair) + 4];
    EXPECT_EQ(GetObjectType(after), OT_BARL) << "the end part stands before the last barline";
    // The first three chords are all of voice 1, but a trill made over a rectangle does not take
    // their voice.
    EXPECT_EQ(s.line(startOf(pair)).m_nVoice, -1);
    EXPECT_EQ(s.line(startOf(pair)).m_bPlayback, 0) << "trills carry no playback default";
}

// Removal is the exact inverse of adding: it returns the pair's former offsets and leaves the
// stream byte for byte as it was. A second removal finds nothing and returns -1.
TEST(SpanMarkings, RemovingThroughATouchingRectangleRemovesBothParts)
{
    MarkingStave s({1, 1, 1}, {});
    const std::vector<std::uint8_t> before = s.bytes();
    const int pair = AddMarking(s.score.context, s.page(120, 280), OT_TRIL, 0, false, false, false);
    ASSERT_GE(pair, 0);
    // Created after the trill was added, so the one refresh it holds belongs to the removal.
    RecordingMidiLink link;
    // The rectangle touches the trill's right edge only.
    EXPECT_EQ(RemoveMarking(s.score.context, s.page(280, 290), OT_TRIL, 0), pair);
    EXPECT_EQ(s.bytes(), before);
    ASSERT_EQ(link.m_aRefreshedMeasures.size(), 1u);
    EXPECT_EQ(link.m_aRefreshedMeasures[0].second, -startOf(pair));
    EXPECT_EQ(RemoveMarking(s.score.context, s.page(120, 280), OT_TRIL, 0), -1);
}

// FindMarkingPair works from the cursor's current object, and standing on either part must give
// the same pair.
TEST(SpanMarkings, FindMarkingPairFromEitherPart)
{
    MarkingStave s({1, 1, 1}, {});
    const int pair = AddMarking(s.score.context, s.page(120, 280), OT_TRIL, 0, false, false, false);
    ASSERT_GE(pair, 0);
    GoToObject(s.score.context, 0, startOf(pair));
    EXPECT_EQ(FindMarkingPair(s.score.context), pair);
    GoToObject(s.score.context, 0, endOf(pair));
    EXPECT_EQ(FindMarkingPair(s.score.context), pair);
    // A rectangle with -1 as left, top and right names a record instead of an area: its bottom
    // holds the start part's offset.
    EXPECT_EQ(FindMarkingInRect(s.score.context,
                                {-1, -1, -1, static_cast<std::int16_t>(startOf(pair))}, OT_TRIL),
              pair);
}

TEST(SpanMarkings, AFailedEndPartTakesTheStartPartAway)
{
    MarkingStave s({1, 1, 1}, {});
    // Fill the stave to its largest block, then free one head's bytes: the
    // start part still fits, the end part no longer does.
    std::vector<int> heads;
    for (;;) {
        GoToObject(s.score.context, 0, s.stave()->m_nLastObject);
        if (NewObject(s.score.context, 0, 18, OT_NOTE) == nullptr)
            break;
        heads.push_back(GetObjectOffset(s.score.context, 0));
    }
    // Makes sure the loop ended because the block had reached its limit, and not through some
    // earlier refusal.
    ASSERT_EQ(s.stave()->m_nSize, kMaxStaveSize);
    GoToObject(s.score.context, 0, heads.back());
    ASSERT_NE(DeleteObjectSpace(s.score.context, 0, 18), nullptr);
    const std::vector<std::uint8_t> before = s.bytes();
    EXPECT_EQ(AddMarking(s.score.context, s.page(120, 280), OT_TRIL, 0, false, false, false), -1);
    // The start part had already been inserted when the end part failed, so equal bytes mean it
    // was taken out again.
    EXPECT_EQ(s.bytes(), before);
}

TEST(SpanMarkings, AFailedReplacementPutsTheOldMarkingBack)
{
    MarkingStave s({2, 2, 2}, {0, 1, 2});
    RecordingMidiLink link;
    const int pair = AddMarking(s.score.context, s.page(90, 320), OT_SLUR, 3, false, false, false);
    ASSERT_GE(pair, 0);
    const int replaced = ReplaceMarking(s.score.context, s.page(90, 320), OT_SLUR, 4, false);
    ASSERT_GE(replaced, 0);
    EXPECT_EQ(s.curve(startOf(replaced)).m_bValue, 4);

    // With the chords no longer marked a new slur cannot be made.
    std::uint8_t* stream = GetObjectStream(s.score.context, 0);
    // Steps from record to record by the length in byte 4. The walk relies on that byte never
    // being 0, or it would not advance.
    for (int at = 0; at < s.stave()->m_nLastObject; at += stream[at + 4])
        if (GetObjectType(stream + at) == OT_VRTE)
            stream[at + 5] &= 0xFE;
    const std::vector<std::uint8_t> before = s.bytes();
    // A replacement removes the old slur before it makes the new one. As the new one cannot be
    // made, the slur of value 4 must return with the same bytes at the same place.
    EXPECT_EQ(ReplaceMarking(s.score.context, s.page(90, 320), OT_SLUR, 5, false), -1);
    EXPECT_EQ(s.bytes(), before);
}
