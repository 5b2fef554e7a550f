// The song: tracks made and deleted (with undo), the time base, the tempo and
// meter of track 0, the time texts and the measure table built from them.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/measure_table.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/time_text.h"
#include "midi_test_support.h"

#include <gtest/gtest.h>

namespace
{

// These tests drive a song through its context and check what other code reads back: track slots
// and ordinals, undo and redo, time signatures, time texts, measure rows and timer messages. The
// measure tests follow one order: set the time base, create track 0, insert its meters, set the
// song length, then fit the table, whose rows are read last. The fixture attaches a recording view
// to the context and detaches it again before either member is destroyed. Table-driven tests that
// insert events or change the time base build a new context per row, so no row sees the state of
// another.
class SequenceTest : public ::testing::Test
{
protected:
    SequenceTest() { m_ctx.SetViews(&m_views); }
    ~SequenceTest() override { m_ctx.SetViews(nullptr); }

    CMidiSequence& Song() { return m_ctx.GetSequence(); }

    // A song of one track at `wholeNoteTicks`, `length` ticks long.
    void MakeSong(std::uint16_t wholeNoteTicks, std::int32_t length)
    {
        // The unit is the whole note, so 384 means 96 ticks a quarter and a 4/4 measure of 384
        // ticks.
        m_ctx.SetTimerWholeNoteTicks(wholeNoteTicks);
        // The slot must come out as 0, because the tempo and meter are read from track 0.
        // ASSERT_EQ needs a function returning void, and a failure leaves only this helper, not
        // the test that called it.
        ASSERT_EQ(Song().CreateTrack(m_ctx, true, CMidiSequence::kNoTrack, false, false), 0);
        m_ctx.SetSongLength(length, false, false, nullptr);
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> Rows()
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> rows;
        const CMeasureTable& table = m_ctx.GetMeasureTable();
        for (int i = 0; i < table.GetCount(); ++i)
            rows.emplace_back(table.GetMeasureStart(i), table.GetMeasureLength(i));
        return rows;
    }

    CMidiContext m_ctx;
    RecordingViews m_views;
};

TEST_F(SequenceTest, TracksKeepTheirSlotsAndCountTheirOrdinals)
{
    ASSERT_EQ(Song().CreateTrack(m_ctx, true, 0, true, false), 0);
    // Asking for slot 2 while only slot 0 exists leaves slot 1 empty, so slot and ordinal differ
    // from here on.
    ASSERT_EQ(Song().CreateTrack(m_ctx, true, 2, true, false), 2);
    // Slot 127 appends after the last slot; the ordinal counts the tracks
    // before it.
    EXPECT_EQ(Song().CreateTrack(m_ctx, true, CMidiSequence::kNoTrack, true, false), 3);
    // Slots 0 and 2 hold the two tracks before it, and the empty slot 1 is not counted.
    EXPECT_EQ(Song().GetTrackBySlot(3)->GetOrdinal(), 2);
    // The header counts tracks, not slots: three tracks in an array of four.
    EXPECT_EQ(Song().GetHeader().m_bTracks, 3);
    EXPECT_EQ(Song().GetFirstTrackIndex(), 0);
    EXPECT_EQ(Song().GetNextTrackIndex(0), 2);
    // A track number is the ordinal, so number 2 finds the track in slot 3.
    EXPECT_EQ(Song().GetTrackByNumber(2), Song().GetTrackBySlot(3));

    // A middle track leaves its slot empty and the later ones count lower.
    Song().DeleteTrack(m_ctx, 2, true, false);
    // Slot 3 is still taken, so the array keeps its four slots.
    EXPECT_EQ(Song().GetTrackArraySize(), 4);
    EXPECT_EQ(Song().GetTrackBySlot(2), nullptr);
    EXPECT_EQ(Song().GetTrackBySlot(3)->GetOrdinal(), 1);
    // The last track takes its empty slots with it.
    Song().DeleteTrack(m_ctx, 3, true, false);
    // With slot 3 gone, the empty slots 2 and 1 are dropped as well, and the array shrinks back to
    // slot 0.
    EXPECT_EQ(Song().GetTrackArraySize(), 1);
    // One hint for each of the two deletions.
    EXPECT_EQ(m_views.Of(kHintTrackRemoved).size(), 2u);
}

TEST_F(SequenceTest, ATrackCreationIsUndoneAndRedoneInItsSlot)
{
    // The last argument asks for an undo record, which the previous test left off.
    ASSERT_EQ(Song().CreateTrack(m_ctx, true, 0, false, true), 0);
    ASSERT_EQ(Song().CreateTrack(m_ctx, true, 1, false, true), 1);
    CMidiTrack* second = Song().GetTrackBySlot(1);
    CControlEvent volume(0, 7, 90);
    volume.SetTimeOffset(10);
    volume.InsertInTrack(m_ctx, *second, true, false, 0, 0, false, false);

    // Deleting it is one step: undone, the track and its events come back.
    Song().DeleteTrack(m_ctx, 1, true, true);
    EXPECT_EQ(Song().GetTrackArraySize(), 1);
    // UndoGroup takes the latest step from the first list and leaves its reverse on the second.
    // The same call with the lists swapped is therefore the redo.
    UndoGroup(m_ctx, &Song().GetUndoList(), &Song().GetRedoList());
    ASSERT_EQ(Song().GetTrackArraySize(), 2);
    // One of the three is the control event inserted above. The count shows that the deleted track
    // comes back with its contents and not as a new one.
    EXPECT_EQ(Song().GetTrackBySlot(1)->GetEvents().CountItems(), 3u);
    UndoGroup(m_ctx, &Song().GetRedoList(), &Song().GetUndoList());
    EXPECT_EQ(Song().GetTrackArraySize(), 1);

    // Undoing the creations deletes them.
    ClearEditList(&Song().GetUndoList());
    // The undo list was emptied first, so the single UndoGroup below can reverse nothing but this
    // creation.
    ASSERT_EQ(Song().CreateTrack(m_ctx, true, 1, false, true), 1);
    UndoGroup(m_ctx, &Song().GetUndoList(), &Song().GetRedoList());
    EXPECT_EQ(Song().GetTrackArraySize(), 1);
    UndoGroup(m_ctx, &Song().GetRedoList(), &Song().GetUndoList());
    ASSERT_EQ(Song().GetTrackArraySize(), 2);
    EXPECT_NE(Song().GetTrackBySlot(1), nullptr);
}

TEST_F(SequenceTest, TheTimeSignatureInEffect)
{
    struct Row {
        const char* szName;
        std::vector<std::uint8_t> bytes; // empty: no time signature
        int nNumerator, nPower, nClocks, nThirtySeconds;
    };
    // The four bytes are the numerator, the denominator as a power of two, the clocks and the
    // thirty-seconds: {6, 3, 36, 8} is 6/8. A clock count of 0 is replaced according to the power,
    // giving 24 for power 2 and 1 for power 7.
    const Row rows[] = {
        {"none: 4/4 with 24 clocks a quarter", {}, 4, 2, 24, 8},
        {"6/8 as written", {6, 3, 36, 8}, 6, 3, 36, 8},
        {"zeros: the defaults", {0, 0, 0, 0}, 4, 2, 24, 8},
        {"a denominator power of 9 is taken as 7", {3, 9, 0, 8}, 3, 7, 1, 8},
        {"a power with bit 7 is taken as a quarter", {3, 0x82, 24, 8}, 3, 2, 24, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CMidiContext ctx;
        ctx.GetSequence().CreateTrack(ctx, false, 0, false, false);
        if (!row.bytes.empty()) {
            CMetaEvent meter(kMetaTimeSignature, 4, row.bytes.data());
            meter.InsertInTrack(ctx, *ctx.GetSequence().GetTrackBySlot(0), true, false, 0, 0, false,
                                false);
        }
        // No row expects a zero, so a value that GetTimeSigAt failed to write would show up.
        int numerator = 0, power = 0, clocks = 0, thirtySeconds = 0;
        ctx.GetSequence().GetTimeSigAt(ctx, numerator, power, clocks, thirtySeconds, 100);
        EXPECT_EQ(numerator, row.nNumerator);
        EXPECT_EQ(power, row.nPower);
        EXPECT_EQ(clocks, row.nClocks);
        EXPECT_EQ(thirtySeconds, row.nThirtySeconds);
    }
}

TEST_F(SequenceTest, TimeTexts)
{
    MakeSong(384, 3000);
    ASSERT_TRUE(m_ctx.FitMeasuresToSongLength());
    struct Row {
        const char* szName;
        std::int32_t nTime;
        int nMode;
        bool bZeroBased;
        const char* szText;
    };
    // Tick 500 lies 116 ticks into the second measure, which starts at 384. Those 116 ticks are
    // one beat of 96 and 20 more, hence 2:2:020. Counting from zero lowers the measure and the
    // beat but not the tick.
    const Row rows[] = {
        {"measure, beat and tick", 500, kTimeModeMeasureBeatTick, false, "2:2:020"},
        {"the program's mode is measure, beat and tick", 500, kTimeModeDefault, false, "2:2:020"},
        {"measure and beat", 500, kTimeModeMeasureBeat, false, "2 : 2"},
        {"from zero", 500, kTimeModeMeasureBeatTick, true, "1:1:020"},
        {"ticks", 500, kTimeModeTicks, false, "500"},
        {"the start", 0, kTimeModeMeasureBeatTick, false, "1:1:000"},
        {"a time in no measure", 1000000, kTimeModeMeasureBeatTick, false, ""},
        {"an unknown mode", 500, 7, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(FormatMidiTime(m_ctx, row.nTime, 32, row.nMode, row.bZeroBased), row.szText);
    }
    // The text is cut to the room given.
    EXPECT_EQ(FormatMidiTime(m_ctx, 500, 4, kTimeModeMeasureBeatTick, false), "2:2");
}

TEST_F(SequenceTest, MeasureRowsFollowTheTimeSignatures)
{
    struct Meter {
        std::int32_t nTick;
        int nNumerator, nPower;
    };
    struct Row {
        const char* szName;
        std::uint16_t wWholeNoteTicks;
        std::int32_t nSongLength;
        std::vector<Meter> aMeters;
        std::vector<std::pair<std::int32_t, std::int32_t>> aRows; // start, length
    };
    // The last row is the first one that starts at or after the song's end: at length 1152 it
    // starts at 1152, at length 2000 it starts at 2112. A 3/4 measure is 3 * 96 = 288 ticks. The
    // meter at 500 falls inside the row 384 to 768, so 288 applies from 768. For power 7 a beat is
    // 384 / 128 = 3 ticks.
    const Row rows[] = {
        {"4/4 at 96 a quarter, one row beyond the song's end",
         384,
         1152,
         {},
         {{0, 384}, {384, 384}, {768, 384}, {1152, 384}}},
        {"3/4 from tick 1536",
         384,
         2000,
         {{1536, 3, 2}},
         {{0, 384}, {384, 384}, {768, 384}, {1152, 384}, {1536, 288}, {1824, 288}, {2112, 288}}},
        {"a meter in mid-measure takes effect at the next measure",
         384,
         1000,
         {{500, 3, 2}},
         {{0, 384}, {384, 384}, {768, 288}, {1056, 288}}},
        {"a denominator power of 9 divides as 7",
         384,
         20,
         {{0, 1, 9}},
         {{0, 3}, {3, 3}, {6, 3}, {9, 3}, {12, 3}, {15, 3}, {18, 3}, {21, 3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CMidiContext ctx;
        ctx.SetTimerWholeNoteTicks(row.wWholeNoteTicks);
        ctx.GetSequence().CreateTrack(ctx, true, 0, false, false);
        for (const Meter& meter : row.aMeters) {
            // The casts are needed because braces do not allow an int variable to narrow to a
            // byte.
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(meter.nNumerator),
                                           static_cast<std::uint8_t>(meter.nPower), 24, 8};
            CMetaEvent event(kMetaTimeSignature, 4, bytes);
            event.SetTimeOffset(meter.nTick);
            // The meters have to be in track 0 before the table is fitted, since the rows are
            // computed from them.
            event.InsertInTrack(ctx, *ctx.GetSequence().GetTrackBySlot(0), true, false, 0, 0, false,
                                false);
        }
        ctx.SetSongLength(row.nSongLength, false, false, nullptr);
        ASSERT_TRUE(ctx.FitMeasuresToSongLength());
        std::vector<std::pair<std::int32_t, std::int32_t>> got;
        for (int i = 0; i < ctx.GetMeasureTable().GetCount(); ++i)
            got.emplace_back(ctx.GetMeasureTable().GetMeasureStart(i),
                             ctx.GetMeasureTable().GetMeasureLength(i));
        EXPECT_EQ(got, row.aRows);
        // The song end is the end of the last row, not the length that was set: 1152 + 384 = 1536
        // in the first case.
        EXPECT_EQ(ctx.m_nSongEnd, got.back().first + got.back().second);
    }
}

TEST_F(SequenceTest, FindingMeasures)
{
    // Before any fitting the table has no rows, and -1 means not found.
    EXPECT_EQ(m_ctx.GetMeasureTable().FindMeasure(0, 0), -1);
    MakeSong(384, 1000);
    ASSERT_TRUE(m_ctx.FitMeasuresToSongLength());
    const CMeasureTable& table = m_ctx.GetMeasureTable();
    EXPECT_EQ(table.FindMeasure(383, 0), 0);
    // A tick at a row's end belongs to the next row.
    EXPECT_EQ(table.FindMeasure(384, 0), 1);
    // The second argument is the row where the search starts, and it only goes forward: tick 100
    // lies in row 0, which a search from row 1 never sees. A start beyond the last row also gives
    // -1.
    EXPECT_EQ(table.FindMeasure(100, 1), -1);
    EXPECT_EQ(table.FindMeasure(100000, 0), -1);
    EXPECT_EQ(table.FindMeasure(0, 99), -1);
}

// Ticks times microseconds overflow 32 bits at fine time bases and slow
// tempos; the rows are computed in 64 bits.
TEST_F(SequenceTest, TempoProductsAreComputedWide)
{
    struct Row {
        const char* szName;
        bool bSmpte;
        std::uint16_t wBase; // whole-note ticks, or ticks per second for SMPTE
        std::uint32_t nTempo;
        std::int32_t nLength;
        int nTempoTicks;
    };
    // First row: 3840 ticks times 2000000 microseconds a whole note is 7680000000, beyond 32 bits;
    // two quarters a second make 1920 ticks. Second row: a whole note lasts 67108860 microseconds,
    // which at 1000 ticks a second is 67108 ticks with the fraction dropped.
    const Row rows[] = {
        {"960 a quarter at 120 a minute", false, 3840, 500000, 3840, 1920},
        {"SMPTE 1000 a second at the slowest tempo", true, 1000, 0xFFFFFF, 67108, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        CMidiContext ctx;
        ctx.m_bSmpte = row.bSmpte;
        if (row.bSmpte)
            ctx.SetTimerTimeBase(row.wBase);
        else
            ctx.SetTimerWholeNoteTicks(row.wBase);
        CMeasureRow measure;
        // The tempo is passed for a whole note, so the value for a quarter is multiplied by four.
        CMeasureTable::SetRow(ctx, measure, 0, std::int64_t{row.nTempo} * 4, 4, 2, 0, false);
        EXPECT_EQ(measure.m_nLength, row.nLength);
        EXPECT_EQ(measure.m_wTempo, row.nTempoTicks);
    }
}

TEST_F(SequenceTest, TimingAtATickFollowsTheTempo)
{
    MakeSong(384, 1000);
    // 250000 microseconds a quarter is four quarters a second, and 4 * 96 ticks gives the time
    // base of 384 expected below. The default of 500000 would give 192.
    Song().InsertMetaAt(m_ctx, 250000, 0, true, true, 0, 0, false);
    Song().UpdateTimingAt(m_ctx, 0, 0, 0, 0);
    // Twice the default tempo: twice the ticks a second.
    EXPECT_EQ(m_ctx.m_wTimeBase, 384);
    EXPECT_EQ(m_ctx.m_wFileTimeBase, 384);
    EXPECT_EQ(m_ctx.m_bNumerator, 4);
    EXPECT_EQ(m_ctx.m_bDenominatorPower, 2);
    // A tempo of 2^24 or more does not fit the event.
    EXPECT_EQ(Song().InsertMetaAt(m_ctx, 0x1000000, 0, true, true, 0, 0, false), 0xFFFF);
}

// Whatever rides on the timer library is told when the time base changes.
TEST_F(SequenceTest, TheTimerLibraryHearsTheTimeBase)
{
    struct Recorder : IMidiTimer {
        void MidiMessage(std::uint32_t word, std::uint32_t) override { aWords.push_back(word); }
        std::vector<std::uint32_t> aWords;
    } timer;
    m_ctx.SetTimer(&timer);
    m_ctx.m_bSmpte = true;
    m_ctx.SetTimerTimeBase(1000);
    m_ctx.SetTimerWholeNoteTicks(384);
    // The recorder is local to this test while the context belongs to the fixture and outlives it,
    // so the pointer must be taken back here.
    m_ctx.SetTimer(nullptr);
    // Each word holds a code in the top byte, the new value shifted up by 8, and 1 in the low
    // byte: 1000 is 0x3E8 and gives 0x8703E801, 384 is 0x180 and gives 0x88018001.
    EXPECT_EQ(timer.aWords, (std::vector<std::uint32_t>{0x87000000u | 1000u << 8 | 1,
                                                        0x88000000u | 384u << 8 | 1}));
}

} // namespace
