// Collecting and timing measures of one staff, the first steps of every
// measure conversion.
//
// Typical: a stave of 25 measures of 8 chords, each measure either one
// voice of eighths or two voices (eighths up, quarters down every other
// chord); one iteration collects and times all 25 forty times, 1,000
// measures. Full: a measure of 64 chords, every eighth a grace chord and the
// others four sixteenth stems in four voices, graces timed on the beat; one
// iteration collects and times it 1,000 times. Targets in release on one
// core: at most 2 ms for the 1,000 typical measures and 40 ms for the 1,000
// full ones. No allocation but the buffer: a counting operator new reports
// the allocations of an iteration (0 expected).

#include "bench_target.h"
#include "midi/conversion/measure_timing.h"

#include "counted_heap.h"
#include "measure_stream.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/playback_options.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

constexpr int kTypicalMeasures = 25;
constexpr int kTypicalRounds = 40;
constexpr int kFullRounds = 1000;

StemSpec stem(std::uint8_t value, int position, std::uint8_t direction, std::int16_t top)
{
    StemSpec spec;
    spec.value = value;
    spec.notes = {position};
    spec.direction = direction;
    spec.top = top;
    spec.bottom = static_cast<std::int16_t>(top + 30);
    return spec;
}

// The opening barline of each measure of a typical stave.
std::vector<std::int32_t> writeTypical(MeasureStream& s)
{
    std::vector<std::int32_t> openings;
    for (int m = 0; m < kTypicalMeasures; ++m) {
        openings.push_back(m == 0 ? 0 : s.Barline());
        const bool twoVoices = m % 2 == 1;
        for (int c = 0; c < 8; ++c) {
            std::vector<StemSpec> chord{stem(5, 132 + c % 4, kStemUp, 0)};
            if (twoVoices && c % 2 == 0)
                chord.push_back(stem(4, 122, kStemDown, 40));
            s.Chord(chord);
        }
    }
    s.Close();
    return openings;
}

void writeFull(MeasureStream& s)
{
    for (int c = 0; c < 64; ++c) {
        if (c % 8 == 7) {
            s.Chord({stem(6, 134, kStemUp, 0)}, true);
            continue;
        }
        std::vector<StemSpec> chord;
        for (int v = 0; v < 4; ++v)
            chord.push_back(stem(6, 140 - 6 * v, v % 2 == 0 ? kStemUp : kStemDown,
                                 static_cast<std::int16_t>(40 * v)));
        s.Chord(chord);
    }
    s.Close();
}

void reportAllocations(benchmark::State& state, long allocations)
{
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("the collection or timing allocated");
}

void BM_TypicalMeasures(benchmark::State& state)
{
    bench::DescribeRun(
        state, "1,000 typical measures collected and timed",
        {bench::TimeAtMost(2, "ms"), bench::AtMost("allocations", 0, "allocations")});
    MeasureStream stream;
    const std::vector<std::int32_t> openings = writeTypical(stream);
    auto buffer = std::make_unique<MeasureBuffer>();
    counted_heap::ResetAllocations();
    for (auto _ : state) {
        counted_heap::SetCounting(true);
        for (int round = 0; round < kTypicalRounds; ++round)
            for (std::int32_t opening : openings) {
                std::int32_t offset = opening;
                CollectMeasure(nullptr, 0, stream.Data(), *buffer, offset);
                TimeMeasure(*buffer, stream.Data());
            }
        counted_heap::SetCounting(false);
        benchmark::DoNotOptimize(buffer->header.measureWord);
    }
    reportAllocations(state, counted_heap::Allocations());
}
BENCHMARK(BM_TypicalMeasures)->Unit(benchmark::kMillisecond);

void BM_FullMeasures(benchmark::State& state)
{
    bench::DescribeRun(
        state, "1,000 full measures collected and timed",
        {bench::TimeAtMost(40, "ms"), bench::AtMost("allocations", 0, "allocations")});
    const int graceTiming = GetGraceNoteTimingOption();
    SetGraceNoteTimingOption(0, nullptr, 0, 0);
    MeasureStream stream;
    writeFull(stream);
    auto buffer = std::make_unique<MeasureBuffer>();
    counted_heap::ResetAllocations();
    for (auto _ : state) {
        counted_heap::SetCounting(true);
        for (int round = 0; round < kFullRounds; ++round) {
            std::int32_t offset = 0;
            CollectMeasure(nullptr, 0, stream.Data(), *buffer, offset);
            TimeMeasure(*buffer, stream.Data());
        }
        counted_heap::SetCounting(false);
        benchmark::DoNotOptimize(buffer->header.measureWord);
    }
    reportAllocations(state, counted_heap::Allocations());
    SetGraceNoteTimingOption(graceTiming, nullptr, 0, 0);
}
BENCHMARK(BM_FullMeasures)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
