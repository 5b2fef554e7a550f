// A measure emitted through the real mirror: with swing, beamed eighths
// play 72 and 24 ticks; the chords get their start ticks, the opening
// barline the fitted length and signature, the stems their beam counts and
// lanes.

#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_emission.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/playback_options.h"
#include "midi/sequence/midi_event.h"
#include "mirror_fixture.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Builds one measure in the fixture's score, takes it through collection, timing and emission, and
// checks both results: the events on the track and the records in the stave stream. The three
// steps share one buffer and run in that order, after the edge and barline records have been given
// the handles of inserted events. Swing and the time signature lock outlive a single test, so the
// fixture saves them when built and puts them back when destroyed.
class MeasureEmission : public MirrorFixture
{
protected:
    MeasureEmission() : m_nSwing(GetSwingOption()), m_nLock(GetLockToTimeSigOption()) {}
    ~MeasureEmission() override
    {
        SetSwingOption(m_nSwing, nullptr, 0, 0);
        SetLockToTimeSigOption(m_nLock, nullptr, 0, 0);
    }
    int m_nSwing;
    int m_nLock;
};

} // namespace

TEST_F(MeasureEmission, SwungEighthsChordTicksBarlineAndBeamCounts)
{
    SetSwingOption(1, nullptr, 0, 0);
    SetLockToTimeSigOption(1, nullptr, 0, 0);
    Empty();
    ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
    StaveWriter writer(C(), 0);
    const int barline = writer.Barline(50);
    std::vector<int> chords;
    const std::uint8_t values[] = {5, 5, 4, 3};
    const std::uint8_t beams[] = {0x01, 0x10, 0, 0};
    // Written lengths are 1536 >> value ticks: 48, 48, 96 and 192, together the 384 of a 4/4
    // measure. Swing shifts time only within the eighth pair, 48 + 48 to 72 + 24, so the quarter
    // still starts at 96.
    for (int c = 0; c < 4; ++c) {
        StemPlan plan;
        plan.value = values[c];
        chords.push_back(writer.Chord(100 + 100 * c, {plan}));
        // The first stem record lies 24 bytes after the start of its chord; the checks at the end
        // use the same step.
        StemRecord& stem = StemView(writer.At(chords.back() + 24));
        stem.m_bBeams = beams[c];
        if (beams[c] != 0)
            stem.m_bShape |= kStemBeamed;
    }
    std::uint8_t* stream = GetObjectStream(C(), 0);
    const std::uint16_t begin = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t opening = Insert(0, 0, 0, 0, 0, 0);
    const std::uint16_t end = Insert(0, 0, 0, 0, 0, 384);
    RecordView<StaveEdgeRecord>(stream).m_wMidiHandle = begin;
    BarlineView(stream + barline).m_wMidiHandle = opening;
    RecordView<StaveEdgeRecord>(stream + GetStaveHeader(C(), 0)->m_nLastObject).m_wMidiHandle = end;

    auto buffer = std::make_unique<MeasureBuffer>();
    std::int32_t offset = barline;
    ASSERT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1);
    TimeMeasure(*buffer, stream);
    EXPECT_EQ(EmitMeasure(State(), C(), 0, stream, *buffer, nullptr), 1);
    // Fetched again so that the checks do not rest on a pointer taken before emission; the offsets
    // still apply.
    stream = GetObjectStream(C(), 0);

    // Start and length of each note-on that has a note-off, the length being off time less on
    // time: 96 - 72 = 24 for the second eighth.
    std::vector<std::pair<std::int32_t, std::int32_t>> notes;
    const CEventList& list = Track(1)->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
        if (event->IsNoteOn() && event->GetOffEvent(*m_pDoc) != nullptr)
            notes.emplace_back(event->GetAbsoluteTime(),
                               event->GetOffEvent(*m_pDoc)->GetAbsoluteTime() -
                                   event->GetAbsoluteTime());
    EXPECT_EQ(notes, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                         {0, 72}, {72, 24}, {96, 96}, {192, 192}}));
    const std::int32_t ticks[] = {0, 72, 96, 192};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(ChordView(stream + chords[c]).m_nTime, ticks[c]) << c;
    EXPECT_EQ(BarlineView(stream + barline).m_nMeasureTicks, 384);
    EXPECT_EQ(BarlineView(stream + barline).m_bMeasureNumerator, 4);
    EXPECT_EQ(BarlineView(stream + barline).m_bMeasureDenominator, 4);
    EXPECT_EQ(StemView(stream + chords[0] + 24).m_bBeams, 0x01);
    EXPECT_EQ(StemView(stream + chords[1] + 24).m_bBeams, 0x10);
    EXPECT_EQ(StemView(stream + chords[2] + 24).m_bBeams, 0x00);
    EXPECT_EQ(StemView(stream + chords[0] + 24).m_bVoice, 0) << "lane 0";
}
