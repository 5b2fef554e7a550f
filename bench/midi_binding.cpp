// The binding table and the bridge on the mirror of a large score:
//
//   Find           a lookup among 20 bindings, the last one asked (target:
//                  50 million lookups a second);
//   RebuildBarMap  the measure table's rows taken again from the measure
//                  events of a 100-page score: two score parts of 50 pages,
//                  12 systems of 4 staves, 4 measures to a system, 4800
//                  measures (target 1 ms);
//   SetPlayRange   a play range moved within that table (target 10 us).
//
// The documents are made headless, as tests make them.

#include "bench_target.h"
#include "bound_score.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/midi_track.h"
#include "store/score_header.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace
{

constexpr int kScoreParts = 2;
constexpr int kPagesPerPart = 50;
constexpr int kSystemsPerPage = 12;
constexpr int kMeasuresPerSystem = 4;
constexpr int kMeasures = kScoreParts * kPagesPerPart * kSystemsPerPage * kMeasuresPerSystem;
constexpr std::int32_t kMeasureTicks = 384;

// The mirror's song: a measure event at the start of every measure of the
// score in track 0, the measure table fitted to the song's length.
void fillMirror(CMidDoc& doc)
{
    doc.SetSongLength(kMeasures * kMeasureTicks, false, false, nullptr);
    doc.FitMeasuresToSongLength();
    CMidiTrack& track = *doc.GetSequence().GetTrackByNumber(0);
    std::int32_t tick = 0;
    for (int part = 0; part < kScoreParts; ++part) {
        for (int page = 0; page < kPagesPerPart; ++page) {
            for (int system = 0; system < kSystemsPerPage; ++system) {
                for (int measure = 0; measure < kMeasuresPerSystem; ++measure) {
                    CMeasureVoiceEvent event;
                    const std::array<std::uint8_t, 4> key = {
                        static_cast<std::uint8_t>(part), static_cast<std::uint8_t>(page),
                        static_cast<std::uint8_t>(system), 0};
                    event.SetPositionKey(key.data());
                    event.SetTimeOffset(tick);
                    event.InsertVoiceOrdered(doc, track);
                    tick += kMeasureTicks;
                }
            }
        }
    }
}

void Find(benchmark::State& state)
{
    bench::DescribeRun(state, "a lookup among 20 bindings",
                       {bench::AtLeast("items_per_second", 5e7, "lookups/s")});
    std::array<CBoundScore, kMaxMidiLinks> scores;
    ScoreHeader* last = scores.back().Header();
    for (auto _ : state)
        benchmark::DoNotOptimize(MidiLinkFind(last, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Find);

void RebuildBarMap(benchmark::State& state)
{
    bench::DescribeRun(state, "the measure table of a 100-page score rebuilt",
                       {bench::TimeAtMost(1, "ms")});
    const CBoundScore score;
    fillMirror(score.Doc());
    state.counters["measures"] = score.Doc().GetMeasureTable().GetCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(MidiLinkRebuildBarMap(score.Header(), score.Context()));
}
BENCHMARK(RebuildBarMap)->Unit(benchmark::kMicrosecond);

void SetPlayRange(benchmark::State& state)
{
    bench::DescribeRun(state, "a play range moved", {bench::TimeAtMost(10, "us")});
    const CBoundScore score;
    fillMirror(score.Doc());
    int first = 2;
    for (auto _ : state) {
        MidiLinkSetPlayRange(score.Header(), score.Context(), first, first + 40);
        first = first % (kMeasures - 100) + 17;
    }
}
BENCHMARK(SetPlayRange)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
