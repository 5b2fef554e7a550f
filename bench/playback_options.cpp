// The score-to-MIDI conversion asks for its playback options, mode flags,
// dynamics volumes, tempo-word tempos and the defaults of new marks for
// every note it writes, so each answer must be a plain read: no lock and no
// settings lookup.
//
// The workload: 100 million getter calls, the kinds of the two tables
// walked in turn, with the MIDI link of the program installed. Target in
// release on one core: at most 2 ns a call on average ("ns_per_call"). The
// test build makes one million calls only.

#include "bench_target.h"
#include "midi/conversion/playback_options.h"

#include "midi/conversion/score_midi_link.h"
#include "platform/vov_document_tables.h"
#include "store/midi_link.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{

// Getter calls in one round of the loop below.
constexpr std::int64_t kCallsPerRound = 16;

void MixedGetters(benchmark::State& state)
{
    // The target is the 100 million calls'; the test build makes one million.
    if (state.range(0) == 100'000'000)
        bench::DescribeRun(state, "the conversion's option getters",
                           {bench::AtMost("ns_per_call", 2, "ns")});
    else
        bench::DescribeRun(state, "the conversion's option getters, one million calls");
    CScoreMidiLink link;
    IMidiLink* previous = SetMidiLink(&link);
    const std::int64_t rounds = state.range(0) / kCallsPerRound;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int64_t round = 0; round < rounds; ++round) {
            const int kind = static_cast<int>(round & 15);
            sum += GetLockToTimeSigOption() + GetGraceNoteTimingOption() + GetSwingOption() +
                   GetTrillOption();
            sum += static_cast<int>(GetPlainNotesMode()) + static_cast<int>(GetVoiceRepairMode()) +
                   static_cast<int>(GetVoiceOverflow());
            sum += GetDynamicsVelocity(kind) + GetTempoMarkBpm((kind & 7) + 1);
            sum += GetSpanMidiDefault(kind & 1 ? 23 : 25) + GetTenutoDefault() +
                   GetStaccatoDefault() + GetFermataDefault() + GetAccentDefault();
            sum += GetDefaultDynamicsVelocity(kind) + GetTempoMarkDefaultBpm(kind);
            benchmark::DoNotOptimize(sum);
        }
    }
    SetMidiLink(previous);
    const double calls = static_cast<double>(rounds * kCallsPerRound);
    state.counters["ns_per_call"] = benchmark::Counter(
        calls * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(MixedGetters)->Arg(100'000'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
