// The marks of a column that act on every voice, through the real mirror:
// a dynamics mark's volume on each of the four voices, and a pedal line's
// press at its start, release and press again at a middle part, release at
// its last part.

#include "midi/conversion/mark_emission.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_timing.h"
#include "midi/sequence/channel_events.h"
#include "mirror_fixture.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{

using MarkEmission = MirrorFixture;

} // namespace

// Collects and times a stave of three chords, hands the marks of its columns to the emitters by
// hand, then reads the controller events back from the track.
TEST_F(MarkEmission, DynamicsVolumeAndPedalLine)
{
    Empty();
    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
    StaveWriter writer(C(), 0);
    // A mark belongs to the column of the chord written after it, so the dynamics mark and the
    // pedal line's start must both come before the first chord.
    const int dynamics = writer.Record(OT_DYNS);
    DynamicView(writer.At(dynamics)).m_bMark = 7;
    DynamicView(writer.At(dynamics)).m_bVelocity = 85;
    const int line = writer.Record(OT_PEDD);
    PedalLineView(writer.At(line)).m_wId = 5;
    // Three records make up the line: this start and parts 1 and 2 below, tied together by id 5.
    // Part 2 is therefore the last and only releases.
    PedalLineView(writer.At(line)).m_wRecords = 3;
    writer.Chord(100, {StemPlan{}});
    for (int part = 1; part <= 2; ++part) {
        const int at = writer.Record(OT_PEDD_PART);
        PedalPartView(writer.At(at)).m_wId = 5;
        PedalPartView(writer.At(at)).m_wPart = static_cast<std::uint16_t>(part);
        writer.Chord(100 + 100 * part, {StemPlan{}});
    }
    std::uint8_t* stream = GetObjectStream(C(), 0);
    const std::uint16_t first = Insert(0, 0, 0, 0, 0, 0);
    // The measure runs from tick 0 to 384, four quarters of 96. The collection finds these two
    // events through the handles set on the stave's opening and closing records.
    const std::uint16_t last = Insert(0, 0, 0, 0, 0, 384);
    RecordView<StaveEdgeRecord>(stream).m_wMidiHandle = first;
    RecordView<StaveEdgeRecord>(stream + GetStaveHeader(C(), 0)->m_nLastObject).m_wMidiHandle =
        last;
    auto buffer = std::make_unique<MeasureBuffer>();
    std::int32_t offset = 0;
    ASSERT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1);
    TimeMeasure(*buffer, stream);
    AccidentalMemory memory{};
    StemEmission emission;
    emission.header = H();
    emission.context = C();
    emission.stream = stream;
    emission.buffer = buffer.get();
    emission.memory = &memory;
    ASSERT_EQ(buffer->columns[0].dynamicsMark, dynamics);
    EXPECT_EQ(EmitDynamicsMark(emission, buffer->columns[0].dynamicsMark, 0), 4);
    for (int c = 0; c < 3; ++c) {
        ASSERT_NE(buffer->columns[c].pedalMark, 0) << c;
        // Column starts are kept in units of 210 to the tick: the second chord starts at 20160,
        // which is tick 96.
        EmitPedalMark(emission, buffer->columns[c].pedalMark, buffer->columns[c].start / 210);
    }

    std::vector<int> volumes;
    std::map<int, std::vector<std::pair<std::int32_t, int>>> pedal; // by channel
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        const auto* control = dynamic_cast<const CControlEvent*>(event);
        // Controller 7 is channel volume and 64 the sustain pedal in the MIDI standard.
        if (control != nullptr && control->IsController(7))
            volumes.push_back(control->GetData2());
        if (control != nullptr && control->IsController(64))
            pedal[control->GetChannel()].emplace_back(event->GetAbsoluteTime(),
                                                      control->GetData2());
    }
    EXPECT_EQ(volumes, std::vector<int>(4, 85)) << "one volume event per voice";
    ASSERT_EQ(pedal.size(), 4u) << "every voice";
    // Order within a tick counts: a release goes out before each press, even at tick 0 where
    // nothing was held.
    const std::vector<std::pair<std::int32_t, int>> expected = {
        {0, 0}, {0, 127}, {96, 0}, {96, 127}, {192, 0}};
    for (const auto& [channel, events] : pedal)
        EXPECT_EQ(events, expected)
            << "channel " << channel << ": press at the start, release and press again, release";
}
