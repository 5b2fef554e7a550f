// The timer library's clock on the steady clock: how late each record
// leaves against the time its tick gives it.
//
// Workload: records 0.5 to 1.5 ms apart (a fixed pseudo-random spread, in
// ticks of 0.1 ms), note-ons and note-offs on port 0, put into one ring
// before the clock starts and played through the real clock into a
// recording output, which stamps each message with the clock's time as it
// arrives. Lateness is the stamp minus (the time just before the start +
// tick x 0.1 ms); it counts the few microseconds the start itself takes,
// so it errs on the late side. A record stamped before its time counts as
// early. The clock thread's processor time is read from the system.
//
// Targets on an idle core: p99 at most 1 ms, p50 at most 100 us, no record
// early. BM_ClockFloor measures the same lateness for a thread that only
// waits, as the core's floor under those figures.
//
// Measured in a release build, pinned to one core of a virtual machine that
// other builds kept busy (load 5 to 7 on 8 cores), 10,000 records in 10 s:
//   p50 41 to 48 us, p99 1.4 to 2.2 ms, worst 7 to 10 ms, none early;
//   the clock thread used 175 to 260 ms of processor time (2 %).
// The same core's floor, a bare loop of clock_nanosleep to absolute
// deadlines 1 ms apart, measured at the same time: p50 41 us, p99 1.9 ms,
// worst 11 ms; waking 0.3 ms early and spinning to the deadline brings its
// p50 to 0 but leaves p99 at 3 ms. The tail is the machine's scheduling, not
// the library's way of waiting: the p50 target is met, and the p99 target
// needs a core that is really idle.
//
// The clock thread now asks for the real-time policy. Measured pinned to one
// core at load 19 to 24, alternating with runs refused the right to it
// (capsh --drop=cap_sys_nice), 10,000 records: p99 1.2, 1.4, 1.6, 5.1, 48
// and 53 ms real-time against 5.4, 18.6, 19.2, 28 and 108 ms time-shared;
// 200 records 0.67 and 0.77 ms against 2.0 and 3.7 ms. The remaining tails
// are single stalls of up to 100 ms while the thread counts as running (its
// processor time rose to 76 us a record): the virtual machine's processor
// taken away, which no policy inside it helps.
//
// The library's work for a record does not grow with the records queued:
// each wake plays the records due at the front of the ring and sleeps until
// the next one's time. BM_ClockFloor waits for the same deadlines in the
// clock's own way with nothing else to do. Alternating with the dispatch on
// one core at load 23, 10,000 records: dispatch p99 2.0, 12.7 and 2.5 ms
// (worst 36, 94, 21 ms), floor p99 2.0, 2.4 and 12.4 ms (worst 21, 28,
// 80 ms); 200 records: dispatch 0.93 and 1.8 ms, floor 17 and 2.7 ms. The
// floor thread, which only sleeps and wakes, used 85 to 97 us of processor
// time a wake, as much as the dispatch: the tail and that time are the
// machine's.

#include "bench_target.h"
#include "platform/timer_clock.h"
#include "platform/timer_library.h"
#include "support/recording_midi_output.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{

constexpr std::uint32_t kTicksPerSecond = 10'000;
constexpr std::int64_t kNanosPerTick = 1'000'000'000 / kTicksPerSecond;

// The ticks of `count` records 0.5 to 1.5 ms apart, the same for every run.
std::vector<std::int32_t> recordTicks(int count)
{
    std::mt19937 spread(2024);
    std::uniform_int_distribution<int> gap(5, 15);
    std::vector<std::int32_t> ticks;
    std::int32_t tick = 0;
    for (int i = 0; i < count; ++i) {
        tick += gap(spread);
        ticks.push_back(tick);
    }
    return ticks;
}

// Puts the percentiles of `lateness` (ns, one a record) and the waiting
// thread's processor time into the benchmark's counters.
void reportLateness(benchmark::State& state, std::vector<std::int64_t> lateness,
                    std::chrono::nanoseconds cpu)
{
    const auto early = std::count_if(lateness.begin(), lateness.end(),
                                     [](std::int64_t late) { return late < 0; });
    std::sort(lateness.begin(), lateness.end());
    const auto percentile = [&](double p) {
        return static_cast<double>(lateness[static_cast<std::size_t>(
                   p * static_cast<double>(lateness.size() - 1))]) /
               1000.0;
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["worst_us"] = static_cast<double>(lateness.back()) / 1000.0;
    state.counters["early"] = static_cast<double>(early);
    state.counters["clock_cpu_ms"] = static_cast<double>(cpu.count()) / 1e6;
}

std::chrono::nanoseconds threadCpuTime()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

void BM_TimerDispatch(benchmark::State& state)
{
    bench::DescribeRun(state, "lateness of " + std::to_string(state.range(0)) + " records played",
                       {bench::AtMost("p99_us", 1000, "us"), bench::AtMost("p50_us", 100, "us"),
                        bench::AtMost("early", 0, "records")});
    const auto count = static_cast<int>(state.range(0));
    const std::vector<std::int32_t> ticks = recordTicks(count);

    for (auto _ : state) {
        auto clock = std::make_unique<platform::CSteadyTimerClock>();
        const platform::ITimerClock& time = *clock;
        auto recorder = std::make_unique<CRecordingMidiOutput>(time, "Recorder");
        CRecordingMidiOutput& output = *recorder;
        platform::TimerLibrarySetup setup;
        setup.pClock = std::move(clock);
        setup.aPorts[0] = std::move(recorder);
        platform::CTimerLibrary library(std::move(setup));
        if (!library.InitializeDll()) {
            state.SkipWithError("the clock thread did not start");
            return;
        }
        library.MidiMessage(0x87000000u | kTicksPerSecond << 8, 0);
        const std::uint32_t ring = library.AllocCircularBuffer(count);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t message = (i % 2 == 0 ? 0x90u : 0x80u) | 0x3C00u | 0x400000u;
            const platform::RingRecord record{ticks[static_cast<std::size_t>(i)], message, message,
                                              -1, -1};
            library.PutEvent(ring, &record);
        }
        library.EnableSound(1);
        const std::chrono::nanoseconds cpuBefore = library.ClockThreadCpuTime();
        const std::int64_t start = time.Now();
        library.StartTimer(1, 0, 0, 0, 0, nullptr, ring, 0, 1);
        while (output.Count() < static_cast<std::size_t>(count))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::chrono::nanoseconds cpu = library.ClockThreadCpuTime() - cpuBefore;
        library.StopTimer();

        std::vector<std::int64_t> lateness;
        const std::vector<RecordedMidiMessage> sent = output.Messages();
        for (std::size_t i = 0; i < sent.size(); ++i)
            lateness.push_back(sent[i].nTime - (start + ticks[i] * kNanosPerTick));
        reportLateness(state, std::move(lateness), cpu);
    }
}
BENCHMARK(BM_TimerDispatch)->Arg(200)->Arg(10'000)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

// The floor under the figures above: a thread that does nothing but wait
// for the same deadlines in the clock's own way (its policy, its wait and
// its time), with no library, ring or output. Run beside the dispatch on
// the same core, it tells the machine's tail from the library's.
void BM_ClockFloor(benchmark::State& state)
{
    bench::DescribeRunByCounter(state, "the lateness of a thread that only waits", "p99_us", "us");
    const auto count = static_cast<int>(state.range(0));
    const std::vector<std::int32_t> ticks = recordTicks(count);
    for (auto _ : state) {
        platform::CSteadyTimerClock clock;
        std::vector<std::int64_t> woke(ticks.size());
        std::chrono::nanoseconds cpu{};
        const std::int64_t start = clock.Now();
        std::thread waiter([&] {
            clock.ThreadStarted();
            std::mutex waiting;
            std::unique_lock lock(waiting);
            const std::chrono::nanoseconds cpuBefore = threadCpuTime();
            for (std::size_t i = 0; i < ticks.size(); ++i) {
                const std::int64_t due = start + ticks[i] * kNanosPerTick;
                while (clock.Now() < due)
                    clock.WaitUntil(lock, due);
                woke[i] = clock.Now();
            }
            cpu = threadCpuTime() - cpuBefore;
        });
        waiter.join();
        std::vector<std::int64_t> lateness;
        for (std::size_t i = 0; i < woke.size(); ++i)
            lateness.push_back(woke[i] - (start + ticks[i] * kNanosPerTick));
        reportLateness(state, std::move(lateness), cpu);
    }
}
BENCHMARK(BM_ClockFloor)->Arg(200)->Arg(10'000)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
