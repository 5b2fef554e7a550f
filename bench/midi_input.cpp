// MIDI input: messages from an input device's callback through MIDI thru to
// an output of the timer library; the names of the name sets; a full custom
// names file loaded.
//
// Workload: 1,000,000 note-ons and note-offs delivered by a fake input
// device's callback (as RtMidi's thread would call it), each timed alone on
// the steady clock, through the published thru snapshot (thru channel 3)
// and the timer library's MidiMessage into an output that only counts; the
// heap is counted while they run. LoadInstrumentName over every program of
// the General Midi, MT32 and custom sets. A ".CIF" file with all 256 names
// (written by SaveCustomNames) loaded by LoadCustomNames.
//
// Targets, release build on one core: p99 at most 5 us a message with no
// allocation; LoadInstrumentName at most 50 ns; a full file loaded in 1 ms.
//
// Measured in a release build pinned to one core of a virtual machine that
// other builds kept busy (load 19 to 25 on 8 cores): thru p50 0.07 us, p99
// 0.08 to 0.09 us, no allocation, every message sent (the clock floor of
// the measure: p99 0.04 to 0.07 us); LoadInstrumentName 33 ns; the full
// file 82 us. Before the timer library stopped waking its clock thread for
// thru, p99 was 13 to 16 us: one message in a hundred waited for the woken
// clock thread's lock.

#include "app/app_flags.h"
#include "bench_target.h"
#include "counted_heap.h"
#include "midi/playback/custom_instrument_names.h"
#include "midi/playback/instrument_names.h"
#include "midi/playback/midi_input.h"
#include "midi/playback/midi_thru.h"
#include "midi/playback/timer_link.h"
#include "platform/midi_output.h"
#include "platform/timer_library.h"
#include "support/fake_midi_inputs.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace
{

constexpr int kMessages = 1'000'000;

class CountingOutput : public platform::IMidiOutput
{
public:
    explicit CountingOutput(std::atomic<long>& count) : m_Count(count) {}
    bool Open() override { return true; }
    void Close() override {}
    void Send(std::uint32_t /*message*/) override { m_Count.fetch_add(1, std::memory_order_relaxed); }
    std::string Name() const override { return "Counter"; }

private:
    std::atomic<long>& m_Count;
};

void BM_InputThruToOutput(benchmark::State& state)
{
    bench::DescribeRun(
        state, "MIDI thru of one message to an output",
        {bench::AtMost("p99_us", 5, "us"), bench::AtMost("allocations", 0, "allocations")});
    std::atomic<long> sent{0};
    platform::TimerLibrarySetup setup;
    setup.aPorts[0] = std::make_unique<CountingOutput>(sent);
    platform::CTimerLibrary library(std::move(setup));
    if (!library.InitializeDll()) {
        state.SkipWithError("the timer library did not start");
        return;
    }
    library.EnableSound(1);
    CTimerLink link(library);
    IMidiTimer* previousTimer = SetMidiLinkTimer(&link);
    CFakeMidiInputs inputs;
    platform::IMidiInputs* previousInputs = SetMidiInputs(&inputs);
    SetAppFlag(kAppFlagMidiThru, true);
    PublishMidiThruTarget();
    OpenMidiInputs(1);

    std::vector<std::int64_t> times(static_cast<std::size_t>(kMessages));
    long allocations = 0;
    for (auto _ : state) {
        sent = 0;
        counted_heap::ResetAllocations();
        counted_heap::SetCounting(true);
        for (int i = 0; i < kMessages; ++i) {
            const std::uint32_t message = (i % 2 == 0 ? 0x90u : 0x80u) | 0x3C00u | 0x400000u;
            const auto before = std::chrono::steady_clock::now();
            inputs.Deliver(0, message);
            times[static_cast<std::size_t>(i)] =
                std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - before)
                    .count();
        }
        counted_heap::SetCounting(false);
        allocations = counted_heap::Allocations();
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_us"] = static_cast<double>(times[times.size() / 2]) / 1000.0;
    state.counters["p99_us"] = static_cast<double>(times[times.size() * 99 / 100]) / 1000.0;
    state.counters["worst_us"] = static_cast<double>(times.back()) / 1000.0;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["sent"] = static_cast<double>(sent.load());

    CloseMidiInputs();
    SetMidiInputs(previousInputs);
    SetMidiLinkTimer(previousTimer);
}
BENCHMARK(BM_InputThruToOutput)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor of that measure on the same core: the same loop, timing
// nothing but the two clock reads.
void BM_ClockFloor(benchmark::State& state)
{
    bench::DescribeRunByCounter(state, "the steady clock's own floor", "p99_us", "us");
    std::vector<std::int64_t> times(static_cast<std::size_t>(kMessages));
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            const auto before = std::chrono::steady_clock::now();
            times[static_cast<std::size_t>(i)] =
                std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - before)
                    .count();
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_us"] = static_cast<double>(times[times.size() / 2]) / 1000.0;
    state.counters["p99_us"] = static_cast<double>(times[times.size() * 99 / 100]) / 1000.0;
}
BENCHMARK(BM_ClockFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadInstrumentName(benchmark::State& state)
{
    bench::DescribeRun(state, "an instrument name of a name set", {bench::TimeAtMost(50, "ns")});
    const int sets[] = {0, 1, kCustomInstrumentSet};
    char name[64];
    int program = 0;
    for (auto _ : state) {
        const int length = LoadInstrumentName(program & 0x7F, name, sizeof name, sets[program % 3]);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(name);
        ++program;
    }
}
BENCHMARK(BM_LoadInstrumentName);

void BM_LoadFullCustomFile(benchmark::State& state)
{
    bench::DescribeRun(state, "a full custom names file loaded", {bench::TimeAtMost(1, "ms")});
    for (int i = 0; i < kCustomNameCount; ++i) {
        SetCustomInstrumentName(i, std::string(40, static_cast<char>('A' + i % 26)));
        SetCustomDrumName(i, std::string(40, static_cast<char>('a' + i % 26)));
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / "orvanta_bench_names.CIF").string();
    if (SaveCustomNames(kCustomInstrumentSet, kCustomDrumSet, path) == 0) {
        state.SkipWithError("the names file could not be written");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadCustomNames(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadFullCustomFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
