// Building and writing a large NIFF chunk tree.
//
// The form: 64 pages x 4 systems x 4 staves x 300 data chunks, each with two
// tags (an absolute placement and a voice id); every 30th chunk is a lyric
// whose syllable is one of 10,000 distinct strings (4-byte string offsets).
// Targets in release on one core: building at most 60 ns a chunk (tags and
// strings included), writing at least 300 MB/s into a memory sink, and a
// peak heap of at most 96 bytes a chunk beyond the file's own bytes.
//
// The allocator keeps the memory a form gave back, so that each build
// measures the library on memory the process already has; the cold build
// hands it all back to the system first, so that every page of the tree is
// a fresh one the kernel must clear and map (on a virtual machine that costs
// more than the building itself).

#include "bench_target.h"
#include "counted_heap.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "niff/niff_output.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>

namespace
{

constexpr int kPages = 64;
constexpr int kSystems = 4;
constexpr int kStaves = 4;
constexpr int kChunksPerStaff = 300;
constexpr int kChunks = kPages * kSystems * kStaves * kChunksPerStaff;
constexpr int kStrings = 10000;
// One data chunk in this many is a lyric naming a string.
constexpr int kLyricEvery = 30;

// The syllables, made before anything is measured.
const std::vector<std::string>& syllables()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (int i = 0; i < kStrings; ++i)
            made.push_back("syllable " + std::to_string(i));
        return made;
    }();
    return texts;
}

void buildForm(CNiffForm& form)
{
    form.NewChunkLengthTableLong(form.SetupList());
    CNiffStringTable* strings = form.NewStringTable(form.SetupList());
    const std::vector<std::string>& texts = syllables();
    int lyric = 0;
    for (int page = 0; page < kPages; ++page) {
        form.AddPage();
        for (int system = 0; system < kSystems; ++system) {
            form.AddSystem();
            for (int staff = 0; staff < kStaves; ++staff) {
                form.AddStaff();
                for (int n = 0; n < kChunksPerStaff; ++n) {
                    CNiffDataChunk* chunk;
                    if (n % kLyricEvery == 0) {
                        auto* syllable = form.NewLyricLong(nullptr);
                        syllable->SetText(
                            strings->AddString(texts[std::size_t(lyric++ % kStrings)], true));
                        chunk = syllable;
                    } else {
                        auto* note = form.NewNotehead(nullptr);
                        note->SetShape(4);
                        note->SetStaffStep(n % 9 - 4);
                        note->SetDuration(1, 8);
                        chunk = note;
                    }
                    form.AddAbsolutePlacement(chunk)->SetShorts(n * 12, 0);
                    form.AddVoiceId(chunk)->SetShort(1);
                }
            }
        }
    }
}

void BM_NiffBuild(benchmark::State& state)
{
    bench::DescribeRun(state, "a NIFF form of 307,200 chunks built",
                       {bench::AtMost("ns_per_chunk", 60, "ns")});
    syllables();
    for (auto _ : state) {
        auto form = std::make_unique<CNiffForm>(NiffFourCC("NIFF"));
        buildForm(*form);
        if (form->HasError())
            state.SkipWithError("the form ran out of memory");
        benchmark::DoNotOptimize(form->Size());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_chunk"] =
        benchmark::Counter(double(kChunks) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_NiffBuild)->Unit(benchmark::kMillisecond);

void BM_NiffBuildColdMemory(benchmark::State& state)
{
    bench::DescribeRun(state, "the same form built on fresh memory");
    syllables();
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        auto form = std::make_unique<CNiffForm>(NiffFourCC("NIFF"));
        buildForm(*form);
        benchmark::DoNotOptimize(form->Size());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_chunk"] =
        benchmark::Counter(double(kChunks) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_NiffBuildColdMemory)->Unit(benchmark::kMillisecond);

void BM_NiffWrite(benchmark::State& state)
{
    bench::DescribeRun(state, "the NIFF form written into memory",
                       {bench::AtLeast("bytes_per_second", 3e8, "B/s")});
    CNiffForm form(NiffFourCC("NIFF"));
    buildForm(form);
    const std::size_t fileBytes = std::size_t(form.Size()) + 8;
    for (auto _ : state) {
        CNiffMemorySink sink;
        sink.Reserve(fileBytes);
        std::string error;
        if (!form.Write(sink, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fileBytes));
}
BENCHMARK(BM_NiffWrite)->Unit(benchmark::kMillisecond);

// The most heap in use while the form is built and written into a memory
// sink sized for the file, less the file's bytes, per chunk.
void BM_NiffPeakHeap(benchmark::State& state)
{
    bench::DescribeRun(state, "peak heap of the NIFF form",
                       {bench::AtMost("heap_bytes_per_chunk", 96, "bytes")});
    syllables();
    double perChunk = 0;
    double fileBytes = 0;
    for (auto _ : state) {
        const std::size_t base = counted_heap::LiveBytes();
        counted_heap::ResetPeak();
        {
            auto form = std::make_unique<CNiffForm>(NiffFourCC("NIFF"));
            buildForm(*form);
            CNiffMemorySink sink;
            sink.Reserve(std::size_t(form->Size()) + 8);
            std::string error;
            if (!form->Write(sink, &error))
                state.SkipWithError(error.c_str());
            fileBytes = double(sink.Bytes().size());
        }
        perChunk = (double(counted_heap::PeakBytes() - base) - fileBytes) / kChunks;
    }
    state.counters["heap_bytes_per_chunk"] = perChunk;
    state.counters["file_bytes"] = fileBytes;
}
BENCHMARK(BM_NiffPeakHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process (see the top of this file).
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
