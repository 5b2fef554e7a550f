// Reading Standard MIDI Files into the song.
//
// Workloads: every real MIDI file of the test data (72 small files by other
// programs); the generated files of smf_files.h: one million events in a
// format 1 file of 16 tracks, 60,000 events of 16 channels in one format 0
// track, and one note after the longest silence a file can hold.
//
// Each generated file is read two ways. "Warm" reads it again and again in
// one process, on memory that earlier reads used and gave back. "Cold" is the
// read a user meets: the first read in a fresh process, on memory the process
// has never touched; each repetition starts this program anew (--cold KIND),
// which reads the file once and reports its time and the memory the song
// took (the growth of the peak resident size, per event).
//
// Targets on one core: one million events at least 10 million events a second
// cold and 25 million warm; the 16-channel file at least 10 million a second;
// at most 48 bytes of peak memory per event; the long silence read in well
// under 50 ms. bench/smf_compare.py measures the whole process against
// midicsv.
//
// Measured in a release build on one core of a machine shared with other
// builds (medians; a busy machine makes the cold figures several times
// slower, since they are mostly the kernel handing out fresh memory):
//   one million events  cold 25 M events/s, warm 30 M/s
//   16 channels         cold 23 M events/s, warm 26 M/s
//   long silence        cold 1.1 ms, warm 0.4 ms
//   the test data       19 M events/s
// With the lists' items and links in two arrays, alternating with the
// one-array build on one core at load 19: warm 28.1 and 20.8 M events/s
// against 26.2 and 28.4 (the same within the load's noise).
//
// Peak memory is 44.7 bytes an event (52.8 while a note read from a file
// took 40 bytes, 63.0 while it took 48). A note is a 32-byte object: its
// class's table, its parent event with its partner's 16-bit handle in the
// same word (user addresses lie below 2^47), its time offset and data. The
// notes fill 2 MB blocks backed by huge pages (a block takes a huge page
// only when the notes expected fill half of it, else it is backed page by
// page), and the lists hold 16 tracks of 62,500 nodes of 12 bytes.
//
// The whole process that opens the file from disk (bench/smf_compare.py)
// peaks at 47.0 bytes an event: the song, about 2.6 MB of the process's own
// code and the C library's, and the pages of the last track of the file;
// the pages of each track go back once it is read.

#include "bench_run.h"
#include "bench_target.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/smf_file.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "smf_files.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The test data's MIDI files are a few kilobytes each.
constexpr std::uint64_t kFixtureLimit = std::uint64_t{1} << 20;

std::string fixturesDir()
{
    return (fs::path(__FILE__).parent_path() / ".." / "tests" / "data" / "midi")
        .lexically_normal()
        .string();
}

std::vector<std::vector<std::uint8_t>> loadFixtures()
{
    std::vector<std::vector<std::uint8_t>> files;
    std::error_code error;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fixturesDir(), error)) {
        if (entry.path().extension() == ".mid")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        platform::CFileBytes bytes;
        if (platform::ReadInputFile(path.string(), kFixtureLimit, bytes) ==
            platform::InputFileError::None)
            files.emplace_back(bytes.begin(), bytes.end());
    }
    return files;
}

// The refused fixtures (not MIDI, empty) say so in a message box; the
// benchmark answers it without showing anything.
class SilentMessageBox : public platform::IMessageBox
{
public:
    SilentMessageBox() : m_pPrevious(platform::SetMessageBox(this)) {}
    ~SilentMessageBox() override { platform::SetMessageBox(m_pPrevious); }
    SilentMessageBox(const SilentMessageBox&) = delete;
    SilentMessageBox& operator=(const SilentMessageBox&) = delete;
    platform::MsgAnswer Show(const platform::Message& message) override
    {
        return platform::FirstButtonAnswer(message.buttons);
    }

private:
    platform::IMessageBox* m_pPrevious;
};

std::size_t eventsIn(const CMidiContext& ctx)
{
    std::size_t events = 0;
    const CMidiSequence& song = ctx.GetSequence();
    for (int slot = 0; slot < song.GetTrackArraySize(); ++slot) {
        if (const CMidiTrack* track = song.GetTrackBySlot(slot))
            events += track->GetEvents().CountItems();
    }
    return events;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ReadFixtures(benchmark::State& state)
{
    bench::DescribeRun(state, "72 small MIDI files of the test data read");
    const auto files = loadFixtures();
    if (files.empty()) {
        state.SkipWithError("the MIDI test data (tests/data/midi) is missing");
        return;
    }
    const SilentMessageBox box;
    std::size_t events = 0;
    for (auto _ : state) {
        // Reading into empty songs: taking the last ones apart is not
        // reading.
        state.PauseTiming();
        std::vector<std::unique_ptr<CMidiContext>> songs;
        for (std::size_t i = 0; i < files.size(); ++i) {
            songs.push_back(std::make_unique<CMidiContext>());
            // The other programs keep overlapping notes too.
            songs.back()->m_bOverlap = true;
        }
        state.ResumeTiming();
        for (std::size_t i = 0; i < files.size(); ++i)
            LoadMidiBytes(*songs[i], files[i], "fixture");
        state.PauseTiming();
        events = 0;
        for (const auto& song : songs)
            events += eventsIn(*song);
        songs.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * events));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ReadFixtures)->Unit(benchmark::kMillisecond);

// The targets of a read of the generated file `kind`, warm or `cold`: the
// million events at least 25 million events a second warm and 10 million
// cold, with at most 48 bytes of peak memory an event; the 16 channels at
// least 10 million a second; the long silence well under 50 ms. A warm read
// counts its events a second as items, a cold one as its own counter.
void DescribeRead(benchmark::State& state, std::string_view kind, bool cold)
{
    const std::string what = std::string(cold ? "cold" : "warm") + " read of the " +
                             std::string(kind == "million"    ? "million-event file"
                                         : kind == "channels" ? "16-channel file"
                                                              : "long silence");
    const std::string_view rate = cold ? "events_per_second" : "items_per_second";
    if (kind == "million" && cold)
        bench::DescribeRun(state, what,
                           {bench::AtLeast(rate, 1e7, "events/s"),
                            bench::AtMost("peak_bytes_per_event", 48, "bytes")});
    else if (kind == "million")
        bench::DescribeRun(state, what, {bench::AtLeast(rate, 2.5e7, "events/s")});
    else if (kind == "channels")
        bench::DescribeRun(state, what, {bench::AtLeast(rate, 1e7, "events/s")});
    else
        bench::DescribeRun(state, what, {bench::TimeAtMost(50, "ms")});
}

// Warm: the same file read again and again in this process.
void BM_ReadWarm(benchmark::State& state, const char* kind)
{
    DescribeRead(state, kind, false);
    const std::vector<std::uint8_t> file = GeneratedMidiFile(kind);
    CMidiContext ctx;
    ctx.m_bOverlap = true;
    // A first read, not measured, gives the song its memory.
    LoadMidiBytes(ctx, file, kind);
    std::size_t events = 0;
    for (auto _ : state) {
        // Reading into an empty song: taking the last one apart is not
        // reading.
        state.PauseTiming();
        ctx.GetSequence().DeleteContents(ctx);
        state.ResumeTiming();
        if (!LoadMidiBytes(ctx, file, kind)) {
            state.SkipWithError("the generated file was refused");
            return;
        }
    }
    events = eventsIn(ctx);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * events));
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK_CAPTURE(BM_ReadWarm, MillionEvents, "million")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWarm, SixteenChannels, "channels")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWarm, LongSilence, "silence")->Unit(benchmark::kMillisecond);

// What a cold read in a fresh process reports.
struct ColdRead {
    double dSeconds = 0;
    double dEvents = 0;
    double dPeakBytes = 0;
};

// Reads `kind` once in this (fresh) process and prints the seconds, the
// events and the growth of the peak resident size in bytes.
int runCold(const std::string& kind)
{
    const std::vector<std::uint8_t> file = GeneratedMidiFile(kind);
    if (file.empty())
        return 2;
    const SilentMessageBox box;
    const long before = peakKilobytes();
    CMidiContext ctx;
    ctx.m_bOverlap = true;
    const auto start = std::chrono::steady_clock::now();
    const bool read = LoadMidiBytes(ctx, file, kind);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!read)
        return 1;
    std::printf("%.9f %zu %ld\n", took.count(), eventsIn(ctx), (peakKilobytes() - before) * 1024);
    return 0;
}

bool readColdInNewProcess(const std::string& kind, ColdRead& out)
{
    // Built by appending: GCC 12 warns wrongly about "'" + string.
    std::string command = "'";
    command += fs::read_symlink("/proc/self/exe").string();
    command += "' --cold ";
    command += kind;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    const int fields = std::fscanf(pipe, "%lf %lf %lf", &out.dSeconds, &out.dEvents,
                                   &out.dPeakBytes);
    return pclose(pipe) == 0 && fields == 3;
}

// Cold: each repetition one read in a new process.
void BM_ReadCold(benchmark::State& state, const char* kind)
{
    DescribeRead(state, kind, true);
    ColdRead read;
    for (auto _ : state) {
        if (!readColdInNewProcess(kind, read)) {
            state.SkipWithError("the cold read failed");
            return;
        }
        state.SetIterationTime(read.dSeconds);
    }
    state.counters["events"] = read.dEvents;
    state.counters["events_per_second"] = read.dEvents / read.dSeconds;
    state.counters["peak_bytes_per_event"] = read.dPeakBytes / read.dEvents;
}
// Several fresh processes give a median; a debug build (the test run's smoke
// pass) only checks that the cold read works.
#ifdef NDEBUG
constexpr int kColdRepetitions = 5;
#else
constexpr int kColdRepetitions = 1;
#endif
BENCHMARK_CAPTURE(BM_ReadCold, MillionEvents, "million")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kColdRepetitions);
BENCHMARK_CAPTURE(BM_ReadCold, SixteenChannels, "channels")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kColdRepetitions);
BENCHMARK_CAPTURE(BM_ReadCold, LongSilence, "silence")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kColdRepetitions);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--cold") == 0)
        return runCold(argv[2]);
    return RunBenchmarks(argc, argv);
}
