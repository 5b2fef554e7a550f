// The emission of collected and timed measures into a bound score's MIDI
// mirror (EmitMeasure), the last step of every measure conversion.
//
//   TypicalMeasures       a stave of 25 measures of 8 beamed eighths with a
//                         dynamics mark before the first; one iteration
//                         emits all 25 forty times, 1,000 measures (target:
//                         at most 15 ms in release on one core);
//   TrillsAndTurns        the same with a whole note in a second voice under
//                         a trill line and a turn on the fourth eighth of
//                         every measure (target 30 ms).
//
// The score is converted once first (RebuildMidi makes its measure events
// and settles its beam records); the measures are collected and timed once,
// outside the loop: emission clears each measure's events and makes them
// again, so emitting one buffer again and again is the steady state.

#include "bench_target.h"
#include "midi/conversion/measure_emission.h"

#include "bound_score.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "store/records/record_view.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr int kMeasures = 25;
constexpr int kRounds = 40;
constexpr int kEighths = 8;
constexpr int kChordRoom = 60; // x from chord to chord
constexpr std::uint8_t kEighth = 5;
constexpr std::uint8_t kWhole = 2;
constexpr std::uint8_t kForte = 7;       // "dyns" kind
constexpr std::uint8_t kTurnMark = 0xC0; // the turn is there
constexpr int kTurnedEighth = 3;

void addNote(ScoreContext* context, int x, int position)
{
    const std::int32_t note = AppendToStave(context, OT_NOTE, x);
    NoteRecord& head = RecordView<NoteRecord>(GetObjectStream(context, 0) + note);
    head.m_bPosition = static_cast<std::uint8_t>(position);
    head.m_bVelocity = 85;
}

std::int32_t addStem(ScoreContext* context, int x, std::uint8_t value, std::uint8_t direction,
                     int voice)
{
    const std::int32_t at = AppendToStave(context, OT_STEM, x);
    StemRecord& stem = StemView(GetObjectStream(context, 0) + at);
    stem.m_bValue = value;
    stem.m_bShape = static_cast<std::uint8_t>(direction | 1 << 4);
    stem.m_bVoice = static_cast<std::uint8_t>(voice);
    return at;
}

// A measure: the dynamics mark, eight eighths in one beam group, with
// `ornaments` the whole note under its trill line and the turn.
void writeMeasure(ScoreContext* context, int& x, bool ornaments)
{
    const std::int32_t mark = AppendToStave(context, OT_DYNS, x);
    DynamicView(GetObjectStream(context, 0) + mark).m_bMark = kForte;
    DynamicView(GetObjectStream(context, 0) + mark).m_bVelocity = 90;
    if (ornaments) {
        const std::int32_t trill = AppendToStave(context, OT_TRIL, x);
        LineView(GetObjectStream(context, 0) + trill).m_nVoice = 1;
    }
    for (int n = 0; n < kEighths; ++n, x += kChordRoom) {
        const std::int32_t chord = AppendToStave(context, OT_VRTE, x);
        const bool whole = ornaments && n == 0;
        ChordView(GetObjectStream(context, 0) + chord).m_bStems = whole ? 2 : 1;
        const std::int32_t eighth = addStem(context, x, kEighth, kStemUp, 0);
        StemRecord& stem = StemView(GetObjectStream(context, 0) + eighth);
        stem.m_bShape |= kStemBeamed;
        stem.m_bBeams = n == 0 ? 0x01 : n == kEighths - 1 ? 0x10 : 0x11;
        if (ornaments && n == kTurnedEighth)
            stem.m_bTurn = kTurnMark;
        addNote(context, x, 130 + n % 5);
        if (whole) {
            addStem(context, x, kWhole, kStemDown, 1);
            addNote(context, x, 124);
        }
    }
    if (ornaments) {
        const std::int32_t end = AppendToStave(context, OT_TRIL_END, x);
        LineView(GetObjectStream(context, 0) + end).m_nVoice = 1;
    }
    AppendToStave(context, OT_BARL, x);
    x += kChordRoom;
}

// One page, one system, one stave of the measures, converted once; cursor 0
// left on the stave and each measure collected and timed.
class CEmissionScore : public CBoundScore
{
public:
    explicit CEmissionScore(bool ornaments)
    {
        ScoreHeader* header = Header();
        ScoreContext* context = Context();
        AddConvertedScorePart(header, context, 1);
        InsertPage(header, context, kSelectNext);
        InsertSystem(header, context, kSelectNext, {100, 100, 2380, 800});
        InsertStave(context, kSelectNext, {100, 100, 2380, 140});
        UnselectStave(context, 0);
        SelectStave(context, 0, 0);
        int x = 200;
        for (int m = 0; m < kMeasures; ++m)
            writeMeasure(context, x, ornaments);
        ResetCursor(context, 0);
        RebuildMidi(context, 0, 0);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, 0);
        SelectStave(context, 0, 0);
        std::int32_t offset = 0;
        for (int m = 0; m < kMeasures; ++m) {
            m_aBuffers.push_back(std::make_unique<MeasureBuffer>());
            MeasureBuffer& buffer = *m_aBuffers.back();
            if (CollectMeasure(context, 0, Stream(), buffer, offset) != 1)
                break;
            TimeMeasure(buffer, Stream());
            offset = buffer.header.closingOffset;
        }
    }

    std::uint8_t* Stream() const { return GetObjectStream(Context(), 0); }
    std::vector<std::unique_ptr<MeasureBuffer>>& Buffers() { return m_aBuffers; }

private:
    std::vector<std::unique_ptr<MeasureBuffer>> m_aBuffers;
};

void emitRounds(benchmark::State& state, bool ornaments)
{
    CEmissionScore score(ornaments);
    if (score.Buffers().size() != kMeasures) {
        state.SkipWithError("the stave's measures could not be collected");
        return;
    }
    CConversionStateOf conversion(score.Context());
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round)
            for (const auto& buffer : score.Buffers())
                benchmark::DoNotOptimize(EmitMeasure(conversion.Get(), score.Context(), 0,
                                                     score.Stream(), *buffer, nullptr));
    // What the last round left: a note for every head and each of the
    // trill's and turn's notes.
    const CMidiSequence& song = score.Doc().GetSequence();
    int notes = 0;
    for (int slot = 0; slot < song.GetTrackCount(); ++slot) {
        const CMidiTrack* track = song.GetTrackBySlot(slot);
        if (track == nullptr)
            continue;
        const CEventList& list = track->GetEvents();
        for (std::uint16_t h = list.GetHead(); h != 0; h = list.GetNext(h))
            notes += track->EventAt(h)->IsNote() && track->EventAt(h)->IsNoteOn() ? 1 : 0;
    }
    state.counters["notes"] = static_cast<double>(notes);
    if (notes < kMeasures * kEighths)
        state.SkipWithError("the measures emitted too few notes");
}

void TypicalMeasures(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 typical measures emitted", {bench::TimeAtMost(15, "ms")});
    emitRounds(state, false);
}
BENCHMARK(TypicalMeasures)->Unit(benchmark::kMillisecond);

void TrillsAndTurns(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 measures with trills and turns emitted",
                       {bench::TimeAtMost(30, "ms")});
    emitRounds(state, true);
}
BENCHMARK(TrillsAndTurns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
