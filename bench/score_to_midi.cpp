// The score-to-MIDI conversion of a large bound score, over the score of
// bench/midi_mirror.cpp: 32 pages of 12 systems of 4 staves, 4 measures to
// a staff and 8 eighth notes to a measure (1,536 measures of 4 staves).
//
//   RebuildMidi           the whole score converted (target: at most 75 ms
//                         per 1,000 measures of 4 staves, the counter
//                         "s/1000 measures"; peak resident size noted);
//   RefreshNoteEdit       one measure converted after a note's pitch
//                         changed (target 1 ms);
//   RefreshLengthEdit     the first measure converted after its last note
//                         became a quarter, so that its length and every
//                         later measure's start change, with Lock to Time
//                         Signature off (target 3 ms);
//   RefreshStaff          one staff of one system converted (target 2 ms).
//
// The score is made in the store, headless, as the tests make scores, and
// bound to its hidden MIDI document.

#include "bench_target.h"
#include "bound_score.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/measure_conversion.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/staff_conversion.h"
#include "peak_memory.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using mirror_score::kMeasuresPerStaff;
using mirror_score::kNotesPerMeasure;
using mirror_score::kPages;
using mirror_score::kStaves;
using mirror_score::kSystemsPerPage;
constexpr double kMeasures = double{kPages} * kSystemsPerPage * kMeasuresPerStaff;
constexpr std::uint8_t kEighth = 5;
constexpr std::uint8_t kQuarter = 4;
constexpr int kChordRoom = 60; // x from chord to chord

// The measures of one stave: eighths up and down the staff, a barline after
// each measure.
void fillStave(ScoreContext* context)
{
    int x = 200;
    for (int m = 0; m < kMeasuresPerStaff; ++m) {
        for (int n = 0; n < kNotesPerMeasure; ++n, x += kChordRoom) {
            const std::int32_t chord = AppendToStave(context, OT_VRTE, x);
            const std::int32_t stem = AppendToStave(context, OT_STEM, x);
            const std::int32_t note = AppendToStave(context, OT_NOTE, x);
            std::uint8_t* stream = GetObjectStream(context, 0);
            ChordView(stream + chord).m_bStems = 1;
            StemRecord& s = StemView(stream + stem);
            s.m_bValue = kEighth;
            s.m_bShape = static_cast<std::uint8_t>(kStemUp | 1 << 4);
            NoteRecord& head = RecordView<NoteRecord>(stream + note);
            head.m_bPosition = static_cast<std::uint8_t>(126 + (m + n) % 12);
            head.m_bVelocity = 85;
        }
        AppendToStave(context, OT_BARL, x);
        x += kChordRoom;
    }
}

// The score, bound before it is written (its MIDI image is made by the
// first conversion).
class CBoundBenchScore : public CBoundScore
{
public:
    CBoundBenchScore()
    {
        ScoreHeader* header = Header();
        ScoreContext* context = Context();
        AddConvertedScorePart(header, context, kStaves);
        for (int g = 0; g < kPages; ++g) {
            InsertPage(header, context, kSelectNext);
            for (int s = 0; s < kSystemsPerPage; ++s) {
                InsertSystem(header, context, kSelectNext, {100, 100, 2380, 800});
                for (int t = 0; t < kStaves; ++t)
                    InsertStave(context, kSelectNext, {100, 100, 2380, 140});
                for (int t = 0; t < kStaves; ++t) {
                    UnselectStave(context, 0);
                    SelectStave(context, 0, t);
                    fillStave(context);
                }
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        ResetCursor(context, 0);
    }

    // Cursor 0 on the first stave of the first system; its note `index`, in
    // stream order.
    NoteRecord& FirstNote(int index)
    {
        ResetCursor(Context(), 0);
        SelectScorePart(Context(), 0, 0);
        SelectPage(Context(), 0, 0);
        SelectSystem(Context(), 0, 0);
        SelectStave(Context(), 0, 0);
        std::uint8_t* stream = GetObjectStream(Context(), 0);
        int seen = 0;
        std::int32_t at = 0;
        for (; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at))
            if (HasTag(stream + at, "not~") && seen++ == index)
                break;
        return RecordView<NoteRecord>(stream + at);
    }
    // The stem before the note.
    StemRecord& StemOf(int index)
    {
        std::uint8_t* note = reinterpret_cast<std::uint8_t*>(&FirstNote(index));
        return StemView(note - g_VovObjTypes[OT_STEM].m_bSize);
    }
};

void RebuildMidiWhole(benchmark::State& state)
{
    bench::DescribeRun(state, "a 32-page score converted to MIDI",
                       {bench::AtMost("s/1000 measures", 0.075, "s")});
    CBoundBenchScore score;
    for (auto _ : state)
        benchmark::DoNotOptimize(RebuildMidi(score.Context(), 0, 0));
    // Seconds per iteration and per 1,000 measures of 4 staves.
    state.counters["s/1000 measures"] = benchmark::Counter(
        kMeasures / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak kB"] = static_cast<double>(PeakKilobytes());
}
BENCHMARK(RebuildMidiWhole)->Unit(benchmark::kMillisecond);

void RefreshNoteEdit(benchmark::State& state)
{
    bench::DescribeRun(state, "a measure converted after a note edit",
                       {bench::TimeAtMost(1, "ms")});
    CBoundBenchScore score;
    RebuildMidi(score.Context(), 0, 0);
    CConversionStateOf conversion(score.Context());
    bool up = false;
    for (auto _ : state) {
        up = !up;
        NoteRecord& note = score.FirstNote(2);
        note.m_bPosition = static_cast<std::uint8_t>(note.m_bPosition + (up ? 1 : -1));
        benchmark::DoNotOptimize(
            RefreshMidiMeasure(conversion.Get(), score.Context(), 0, 0, nullptr, nullptr));
    }
}
BENCHMARK(RefreshNoteEdit)->Unit(benchmark::kMicrosecond);

void RefreshLengthEdit(benchmark::State& state)
{
    bench::DescribeRun(state, "a measure converted after a length change",
                       {bench::TimeAtMost(3, "ms")});
    const int kept = GetLockToTimeSigOption();
    SetLockToTimeSigOption(0, nullptr, 0, 0);
    CBoundBenchScore score;
    RebuildMidi(score.Context(), 0, 0);
    CConversionStateOf conversion(score.Context());
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        score.StemOf(kNotesPerMeasure - 1).m_bValue = longer ? kQuarter : kEighth;
        benchmark::DoNotOptimize(
            RefreshMidiMeasure(conversion.Get(), score.Context(), 0, 0, nullptr, nullptr));
    }
    SetLockToTimeSigOption(kept, nullptr, 0, 0);
}
BENCHMARK(RefreshLengthEdit)->Unit(benchmark::kMicrosecond);

void RefreshStaff(benchmark::State& state)
{
    bench::DescribeRun(state, "one staff of one system converted", {bench::TimeAtMost(2, "ms")});
    CBoundBenchScore score;
    RebuildMidi(score.Context(), 0, 0);
    CConversionStateOf conversion(score.Context());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RefreshMidiFrom(conversion.Get(), score.Context(), 0, 1, 5, 3, 0, false));
}
BENCHMARK(RefreshStaff)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
