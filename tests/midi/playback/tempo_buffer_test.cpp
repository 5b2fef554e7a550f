// The tempo buffer's points: inserting, values in time, the points the MIDI
// conversion reads, normalizing, renumbering measures and packing the user
// points into the score's block.

#include "tempo_fixture.h"

#include "platform/memory_block.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// Drives CGrCtTempoBuffer without a player: points go in through SetPoint and InsertPoint and are
// read back with Points, ValueAt and NextPoint. A buffer on its own is enough for the table of
// edge cases, apart from the row that takes its default from a score. The packing tests put a
// TestTempoScore behind the buffer and follow the points into the block that the score's context
// holds. Points are kept by measure, then by offset in the measure, and IndexMeasures runs after
// the insertions and before NextPoint or RenumberMeasure.
std::vector<int> values(const CGrCtBuffer& buffer)
{
    std::vector<int> out;
    for (const ControllerPoint& point : buffer.Points())
        out.push_back(point.nValue);
    return out;
}

std::vector<int> measures(const CGrCtBuffer& buffer)
{
    std::vector<int> out;
    for (const ControllerPoint& point : buffer.Points())
        out.push_back(point.nMeasure);
    return out;
}

// One row of the edge-case table. The check builds its own buffers and captures nothing, so rows
// share no state and their order does not matter.
struct BufferCase {
    const char* name;
    std::function<void()> check;
};

} // namespace

TEST(TempoBuffer, PointRecordIsTenLittleEndianBytes)
{
    std::uint8_t bytes[kControllerPointSize];
    StorePoint(bytes, TempoPoint(-2, 0x01020304, -5, 0x83));
    // Measure, offset, value and flags take 2 + 4 + 2 + 1 bytes, and a zero byte fills the tenth.
    // The offset 0x01020304 has four different bytes, so a swapped order would show; -2 and -5
    // check that negative values are stored in two's complement.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 10),
              (std::vector<int>{0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFB, 0xFF, 0x83, 0}));
    EXPECT_EQ(LoadPoint(bytes), TempoPoint(-2, 0x01020304, -5, 0x83));
}

TEST(TempoBuffer, EdgeCases)
{
    const BufferCase cases[] = {
        {"an insert at an occupied time replaces the point and returns -1",
         [] {
             CGrCtTempoBuffer buffer;
             EXPECT_EQ(buffer.InsertPoint(TempoPoint(2, 0, 90), false), 0);
             // The return value is the index of the new point: measure 1 sorts before the point
             // already there, so this one also lands at 0.
             EXPECT_EQ(buffer.InsertPoint(TempoPoint(1, 96, 80), false), 0);
             // Same measure and offset as the first point, so the count stays at two and value and
             // flags are both overwritten.
             EXPECT_EQ(buffer.InsertPoint(TempoPoint(2, 0, 70, 2), false), -1);
             EXPECT_EQ(values(buffer), (std::vector<int>{80, 70}));
             EXPECT_EQ(buffer.Points()[1].bFlags, 2);
         }},
        {"before the first point a fresh buffer has 120",
         [] {
             CGrCtTempoBuffer buffer;
             buffer.SetPoint(3, 0, 60);
             // Measures are compared before offsets: offset 1000 in measure 2 still lies before
             // measure 3. From there on the 60 holds, with no later point to end it.
             EXPECT_EQ(buffer.ValueAt(2, 1000), 120);
             EXPECT_EQ(buffer.ValueAt(3, 0), 60);
             EXPECT_EQ(buffer.ValueAt(9, 0), 60);
         }},
        {"attached, the default is the score's tempo",
         [] {
             TestScore score;
             // The score's tempo may be negative; the default is its magnitude.
             score.context->m_nTempo = -90;
             TestTempoScore host(score);
             CGrCtTempoBuffer buffer(&host);
             EXPECT_EQ(buffer.ValueAt(1, 0), 90);
         }},
        {"at measure 1 the first point's value, or the default when it is later",
         [] {
             CGrCtTempoBuffer buffer;
             buffer.SetPoint(1, 0, 70);
             buffer.SetPoint(2, 0, 80);
             buffer.IndexMeasures();
             // Index -1 means that no point has been taken yet. NextPoint advances the index
             // itself, so the same variables are passed on from call to call.
             int index = -1;
             std::uint32_t dX = 7;
             int value = 0;
             int atStart = 1;
             // With atStart set, the call yields the tempo in force at the start of measure 1. The
             // point at offset 0 is used up by that, so the next call goes on to the 80 in measure
             // 2.
             EXPECT_EQ(buffer.NextPoint(0, 1, 5, index, dX, value, atStart), 1);
             EXPECT_EQ(value, 70);
             EXPECT_EQ(index, 0);
             atStart = 0;
             EXPECT_EQ(buffer.NextPoint(0, 1, 5, index, dX, value, atStart), 1);
             EXPECT_EQ(value, 80);
             EXPECT_EQ(buffer.NextPoint(0, 1, 5, index, dX, value, atStart), 0);

             CGrCtTempoBuffer later;
             later.SetPoint(1, 48, 70);
             later.IndexMeasures();
             index = -1;
             atStart = 1;
             EXPECT_EQ(later.NextPoint(0, 1, 5, index, dX, value, atStart), 1);
             EXPECT_EQ(value, 120);
             // The default came from no point, so the index does not move and the point at offset
             // 48 is still ahead of the walk.
             EXPECT_EQ(index, -1);
         }},
        {"the next point skips other parts' derived points and stops at the end",
         [] {
             CGrCtTempoBuffer buffer;
             // The part number sits in the flags above the kind bits; the shift binds tighter than
             // the or. This point belongs to part 3, the next one to part 1.
             buffer.InsertPoint(TempoPoint(2, 0, 70, kPointKindMarking | 3 << kPointPartShift), false);
             buffer.InsertPoint(TempoPoint(2, 96, 75, kPointKindMarking | 1 << kPointPartShift), false);
             buffer.InsertPoint(TempoPoint(3, 0, 80), false);
             buffer.InsertPoint(TempoPoint(4, 0, 90), false);
             buffer.IndexMeasures();
             int index = -1;
             std::uint32_t dX = 0;
             int value = 0;
             int atStart = 0;
             std::vector<int> got;
             while (buffer.NextPoint(1, 2, 4, index, dX, value, atStart) == 1)
                 got.push_back(value);
             // Part 1 walks measures 2 up to but not including 4: part 3's 70 is skipped, its own
             // 75 is taken, the user's 80 counts for any part, and the 90 in measure 4 ends the
             // loop.
             EXPECT_EQ(got, (std::vector<int>{75, 80}));
         }},
        {"normalizing 40 and 160 by 0.5 gives 70 and 131",
         [] {
             CGrCtTempoBuffer buffer;
             buffer.SetPoint(1, 0, 40);
             buffer.SetPoint(2, 0, 160);
             EXPECT_EQ(buffer.Normalize(0.5), 1);
             // The values move towards each other, from 120 apart to 61. The upper one is 131, not
             // the 130 that halving the distances to the plain mean of 100 would give.
             EXPECT_EQ(values(buffer), (std::vector<int>{70, 131}));
             EXPECT_EQ(buffer.Normalize(1.0), 0);
             CGrCtTempoBuffer single;
             single.SetPoint(1, 0, 40);
             // A single point has nothing to be evened out against, so 0 is returned and the value
             // stays, as with the factor 1.0 above.
             EXPECT_EQ(single.Normalize(0.5), 0);
             EXPECT_EQ(values(single), (std::vector<int>{40}));
         }},
        {"a measure renumbered down or up keeps its points",
         [] {
             CGrCtTempoBuffer buffer;
             buffer.SetPoint(5, 0, 70);
             buffer.SetPoint(9, 0, 90);
             buffer.SetPoint(9, 96, 95);
             buffer.IndexMeasures();
             buffer.RenumberMeasure(9, 7);
             EXPECT_EQ(measures(buffer), (std::vector<int>{5, 7, 7}));
             // Measure 5 now passes the two points of measure 7, so its point has to move to the
             // end of the list. The values below prove that 70 went along and that 90 and 95 kept
             // their order.
             buffer.RenumberMeasure(5, 9);
             EXPECT_EQ(measures(buffer), (std::vector<int>{7, 7, 9}));
             EXPECT_EQ(values(buffer), (std::vector<int>{90, 95, 70}));
         }},
    };
    for (const BufferCase& row : cases) {
        SCOPED_TRACE(row.name);
        row.check();
    }
}

TEST(TempoBuffer, PackingStoresOnlyUserPointsInTheScoresBlock)
{
    TestScore score;
    TestTempoScore host(score);
    CGrCtTempoBuffer buffer(&host);
    buffer.SetPoint(2, 96, 100);
    // A point with a marking or ramp kind is derived from the score, so it stays out of the block.
    // Two of the four points remain, and two records of ten bytes make the length 20.
    buffer.InsertPoint(TempoPoint(1, 0, 80, kPointKindMarking), false);
    buffer.InsertPoint(TempoPoint(3, 0, 70, kPointKindRamp), false);
    buffer.SetPoint(4, 0, 110);
    ASSERT_EQ(buffer.PackPoints(), PackResult::Packed);
    ASSERT_EQ(score.context->m_nControllerLength, 20);
    ASSERT_NE(score.context->m_pControllerData, nullptr);
    // Buffer and score context point at the same block, not at copies.
    EXPECT_EQ(score.context->m_pControllerData, buffer.m_pBuffer);
    // The second record is measure 4: the ramp point of measure 3 left no gap.
    EXPECT_EQ(LoadPoint(score.context->m_pControllerData + 10), TempoPoint(4, 0, 110));

    CGrCtTempoBuffer reloaded(nullptr);
    reloaded.AttachDocument(&host, false);
    EXPECT_EQ(reloaded.Points(), (std::vector<ControllerPoint>{TempoPoint(2, 96, 100),
                                                               TempoPoint(4, 0, 110)}));
    // No user point left frees the block.
    reloaded.ClearPoints();
    ASSERT_EQ(reloaded.PackPoints(), PackResult::Packed);
    EXPECT_EQ(score.context->m_hControllerData, 0u);
    EXPECT_EQ(score.context->m_nControllerLength, 0);
}

TEST(TempoBuffer, TooManyUserPointsAreRefusedAndTheBlockStaysValid)
{
    TestScore score;
    TestTempoScore host(score);
    CGrCtTempoBuffer buffer(&host);
    buffer.SetPoint(1, 0, 100);
    ASSERT_EQ(buffer.PackPoints(), PackResult::Packed);
    // Sixteen points a measure, 24 ticks apart, give 3,276 distinct positions from measure 2 on;
    // none replaces another. With the point in measure 1 that is one more than fits.
    for (int n = 0; n < kMaxStoredPoints; ++n)
        buffer.SetPoint(2 + n / 16, static_cast<std::uint32_t>(n % 16) * 24, 60 + n % 100);
    ASSERT_EQ(buffer.Points().size(), 3277u);
    ScriptedMessageBox box;
    EXPECT_EQ(buffer.PackPoints(), PackResult::TooManyPoints);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, kIdsTooManyTempoPoints);
    // The message names the number of points first, then the limit.
    EXPECT_EQ(box.Calls()[0].args, (std::vector<std::string>{"3277", "3276"}));
    EXPECT_EQ(score.context->m_nControllerLength, 10) << "the block keeps what it held";
    EXPECT_EQ(LoadPoint(score.context->m_pControllerData), TempoPoint(1, 0, 100));

    buffer.ClearPoints();
    for (int n = 0; n < kMaxStoredPoints; ++n)
        buffer.SetPoint(1 + n, 0, 90);
    EXPECT_EQ(buffer.PackPoints(), PackResult::Packed) << "3,276 points fit";
    // 3,276 records of ten bytes.
    EXPECT_EQ(score.context->m_nControllerLength, 32760);
}

TEST(TempoBuffer, ABlockThatCannotGrowStaysIntact)
{
    TestScore score;
    TestTempoScore host(score);
    CGrCtTempoBuffer buffer(&host);
    buffer.SetPoint(1, 0, 100);
    ASSERT_EQ(buffer.PackPoints(), PackResult::Packed);
    const platform::HBLOCK handle = score.context->m_hControllerData;
    buffer.SetPoint(2, 0, 50);
    platform::SetBlockAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(buffer.PackPoints(), PackResult::OutOfMemory);
    // Allocation has to work again before the second PackPoints below, which shows that the failed
    // attempt lost neither the block nor the buffer's new point.
    platform::SetBlockAllocFailure({});
    EXPECT_EQ(score.context->m_hControllerData, handle);
    EXPECT_EQ(score.context->m_nControllerLength, 10);
    ASSERT_NE(score.context->m_pControllerData, nullptr);
    EXPECT_EQ(LoadPoint(score.context->m_pControllerData), TempoPoint(1, 0, 100));
    EXPECT_EQ(buffer.PackPoints(), PackResult::Packed) << "and grows once memory is there";
    EXPECT_EQ(score.context->m_nControllerLength, 20);
}

TEST(TempoBuffer, EntryFunctionsFindTheBufferOfTheScoreVersion)
{
    TestScore score;
    TestTempoScore host(score);
    EXPECT_EQ(GrCtIsEnabled(score.context), 0) << "no buffer yet";
    CGrCtTempoBuffer buffer(&host);
    EXPECT_EQ(GrCtIsEnabled(score.context), 1);
    buffer.SetPoint(1, 0, 100);
    buffer.InsertPoint(TempoPoint(1, 96, 80, kPointKindMarking), false);
    // Packing comes before the reload, because the reload replaces the buffer's points with those
    // in the block; the marking point is dropped that way.
    buffer.PackPoints();
    EXPECT_EQ(GrCtReloadUserPoints(score.context), 1);
    EXPECT_EQ(values(buffer), (std::vector<int>{100})) << "only the stored user points remain";
    buffer.m_bEnabled = 0;
    EXPECT_EQ(GrCtIsEnabled(score.context), 0);
    EXPECT_EQ(GrCtReloadUserPoints(score.context), 0);
}

TEST(TempoBuffer, DumpListsTheBufferAndItsPoints)
{
    CGrCtTempoBuffer buffer;
    buffer.InsertPoint(TempoPoint(3, 192, 88, 2), false);
    const std::string text = buffer.Dump();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // handle is 0 as nothing has been packed.
    EXPECT_EQ(text.rfind("CGrCtTempoBuffer:\n  m_hBuffer = 0\n", 0), 0u) << text;
    EXPECT_NE(text.find("  m_dwScorePos = FFFFFFFF\n  m_nFirstBarLn = -1    m_nLastBarLn = -1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[0] nMeasure=3  dX=192  nValue=88  bFlags=2\n"), std::string::npos) << text;
}
