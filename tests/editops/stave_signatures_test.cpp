// Clefs and key signatures kept consistent by the stave refresh: clef
// changes, naturals, redundant keys and placement; and the signature zone's
// readers.

#include "editops/signature_zone.h"
#include "editops/stave_signatures.h"
#include "store/note_layout_fixture.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A stave 40 high (its stave-begin box) whose host places key signatures 20
// wide and time signatures 10 wide.
struct SignatureStave : OneStave {
    // As a member it is built after the OneStave base and destroyed before it, so the lookup never
    // outlives the score it was made for.
    HostLookupScope lookup{host, score.context};
    SignatureStave()
    {
        // The staff rectangle is 240 - 200 = 40 high, the same height as the stave-begin box below
        // and the boxes from Box, so every limit in these tests can be worked out with h = 40.
        stave()->m_rcStaff = {100, 200, 500, 240};
        Object(0)->m_rcBox = {0, 0, 0, 40};
    }
    // Offsets are byte positions in the stream. A refresh that removes a record shifts the ones
    // behind it, so an offset taken earlier holds only while nothing before it goes.
    VovObject* Object(int offset) { return reinterpret_cast<VovObject*>(writer.At(offset)); }
    int Clef(int x, int code)
    {
        // A clef is 20 wide, so one written at 5 ends at 25. The placement test builds on that
        // right edge.
        const int offset = writer.Record(OT_CLEF, Box(x, x + 20));
        writer.At(offset)[16] = static_cast<std::uint8_t>(code);
        return offset;
    }
    int Key(int x, int kind, int count)
    {
        // Kind and count go into bytes 20 and 21. Byte 19, the naturals, is not written here, so
        // what Keys reads there after a refresh is the refresh's own result.
        const int offset = writer.Record(OT_KYSG, Box(x, x + 20));
        writer.At(offset)[20] = static_cast<std::uint8_t>(kind);
        writer.At(offset)[21] = static_cast<std::uint8_t>(count);
        return offset;
    }
    // The (kind, count, naturals) of every key signature left, in order.
    std::vector<std::vector<int>> Keys()
    {
        std::vector<std::vector<int>> keys;
        // The walk moves cursor 0, so a test that cares where the refresh left that cursor must
        // check it before calling Keys.
        for (std::uint8_t* object = FirstObject(score.context, 0); object != nullptr;
             object = NextObject(score.context, 0))
            if (GetObjectType(object) == OT_KYSG)
                keys.push_back({object[20], object[21], object[19]});
        return keys;
    }
    static SRect Box(int left, int right)
    {
        // The casts are needed because brace initialisation does not allow an int variable to
        // narrow to 16 bits.
        return {static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(right), 40};
    }
};

// The values the key kind byte takes in these tests; Key stores them unchanged and Keys reads them
// back.
constexpr int kSharps = 16;
constexpr int kFlats = 1;

} // namespace

TEST(StaveSignatures, KeyChangesPrintNaturalsAndRedundantKeysGo)
{
    struct Row {
        std::string name;
        std::vector<std::vector<int>> keys; // kind, count in order
        std::uint8_t options;
        std::vector<std::vector<int>> expected; // kind, count, naturals
    };
    // The naturals follow from the key before. Another kind cancels all of it (two flats to three
    // sharps gives 2), the same kind cancels the difference (4 - 2 = 2), and a count of 0 cancels
    // the whole old key (3). A key equal to the one in force is removed, and so is an empty key
    // with nothing to cancel.
    const std::vector<Row> rows = {
        {"two flats to three sharps cancel both flats",
         {{kFlats, 2}, {kSharps, 3}},
         0,
         {{kFlats, 2, 0}, {kSharps, 3, 2}}},
        {"four sharps to two sharps cancel two",
         {{kSharps, 4}, {kSharps, 2}},
         0,
         {{kSharps, 4, 0}, {kSharps, 2, 2}}},
        {"two sharps again is redundant", {{kSharps, 2}, {kSharps, 2}}, 0, {{kSharps, 2, 0}}},
        {"C major after three sharps keeps three naturals",
         {{kSharps, 3}, {kSharps, 0}},
         0,
         {{kSharps, 3, 0}, {kSharps, 0, 3}}},
        {"C major that cancels nothing goes", {{kSharps, 0}, {kSharps, 1}}, 0, {{kSharps, 1, 0}}},
        {"option 0x20 computes and removes nothing",
         {{kSharps, 2}, {kSharps, 2}, {kSharps, 0}},
         kOptionNoCancellations,
         {{kSharps, 2, 0}, {kSharps, 2, 0}, {kSharps, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SignatureStave s;
        // The option is read from the score part, so it has to be set before the refresh runs.
        GetScoreCursor(s.score.context, 0)->m_pScorePart->m_bFlags = row.options;
        s.Clef(10, 1);
        int x = 40;
        for (const std::vector<int>& key : row.keys) {
            // Every key gets a barline of its own in front: barlines at 40, 120 and 200, keys at
            // 50, 130 and 210. The keys are thus true changes between measures, not neighbours in
            // one signature group.
            s.writer.Barline(x);
            s.Key(x + 10, key[0], key[1]);
            x += 80;
        }
        // The cursor starts on the stave-begin object, which is no key, hence the -1 even in rows
        // where nothing is removed.
        GoToObject(s.score.context, 0, 0);
        EXPECT_EQ(RefreshStaveSignatures(s.score.context, 0), -1);
        EXPECT_EQ(s.Keys(), row.expected);
        EXPECT_EQ(GetCursorLevel(s.score.context, 3), SL_SCORE) << "the work cursor is let go";
    }
}

TEST(StaveSignatures, ReportsWhetherTheCursorStillStandsOnAKey)
{
    // The same stave is refreshed twice with a different start. The second key repeats the first
    // and is removed, so a cursor that stood on it no longer stands on a key and the result is -1;
    // on the kept key it is 1.
    for (const bool onRedundant : {false, true}) {
        SCOPED_TRACE(onRedundant ? "on the redundant key" : "on a kept key");
        SignatureStave s;
        const int kept = s.Key(10, kSharps, 2);
        const int redundant = s.Key(60, kSharps, 2);
        s.writer.Barline(100);
        GoToObject(s.score.context, 0, onRedundant ? redundant : kept);
        EXPECT_EQ(RefreshStaveSignatures(s.score.context, 0), onRedundant ? -1 : 1);
    }
}

TEST(StaveSignatures, FirstClefWithinFourHeightsIsNoChange)
{
    struct Row {
        std::string name;
        std::vector<int> xs;
        std::vector<int> codes; // afterwards
    };
    // With h = 40 the limit 4h is 160 and belongs to the start zone: 160 keeps code 1, 161 becomes
    // 0x81, which is 1 with bit 0x80 set. The clef at 300 is marked because it is not the first.
    const std::vector<Row> rows = {
        {"the first clef at 4h stays a start clef", {160, 300}, {1, 0x81}},
        {"a first clef beyond 4h is a change", {161}, {0x81}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SignatureStave s;
        std::vector<int> offsets;
        // All clefs are written with the plain code 1, so a set 0x80 bit can come only from the
        // refresh.
        for (int x : row.xs)
            offsets.push_back(s.Clef(x, 1));
        RefreshStaveSignatures(s.score.context, 0);
        std::vector<int> codes;
        for (int offset : offsets)
            codes.push_back(s.writer.At(offset)[16]);
        EXPECT_EQ(codes, row.codes);
    }
}

TEST(StaveSignatures, SignaturesArePlacedAfterWhatPrecedesThem)
{
    SignatureStave s;
    s.Clef(5, 1); // right 25
    // The keys and the time signature are written at x = 0, so their final places owe nothing to
    // the input. The later key has three sharps rather than two, otherwise it would be redundant
    // and removed.
    const int key = s.Key(0, kSharps, 2);
    const int time = s.writer.Record(OT_TMSG, SignatureStave::Box(0, 5));
    const int barline = s.writer.Barline(200); // right 202
    const int later = s.Key(0, kSharps, 3);
    RefreshStaveSignatures(s.score.context, 0);
    // h = 40: s = 10, m = 10 - 3 = 7; after a time signature or barline 5.
    EXPECT_EQ(s.Object(key)->m_rcBox.left, 32);
    // The key now spans 32 to 52, and 52 + 7 = 59. The barline keeps its place, and the key after
    // it starts at 202 + 5 = 207.
    EXPECT_EQ(s.Object(time)->m_rcBox.left, 59);
    EXPECT_EQ(s.Object(barline)->m_rcBox.left, 200);
    EXPECT_EQ(s.Object(later)->m_rcBox.left, 207);
}

TEST(SignatureZone, ReadersStopByTheirOwnRules)
{
    SignatureStave s;
    // A barline at 15 lies within h/2 = 20, so both readers go past it to the clef.
    s.writer.Barline(15);
    const int clef = s.Clef(30, 2);
    s.Key(50, kSharps, 1);
    s.writer.Record(OT_TMSG, SignatureStave::Box(75, 85));
    s.writer.Chord(120, {StemPlan{}});
    EXPECT_EQ(GetStartClef(s.score.context, 0), 2);
    EXPECT_EQ(GetLeadingSignaturesSize(s.score.context, 0), 32 + 18 + 24 + 20);
    // After both readers have run, cursor 0 stands on the start clef, not on the last signature or
    // the chord.
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), clef);

    SignatureStave late;
    // At 25 the barline is past the limit of 20, so neither reader reaches the clef behind it and
    // both give 0.
    late.writer.Barline(25); // beyond h/2
    late.Clef(30, 2);
    EXPECT_EQ(GetStartClef(late.score.context, 0), 0);
    EXPECT_EQ(GetLeadingSignaturesSize(late.score.context, 0), 0);

    SignatureStave far;
    // Here the two rules part: the dynamics at 80 end the size reading with 0, while the clef
    // reader passes them and still finds code 3 at 100.
    far.writer.Record(OT_DYNS, SignatureStave::Box(80, 90)); // at 2h
    far.Clef(100, 3);
    EXPECT_EQ(GetStartClef(far.score.context, 0), 3);
    EXPECT_EQ(GetLeadingSignaturesSize(far.score.context, 0), 0);
}
