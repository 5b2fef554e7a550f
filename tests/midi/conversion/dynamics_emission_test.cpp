// Hairpins and "cresc."/"dim." words emitted measure by measure through the
// real mirror: the notes of the voice they cover take the ramp's velocities,
// a hairpin across a barline ramps over both measures however often either
// measure is converted again, and another voice's hairpin leaves a voice
// alone.

#include "midi/conversion/beam_records.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_emission.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/playback_options.h"
#include "midi/sequence/midi_event.h"
#include "mirror_fixture.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "support/stave_stream_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace dynamics_emission
{
namespace
{

constexpr std::uint8_t kVelocity = 80;
constexpr int kExplicitVoice = 0x40; // stem byte 19: the stem plays in the lane it names

// A mark before a chord: the record type with its fields.
struct Mark {
    int type = 0;
    std::uint8_t value = 0;   // "dyna" byte 18: 1 crescendo, 2 diminuendo; "dyns" kind
    std::uint8_t percent = 0; // "dyna"/"dyn-" byte 19
    std::int16_t voice = 0;
};

class DynamicsEmission : public MirrorFixture
{
protected:
    DynamicsEmission() : m_nLock(GetLockToTimeSigOption())
    {
        SetLockToTimeSigOption(1, nullptr, 0, 0);
    }
    ~DynamicsEmission() override { SetLockToTimeSigOption(m_nLock, nullptr, 0, 0); }

    void SetUp() override { Fresh(); }

    // A new bound score, its stave selected and its mirror empty.
    void Fresh()
    {
        m_aScores.push_back(std::make_unique<TestScore>());
        m_pScore = m_aScores.back().get();
        m_pDoc = Bind(*m_pScore);
        m_aBarlines.clear();
        m_aChords.clear();
        Empty();
        ASSERT_TRUE(m_pScore->SelectStave(0, 0, 0, 0, 0));
    }

    // Writes `measures` 4/4 measures of four quarters (voice 0 notes unless
    // `voice` says), with the marks before the chord they are keyed by
    // (index over all chords; index 4 x measures: after the last chord).
    void Write(int measures, const std::vector<std::pair<int, Mark>>& marks, int voice = 0)
    {
        StaveWriter writer(C(), 0);
        for (int m = 0; m < measures; ++m) {
            if (m > 0)
                m_aBarlines.push_back(writer.Barline(50 + 500 * m));
            for (int c = 0; c < 4; ++c) {
                writeMarks(writer, marks, 4 * m + c);
                StemPlan plan;
                plan.voice = voice;
                m_aChords.push_back(writer.Chord(100 + 500 * m + 100 * c, {plan}));
            }
        }
        writeMarks(writer, marks, 4 * measures);
        std::uint8_t* stream = GetObjectStream(C(), 0);
        for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at))
            if (HasTag(stream + at, "not~"))
                NoteView(stream + at).m_bVelocity = kVelocity;
        // The measure events: the stave's start, each barline, its end.
        RecordView<StaveEdgeRecord>(stream).m_wMidiHandle = Insert(0, 0, 0, 0, 0, 0);
        for (std::size_t b = 0; b < m_aBarlines.size(); ++b)
            BarlineView(stream + m_aBarlines[b]).m_wMidiHandle =
                Insert(0, 0, 0, 0, 0, 384 * static_cast<std::int32_t>(b + 1));
        RecordView<StaveEdgeRecord>(stream + GetStaveHeader(C(), 0)->m_nLastObject).m_wMidiHandle =
            Insert(0, 0, 0, 0, 0, 384 * measures);
    }

    // Collects, times and emits measure `m` (0 the first).
    void Emit(int m)
    {
        std::uint8_t* stream = GetObjectStream(C(), 0);
        auto buffer = std::make_unique<MeasureBuffer>();
        std::int32_t offset = m == 0 ? 0 : m_aBarlines[static_cast<std::size_t>(m - 1)];
        ASSERT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1) << m;
        TimeMeasure(*buffer, stream);
        ASSERT_EQ(EmitMeasure(State(), C(), 0, stream, *buffer, nullptr), 1) << m;
    }

    // The velocities of the notes in time order.
    std::vector<int> Velocities()
    {
        std::vector<int> velocities;
        const CEventList& list = Track(1)->GetEvents();
        std::uint16_t h = list.GetHead();
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
            if (event->IsNote() && event->IsNoteOn() && event->GetVelocity() != 0)
                velocities.push_back(event->GetVelocity());
        return velocities;
    }

    std::vector<int> m_aBarlines;
    std::vector<int> m_aChords;

private:
    static void writeMarks(StaveWriter& writer, const std::vector<std::pair<int, Mark>>& marks,
                           int index)
    {
        for (const auto& [at, mark] : marks) {
            if (at != index)
                continue;
            const int record = writer.Record(mark.type);
            if (mark.type == OT_DYNS) {
                DynamicView(writer.At(record)).m_bMark = mark.value;
                continue;
            }
            LineRecord& line = LineView(writer.At(record));
            line.m_wId = 9;
            line.m_bValue = mark.value;
            line.m_bPlayback = mark.percent;
            line.m_nVoice = mark.voice;
        }
    }

    int m_nLock;
};

// Velocity 80 at a level: 80 + level - 85.
constexpr int Leveled(int level)
{
    return kVelocity + level - 85;
}

} // namespace

TEST_F(DynamicsEmission, HairpinsAndWordsRampTheNotesOfTheirMeasure)
{
    struct Case {
        std::string name;
        std::vector<std::pair<int, Mark>> marks;
        int noteVoice;
        std::vector<int> velocities;
    };
    const std::vector<Case> cases = {
        {"crescendo without percentages runs 50 to 105 up to the note before its end",
         {{0, {OT_DYNA, 1, 0, 0}}, {3, {OT_DYNA_END, 0, 0, 0}}},
         0,
         {Leveled(50), Leveled(77), Leveled(105), kVelocity}},
        {"diminuendo without percentages runs 105 to 50",
         {{0, {OT_DYNA, 2, 0, 0}}, {3, {OT_DYNA_END, 0, 0, 0}}},
         0,
         {Leveled(105), Leveled(78), Leveled(50), kVelocity}},
        {"the records' own percentages",
         {{1, {OT_DYNA, 2, 100, 0}}, {4, {OT_DYNA_END, 2, 60, 0}}},
         0,
         {kVelocity, Leveled(100), Leveled(80), Leveled(60)}},
        {"a hairpin of every voice (-1) covers voice 0",
         {{0, {OT_DYNA, 1, 0, -1}}, {4, {OT_DYNA_END, 0, 0, -1}}},
         0,
         {Leveled(50), Leveled(68), Leveled(86), Leveled(105)}},
        {"voice 1's hairpin leaves voice 0's notes alone",
         {{0, {OT_DYNA, 1, 0, 1}}, {4, {OT_DYNA_END, 0, 0, 1}}},
         0,
         {kVelocity, kVelocity, kVelocity, kVelocity}},
        {"voice 1's hairpin over voice 1's notes",
         {{0, {OT_DYNA, 1, 0, 1}}, {4, {OT_DYNA_END, 0, 0, 1}}},
         kExplicitVoice | 1,
         {Leveled(50), Leveled(68), Leveled(86), Leveled(105)}},
        {"cresc. ramps 50 to 105 to the measure end",
         {{0, {OT_DYNS, 1, 0, 0}}},
         0,
         {Leveled(50), Leveled(68), Leveled(86), Leveled(105)}},
        {"dim. from the second note",
         {{1, {OT_DYNS, 2, 0, 0}}},
         0,
         {kVelocity, Leveled(105), Leveled(78), Leveled(50)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Write(1, c.marks, c.noteVoice);
        Emit(0);
        EXPECT_EQ(Velocities(), c.velocities);
        Emit(0);
        EXPECT_EQ(Velocities(), c.velocities) << "converted again: the same, nothing stacked";
    }
}

TEST_F(DynamicsEmission, AHairpinOverABarlineRampsBothMeasuresWhicheverIsConvertedAgain)
{
    // From the first measure's second note to the end of the second measure
    // (its end after the last chord): seven notes from 50 to 105 percent.
    Write(2, {{1, {OT_DYNA, 1, 0, 0}}, {8, {OT_DYNA_END, 0, 0, 0}}});
    Emit(0);
    Emit(1);
    const std::vector<int> ramp = Velocities();
    ASSERT_EQ(ramp.size(), 8u);
    EXPECT_EQ(ramp.front(), kVelocity) << "before the hairpin";
    EXPECT_EQ(ramp[1], Leveled(50));
    EXPECT_EQ(ramp.back(), Leveled(105));
    EXPECT_TRUE(std::is_sorted(ramp.begin() + 1, ramp.end())) << ::testing::PrintToString(ramp);
    EXPECT_LT(ramp[4], Leveled(105)) << "the first measure's end is not the hairpin's";

    for (const int m : {1, 0, 1, 0}) {
        Emit(m);
        EXPECT_EQ(Velocities(), ramp) << "measure " << m << " converted again";
    }
}

TEST_F(DynamicsEmission, ChangedBeamRecordsMarkTheirStemsInVoiceRepairMode)
{
    // Two beamed eighths without beam records: their records are inserted
    // (a "beam" and a "bea~"); in voice-repair mode both stems are marked
    // and counted once.
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "voice-repair mode" : "normal mode");
        Fresh();
        StaveWriter writer(C(), 0);
        std::vector<int> chords;
        for (int c = 0; c < 2; ++c) {
            StemPlan plan;
            plan.value = 5;
            chords.push_back(writer.Chord(100 + 100 * c, {plan}));
            StemRecord& stem = StemView(writer.At(chords.back() + 24));
            stem.m_bBeams = c == 0 ? 0x01 : 0x10;
            stem.m_bShape |= kStemBeamed;
        }
        std::uint8_t* stream = GetObjectStream(C(), 0);
        RecordView<StaveEdgeRecord>(stream).m_wMidiHandle = Insert(0, 0, 0, 0, 0, 0);
        RecordView<StaveEdgeRecord>(stream + GetStaveHeader(C(), 0)->m_nLastObject).m_wMidiHandle =
            Insert(0, 0, 0, 0, 0, 384);
        if (repair)
            SetVoiceRepairMode();
        State().repairCount = 0;
        auto buffer = std::make_unique<MeasureBuffer>();
        std::int32_t offset = 0;
        ASSERT_EQ(CollectMeasure(C(), 0, stream, *buffer, offset), 1);
        TimeMeasure(*buffer, stream);
        ASSERT_EQ(EmitMeasure(State(), C(), 0, stream, *buffer, nullptr), 1);
        EXPECT_TRUE(ReconcileBeamRecords(C(), 0, *buffer, nullptr, State().repairCount))
            << "records were inserted";
        stream = GetObjectStream(C(), 0);
        int marked = 0;
        int records = 0;
        for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
            records += HasTag(stream + at, "beam") || HasTag(stream + at, "bea~") ? 1 : 0;
            if (HasTag(stream + at, "stem") &&
                (RecordHeaderOf(stream + at).m_bFlags & kStemRepairMark) != 0)
                ++marked;
        }
        EXPECT_EQ(records, 2);
        EXPECT_EQ(marked, repair ? 2 : 0);
        EXPECT_EQ(State().repairCount, repair ? 2 : 0);
        ClearVoiceRepairMode();
        State().repairCount = 0;
    }
}

} // namespace dynamics_emission
