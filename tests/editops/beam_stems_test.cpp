// Joining stems to beam groups: the beams of a value, and what each beam
// operation leaves in the stem's bytes and the record after it.

#include "editops/beam_stems.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Stem values as stored in byte 16. From 5 to 10 the number of beams is the value minus 4: 1 for
// this one and 2 for the next.
constexpr std::uint8_t kEighth = 5;
constexpr std::uint8_t kSixteenth = 6;

// A single stave whose stems have a fixed box, 10 wide and 360 high. The beam boxes expected by
// the tests are worked out from it.
struct BeamStave : OneStave {
    // A chord at x 100 with one stem of the value and direction; the stem's
    // offset. `after` is put right after the stem (none when -1).
    int Stem(std::uint8_t value, std::uint8_t direction = kStemUp, int after = -1,
             std::uint8_t shape = kStemFlagged)
    {
        StemPlan plan;
        plan.value = value;
        plan.direction = direction;
        plan.box = {100, 0, 110, 360};
        if (after >= 0)
            plan.attachments = {after};
        const int stem = writer.Chord(100, {plan}) + 24;
        // The shape bit is added to byte 18 by hand once the chord is written, so that a test can
        // choose between a flagged and a beamed stem.
        writer.At(stem)[18] |= shape;
        return stem;
    }
    // A copy of the used part of the stream. Comparing two copies shows a changed byte as well as
    // an inserted or removed record, since m_nUsed sets the length.
    std::vector<std::uint8_t> Bytes()
    {
        const std::uint8_t* stream = GetObjectStream(score.context, 0);
        return {stream, stream + stave()->m_nUsed};
    }
    // A view into the stream, not a copy. Beam records go in after the stem, so the stem's offset
    // is still right after an operation.
    StemRecord& StemAt(int offset) { return *reinterpret_cast<StemRecord*>(writer.At(offset)); }
    // Points at the record that follows the 36 bytes of the stem. The tag there has no terminating
    // zero, so callers take exactly four characters.
    const char* After(int stem) { return reinterpret_cast<const char*>(writer.At(stem + 36)); }
};

} // namespace

// Values outside 5..10 have no beams. 133 is 5 with the top bit set and gives 0, so that bit is
// not masked off before the lookup.
TEST(BeamStems, BeamsOfEachValue)
{
    struct Row {
        int value;
        int beams;
    };
    const Row rows[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2},  {7, 3},
                        {8, 4}, {9, 5}, {10, 6}, {11, 0}, {0, 0}, {133, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // The smallest stem the function can read: the tag, the record's size in byte 4 and the
        // value in byte 16, with zeros elsewhere.
        std::uint8_t stem[36] = {'s', 't', 'e', 'm', 36};
        stem[16] = static_cast<std::uint8_t>(row.value);
        EXPECT_EQ(StemBeamCount(stem), row.beams);
    }
}

TEST(BeamStems, AFirstStemStartsAGroup)
{
    BeamStave s;
    const int stem = s.Stem(kEighth);
    // The result is the size in bytes of the record put in after the stem, which a caller needs to
    // correct later offsets; 0 means nothing was done.
    ASSERT_EQ(BeamStemFirst(s.host, 0, stem, 0x01, kStemUp), 24);
    const StemRecord& record = s.StemAt(stem);
    EXPECT_EQ(record.m_bShape & 0x0F, kStemUp | kStemBeamed) << "beamed, no longer flagged";
    EXPECT_EQ(record.m_bBeams, 0x01);
    ASSERT_EQ(std::string(s.After(stem), 4), "beam");
    const VovObject& beam = *reinterpret_cast<const VovObject*>(s.writer.At(stem + 36));
    // From the stem's box 100, 0, 110, 360: the right edge is 110 + 50 = 160 and the bottom 360 /
    // 4 = 90.
    EXPECT_EQ(BoxEdges(beam.m_rcBox), (std::vector<int>{100, 0, 160, 90}))
        << "the stem's box 50 wider, its upper quarter";
    EXPECT_EQ(s.writer.At(stem + 36)[18], 1) << "one member";
    EXPECT_EQ(s.writer.At(stem + 36)[19] & 0x0F, 2) << "one line, plus one";
}

TEST(BeamStems, WhatAFirstStemRefuses)
{
    struct Row {
        const char* name;
        std::uint8_t value;
        // In the byte of joins the high half stands for the left side and the low half for the
        // right, so 0x11 is joined on both.
        std::uint8_t levelsBefore;
        int levels;
    };
    const Row rows[] = {
        {"a quarter has no beams", 4, 0, 0x01},
        {"already joined to the left", kEighth, 0x10, 0x11},
        {"already joined to the right", kEighth, 0x01, 0x01},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeamStave s;
        const int stem = s.Stem(row.value);
        s.StemAt(stem).m_bBeams = row.levelsBefore;
        // Taken after the joins are preset, so the comparison covers only what the refused call
        // did.
        const std::vector<std::uint8_t> before = s.Bytes();
        EXPECT_EQ(BeamStemFirst(s.host, 0, stem, row.levels, kStemUp), 0);
        EXPECT_EQ(s.Bytes(), before) << "nothing changed";
    }
}

TEST(BeamStems, AStemTurnsToTheGroupsDirection)
{
    BeamStave s;
    const int stem = s.Stem(kEighth, kStemUp);
    ASSERT_EQ(BeamStemFirst(s.host, 0, stem, 0x01, kStemDown), 24);
    // Masking with both bits shows that the old direction was cleared, not merely that the new one
    // was added.
    EXPECT_EQ(s.StemAt(stem).m_bShape & (kStemUp | kStemDown), kStemDown);
}

// `levels` only tells which sides are joined. Each side that isn't zero receives the stem's own
// count, 2 for a sixteenth, so 0x11 becomes 0x22. A join to the left continues a group with a
// 12-byte "bea~"; with only the right side joined, a 24-byte "beam" starts a new one.
TEST(BeamStems, FurtherStemsTakeTheirOwnBeamCount)
{
    struct Row {
        const char* name;
        int levels;
        std::uint8_t beams; // byte 20 after
        const char* record;
        int size;
    };
    const Row rows[] = {
        {"joined both ways", 0x11, 0x22, "bea~", 12},
        {"joined to the left only", 0x10, 0x20, "bea~", 12},
        {"joined to the right only: a new group", 0x01, 0x02, "beam", 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeamStave s;
        const int stem = s.Stem(kSixteenth);
        ASSERT_EQ(BeamStemNext(s.host, 0, stem, row.levels, kStemUp), row.size);
        EXPECT_EQ(s.StemAt(stem).m_bBeams, row.beams);
        EXPECT_EQ(s.StemAt(stem).m_bShape & (kStemBeamed | kStemFlagged), kStemBeamed);
        EXPECT_EQ(std::string(s.After(stem), 4), row.record);
    }
}

// Nothing is inserted here: the record after the stem must already be of the kind that the joined
// sides call for. A "beam" needs the right side alone, a part needs the left. On a mismatch the
// result is 0 and the stem's byte of joins stays 0.
TEST(BeamStems, RebuildingNeedsTheRecordItsSideCallsFor)
{
    struct Row {
        const char* name;
        int after;
        int levels;
        int result;
        std::uint8_t beams;
    };
    const Row rows[] = {
        {"a part joined to the left", OT_BEAM_PART, 0x11, 12, 0x22},
        {"a start joined to the right", OT_BEAM, 0x01, 24, 0x02},
        {"a start cannot join to the left", OT_BEAM, 0x10, 0, 0x00},
        {"a part cannot start a group", OT_BEAM_PART, 0x01, 0, 0x00},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeamStave s;
        const int stem = s.Stem(kSixteenth, kStemUp, row.after, kStemBeamed);
        EXPECT_EQ(BeamStemRebuild(s.host, 0, stem, row.levels, kStemUp), row.result);
        EXPECT_EQ(s.StemAt(stem).m_bBeams, row.beams);
        // Only a group's start has its box worked out again, with the same numbers as for a first
        // stem.
        if (row.after == OT_BEAM && row.result != 0) {
            const VovObject& beam = *reinterpret_cast<const VovObject*>(s.writer.At(stem + 36));
            EXPECT_EQ(BoxEdges(beam.m_rcBox), (std::vector<int>{100, 0, 160, 90}));
        }
    }
}

TEST(BeamStems, UnbeamingGivesBackAFlaggedStem)
{
    BeamStave s;
    const int stem = s.Stem(kEighth, kStemUp, OT_BEAM, kStemBeamed);
    s.StemAt(stem).m_bBeams = 0x11;
    s.StemAt(stem).m_bBeamAcrossBarline = 0x0F;
    // 24 is the size of the record taken out. The note that stood behind it then follows the stem
    // directly, at stem + 36.
    ASSERT_EQ(UnbeamStem(s.host, 0, stem), 24);
    const StemRecord& record = s.StemAt(stem);
    EXPECT_EQ(record.m_bShape & (kStemBeamed | kStemFlagged), kStemFlagged);
    EXPECT_EQ(record.m_bBeams, 0);
    EXPECT_EQ(record.m_bBeamAcrossBarline, 0);
    EXPECT_EQ(std::string(s.After(stem), 4), "not~") << "the beam is gone";
    // With no beam left there is nothing to remove, so calling it twice does no harm.
    EXPECT_EQ(UnbeamStem(s.host, 0, stem), 0) << "a plain stem stays as it is";
}
