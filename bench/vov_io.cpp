// Writing and reading a large score file, opening and closing its document.
//
// A 64-page score (4 systems of 4 staves a page) with 60 records a stave, as
// a document holds it. Targets on one core: reading at least 200 MB/s of
// file, writing at least as fast; opening the document (file to document,
// undo baseline included) at most 10 ms and at most 3 times the plain read;
// closing a document of 256 pages at most 4 ms, its time growing linearly
// with the pages (32 to 256 are reported).

#include "bench_target.h"
#include "vovdoc/vov_io.h"

#include "vov_bench_score.h"
#include "platform/message_box.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{

constexpr int kPages = 64;
constexpr int kClosePages[] = {32, 64, 128, 192, 256};
constexpr int kSystems = 4;
constexpr int kStaves = 4;
constexpr int kRecords = 60;

// Fills a document's score with the benchmark's shape.
void buildScore(CEMFDoc& doc, int pages = kPages)
{
    BuildVovBenchScore(doc, {.pages = pages, .systems = kSystems, .staves = kStaves, .records = kRecords});
}

struct Silent : platform::IMessageBox {
    platform::MsgAnswer Show(const platform::Message& m) override
    {
        return platform::FirstButtonAnswer(m.buttons);
    }
};

void BM_WriteVov(benchmark::State& state)
{
    bench::DescribeRun(state, "a 64-page score file written",
                       {bench::AtLeast("bytes_per_second", 2e8, "B/s")});
    CEMFDoc doc;
    buildScore(doc);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CVovFile file;
        WriteVovFile(*doc.GetScore(), file, &doc.m_DrumTrack);
        bytes = file.GetLength() > 0 ? file.Bytes().size() : 0;
        benchmark::DoNotOptimize(file.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_ReadVov(benchmark::State& state)
{
    bench::DescribeRun(state, "a 64-page score file read",
                       {bench::AtLeast("bytes_per_second", 2e8, "B/s")});
    Silent silent;
    platform::IMessageBox* previous = platform::SetMessageBox(&silent);
    CEMFDoc source;
    buildScore(source);
    CVovFile written;
    WriteVovFile(*source.GetScore(), written, &source.m_DrumTrack);
    const std::vector<std::uint8_t> bytes = written.Bytes();
    for (auto _ : state) {
        CEMFDoc doc;
        doc.CreateScore();
        CVovFile file(bytes);
        if (ReadVovFile(*doc.GetScore(), file, &doc.m_DrumTrack) != VovError::None)
            state.SkipWithError("the file did not read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
    platform::SetMessageBox(previous);
}

// A score file of the benchmark's shape on disk, removed with the object.
struct ScoreFile {
    explicit ScoreFile(int pages)
    {
        CEMFDoc source;
        buildScore(source, pages);
        source.DoSave(path, true);
    }
    ~ScoreFile() { std::remove(path.c_str()); }
    std::string path = (std::filesystem::temp_directory_path() / "bench_vov_io.vov").string();
};

// The whole load a document makes of a file on disk, undo baseline included.
void BM_OpenDocument(benchmark::State& state)
{
    bench::DescribeRun(state, "a 64-page score document opened",
                       {bench::TimeAtMost(10, "ms"), bench::TimeAtMostTimes(3, "BM_ReadVov")});
    const ScoreFile file(kPages);
    for (auto _ : state) {
        auto doc = std::make_unique<CEMFDoc>();
        if (!doc->OnOpenDocument(file.path))
            state.SkipWithError("the file did not open");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// Closing an opened document: its versions, journal and staves freed.
void BM_CloseDocument(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const std::string what = "a " + std::to_string(pages) + "-page score document closed";
    if (pages == 256)
        bench::DescribeRun(state, what, {bench::TimeAtMost(4, "ms")});
    else
        bench::DescribeRun(state, what);
    const ScoreFile file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CEMFDoc>();
        if (!doc->OnOpenDocument(file.path))
            state.SkipWithError("the file did not open");
        state.ResumeTiming();
        doc.reset();
    }
}

} // namespace

BENCHMARK(BM_WriteVov)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVov)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseDocument)
    ->Unit(benchmark::kMillisecond)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int pages : kClosePages)
            b->Arg(pages);
    });
BENCHMARK_MAIN();
