// Auto-save and opening of a large scanned score: 64 pages of 12 systems of
// 4 staves with 60 records a stave, every page naming its scan. Targets on
// one core in release: CScore::AutoSave at most 40 ms; OnOpenDocument (the
// check of the page images included) at most 80 ms.

#include "bench_target.h"
#include "vov_bench_score.h"

#include "platform/message_box.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr VovBenchShape kShape{.pages = 64, .systems = 12, .staves = 4, .records = 60};

struct Silent : platform::IMessageBox {
    platform::MsgAnswer Show(const platform::Message& m) override
    {
        return platform::FirstButtonAnswer(m.buttons);
    }
};

// A folder of the benchmark's, with the score file and one scan a page
// beside it (moved there: the stored names point elsewhere, so opening
// finds each beside the score).
struct ScannedScore {
    ScannedScore()
    {
        std::filesystem::create_directories(folder);
        CEMFDoc doc;
        BuildVovBenchScore(doc, kShape);
        ScoreContext* context = doc.GetScore()->GetContext();
        for (int page = 0; page < kShape.pages; ++page) {
            const std::string name = "page" + std::to_string(page) + ".tif";
            std::ofstream(folder / name) << "scan";
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, page);
            std::strcpy(GetPageName(context, 0), ("C:\\Scans\\" + name).c_str());
        }
        ResetCursor(context, 0);
        doc.DoSave(path, true);
    }
    ~ScannedScore() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_autosave";
    std::string path = (folder / "score.vov").string();
};

void BM_AutoSave(benchmark::State& state)
{
    bench::DescribeRun(state, "auto-save of a 64-page scanned score",
                       {bench::TimeAtMost(40, "ms")});
    Silent silent;
    platform::IMessageBox* previous = platform::SetMessageBox(&silent);
    ScannedScore file;
    CEMFDoc doc;
    if (!doc.OnOpenDocument(file.path))
        state.SkipWithError("the score did not open");
    const std::string backup = (file.folder / "AutoSave-1.VOV").string();
    for (auto _ : state) {
        if (doc.GetScore()->AutoSave(backup, &doc.m_DrumTrack, 0) == 0)
            state.SkipWithError("the backup was not written");
    }
    platform::SetMessageBox(previous);
}

void BM_OpenScannedScore(benchmark::State& state)
{
    bench::DescribeRun(state, "a 64-page scanned score opened", {bench::TimeAtMost(80, "ms")});
    Silent silent;
    platform::IMessageBox* previous = platform::SetMessageBox(&silent);
    ScannedScore file;
    for (auto _ : state) {
        CEMFDoc doc;
        if (!doc.OnOpenDocument(file.path) || doc.m_bHasPageImages == 0)
            state.SkipWithError("the score did not open with its scans");
    }
    platform::SetMessageBox(previous);
}

} // namespace

BENCHMARK(BM_AutoSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenScannedScore)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
