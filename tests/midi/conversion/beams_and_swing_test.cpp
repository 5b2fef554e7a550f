// Beam groups computed lane by lane, the beam counts written back into
// stems, and swing: beamed eighth pairs play 3:1, a dotted pair and pairs
// of different groups or of triplets stay as written.

#include "measure_stream.h"
#include "midi/conversion/beam_grouping.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/swing.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Runs short measures through collecting, timing, beam grouping and optionally swing, then checks
// the resulting column slots. The first two tests build a stream of one-stem chords with `beamed`
// and hand it to `prepare`, which runs the passes in the order they depend on each other: swing
// shifts times that are already set and pairs eighths by the groups already found. The last test
// skips that path and calls `SetStemBeamCounts` on a single record.
constexpr std::int32_t kSwingTick = 210;

// `beams` holds the count toward the left neighbour in the high four bits and toward the right in
// the low four: 0x01 opens a group, 0x11 sits inside one, 0x10 closes it.
StemSpec beamed(std::uint8_t value, std::uint8_t beams, std::uint8_t dots = 0)
{
    StemSpec spec;
    spec.value = value;
    spec.dots = dots;
    spec.beams = beams;
    return spec;
}

// The passes after collecting take the buffer and the stream together, so both live in one object
// for the whole test.
struct Timed {
    std::unique_ptr<MeasureBuffer> buffer = std::make_unique<MeasureBuffer>();
    MeasureStream stream;
};

// Collects, times, groups and (with `swing`) swings the chords.
void prepare(Timed& t, const std::vector<StemSpec>& stems, bool triplets, bool swing)
{
    for (const StemSpec& spec : stems) {
        // One vertical record per spec, announcing the single stem that follows, so spec n becomes
        // column n.
        ChordView(t.stream.At(t.stream.Add(OT_VRTE))).m_bStems = 1;
        t.stream.Stem(spec);
        if (triplets) {
            // Each chord gets its own tuplet record of 3 in the time of 2, so an eighth of 48
            // ticks lasts 48 * 2 / 3 = 32.
            TupletRecord& tuplet = TupletView(t.stream.At(t.stream.Add(OT_TUPL)));
            tuplet.m_bMembers = 1;
            tuplet.m_abRatio[0] = 3;
            tuplet.m_abRatio[1] = 2;
        }
    }
    t.stream.Close();
    std::int32_t offset = 0;
    // ASSERT_EQ needs a function returning void, and a failure leaves just `prepare`, not the test
    // that called it.
    ASSERT_EQ(CollectMeasure(nullptr, 0, t.stream.Data(), *t.buffer, offset), 1);
    TimeMeasure(*t.buffer, t.stream.Data());
    int id = 100;
    // The supplier increments before returning, so the first group gets id 101, which the group
    // test relies on.
    GroupBeams(*t.buffer, t.stream.Data(), [&id] { return ++id; });
    if (swing)
        ApplySwing(*t.buffer, t.stream.Data());
}

} // namespace

TEST(Swing, EighthPairsOfAGroupPlayThreeToOne)
{
    struct Row {
        const char* name;
        std::vector<StemSpec> stems;
        bool triplets;
        std::vector<std::int32_t> starts;    // ticks
        std::vector<std::int32_t> durations; // ticks
    };
    // An eighth is 48 ticks, so a swung pair splits its 96 into 72 and 24. The dotted row has
    // those lengths as written. With five eighths grouped 3 + 2, the third has no partner left in
    // its group and keeps 48 at tick 96; the next pair starts afresh at 144.
    const Row rows[] = {
        {"two beamed eighths", {beamed(5, 0x01), beamed(5, 0x10)}, false, {0, 72}, {72, 24}},
        {"four beamed eighths swing by pairs",
         {beamed(5, 0x01), beamed(5, 0x11), beamed(5, 0x11), beamed(5, 0x10)},
         false,
         {0, 72, 96, 168},
         {72, 24, 72, 24}},
        {"a dotted eighth and a sixteenth stay",
         {beamed(5, 0x02, 1), beamed(6, 0x20)},
         false,
         {0, 72},
         {72, 24}},
        {"eighths of two groups are not swung",
         {beamed(5, 0x01), beamed(5, 0x11), beamed(5, 0x10), beamed(5, 0x01), beamed(5, 0x10)},
         false,
         {0, 72, 96, 144, 216},
         {72, 24, 48, 72, 24}},
        {"triplet eighths are not swung",
         {beamed(5, 0x01), beamed(5, 0x10)},
         true,
         {0, 32},
         {32, 32}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Timed t;
        prepare(t, row.stems, row.triplets, true);
        std::vector<std::int32_t> starts;
        std::vector<std::int32_t> durations;
        for (int c = 0; c < t.buffer->header.columnCount; ++c) {
            // Buffer times are finer than ticks: 72 ticks are stored as 72 * 210 = 15120. The
            // division drops any remainder.
            starts.push_back(t.buffer->columns[c].start / kSwingTick);
            durations.push_back(t.buffer->columns[c].stems[0].duration / kSwingTick);
        }
        EXPECT_EQ(starts, row.starts);
        EXPECT_EQ(durations, row.durations);
    }
}

TEST(BeamGroups, MembersShareTheHeadsIdAndKnowTheirNeighbours)
{
    Timed t;
    StemSpec rest;
    // Clearing the notes turns the stem into a rest.
    rest.notes.clear();
    rest.value = 5;
    prepare(
        t, {beamed(5, 0x01), beamed(6, 0x12), rest, beamed(5, 0x10), beamed(5, 0), beamed(5, 0x10)},
        false, false);
    // Looks at the first lane, where the group of columns 0, 1 and 3 is expected.
    const auto slot = [&](int c) -> const StemSlot& { return t.buffer->columns[c].stems[0]; };
    EXPECT_EQ(slot(0).groupId, 101);
    EXPECT_EQ(slot(1).groupId, 101);
    EXPECT_EQ(slot(2).groupId, 0) << "a rest takes no part";
    EXPECT_EQ(slot(3).groupId, 101) << "and does not end the group";
    // Columns 0, 1 and 3 are counted; the rest between them is not.
    EXPECT_EQ(slot(0).groupCount, 3);
    EXPECT_EQ(slot(0).groupFlags, 2) << "the head keeps the largest flag count";
    // Positions count members from 1, not columns: column 3 is the third member because the rest
    // is skipped.
    EXPECT_EQ(std::vector<int>({slot(1).groupPosition, slot(3).groupPosition}),
              std::vector<int>({2, 3}));
    // Neighbour flags come from the adjacent members: the head sees the sixteenth's 2, and the
    // sixteenth sees the head's 1.
    EXPECT_EQ(slot(0).nextFlags, 2);
    EXPECT_EQ(slot(1).previousFlags, 1);
    EXPECT_EQ(slot(4).groupId, 0) << "an unbeamed note ends the group";
    // The last stem beams from the left but follows no beamed stem: another
    // lane takes it, where it has no head.
    const ChordColumn& last = t.buffer->columns[5];
    int lane = 0;
    // A zero stem offset marks a lane with no stem in this column.
    while (lane < kColumnStems && last.stems[lane].stemOffset == 0)
        ++lane;
    // Stops here if every lane is empty, since `lane` would then index past the end.
    ASSERT_LT(lane, kColumnStems);
    EXPECT_EQ(last.stems[lane].groupId, 0) << "a member without a head gets id 0";
    EXPECT_NE(last.stems[lane].flags & kSlotBeamContinues, 0u);
}

TEST(BeamGroups, StemBeamCounts)
{
    struct Row {
        const char* name;
        // Rows with 0x1A keep beam counts, while 0x19 ends with none. An eighth at 0x18 gains the
        // lowest bit and becomes 0x19.
        std::uint8_t shape;
        std::uint8_t value;
        std::uint8_t stored;
        std::uint8_t across;
        // Flag counts of the stem and its neighbours, 0 for no neighbour. A side with a neighbour
        // gets the stem's own count: own 2 after previous 1 gives 0x20, and own 1 before next 2
        // gives 0x01.
        int own, next, previous;
        std::uint8_t beams;
        std::uint8_t shapeAfter;
    };
    const Row rows[] = {
        {"a group's head", 0x1A, 5, 0x01, 0, 1, 1, 0, 0x01, 0x1A},
        {"between equals, stored right below left", 0x1A, 5, 0x10, 0, 1, 1, 1, 0x11, 0x1A},
        {"a sixteenth after an eighth, last", 0x1A, 6, 0x10, 0, 2, 0, 1, 0x20, 0x1A},
        {"toward a sixteenth", 0x1A, 5, 0x01, 0, 1, 2, 0, 0x01, 0x1A},
        {"a beam over the barline adds the left count", 0x1A, 6, 0x21, 1, 2, 0, 2, 0x22, 0x1A},
        {"without the beam flag", 0x19, 5, 0x11, 0, 1, 1, 1, 0x00, 0x19},
        {"an eighth with its direction only takes its flag", 0x18, 5, 0x00, 0, 1, 0, 0, 0x00, 0x19},
        {"a quarter with its direction only stays as it is", 0x14, 4, 0x00, 0, 0, 0, 0, 0x00, 0x14},
        {"an eighth without a stem stays without a flag", 0x10, 5, 0x00, 0, 1, 0, 0, 0x00, 0x10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Zeroed first, so the voice 0x41 checked below can only come from the call.
        StemRecord stem{};
        stem.m_bShape = row.shape;
        stem.m_bValue = row.value;
        stem.m_bBeams = row.stored;
        stem.m_bBeamAcrossBarline = row.across;
        int repairCount = 0;
        SetStemBeamCounts(stem, row.own, row.next, row.previous, 0x41, repairCount);
        EXPECT_EQ(stem.m_bBeams, row.beams);
        EXPECT_EQ(stem.m_bShape, row.shapeAfter);
        EXPECT_EQ(stem.m_bVoice, 0x41);
    }
}
