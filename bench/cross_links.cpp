// Speed of the beam links on the dense piano page of the recognition tests
// (eight piano systems at 300 dpi, 2480 x 3508: 386 stems, beams in the
// treble staves), its staves found by FindStaves and its stems loaded from
// the truth's stem boxes and traced outside the timing; and of the table's
// renumbering over 200 links.
//
// Targets on one core of a release build: LocLinkBeams and LocRunPasses,
// stem localization included, at most 35 ms (the passes without the
// localization reported beside it); RemoveCrossLink and ShiftStemNumbers
// over 200 links at most 2 us a call.

#include "bench_target.h"
#include "loaded_localizer.h"
#include "stem_page.h"

#include "recognition/localizers/loc_passes.h"
#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

using stem_bench::LoadedLocalizer;
using stem_bench::StemPage;
using stem_bench::ThePage;

void BM_LinksAndPasses(benchmark::State& state)
{
    bench::DescribeRun(state, "beam links and passes of a page, stems localized",
                       {bench::TimeAtMost(35, "ms")});
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    int links = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto localizer = LoadedLocalizer(page);
        state.ResumeTiming();
        LocLinkBeams(*localizer, page.page);
        LocRunPasses(*localizer, page.page);
        links = localizer->CrossLinks().GetLinkCount();
        benchmark::DoNotOptimize(links);
        state.PauseTiming();
        localizer.reset();
        state.ResumeTiming();
    }
    state.counters["stems"] = page.stems;
    state.counters["links"] = links;
}
// Each run loads and traces the page outside the timing, so the runs are few.
BENCHMARK(BM_LinksAndPasses)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same with the stems localized outside the timing.
void BM_LinksAndPassesWithoutLocalization(benchmark::State& state)
{
    bench::DescribeRun(state, "beam links and passes of a page without the stems");
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto localizer = LoadedLocalizer(page);
        state.ResumeTiming();
        LocLinkBeams(*localizer, page.page);
        state.PauseTiming();
        for (int s = 0; s < localizer->CountStaves(); ++s)
            localizer->GetStave(s).LocalizeStems(page.page, false);
        state.ResumeTiming();
        SettleLocalizedStems(*localizer, page.page);
        FinalStemCheck(*localizer, page.page, false);
        state.PauseTiming();
        localizer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinksAndPassesWithoutLocalization)->Unit(benchmark::kMillisecond)->Iterations(20);

// 200 links of four stems over 16 staves; an insertion then the removal
// that undoes it, so the table stays as it was.
void BM_RenumberOver200Links(benchmark::State& state)
{
    bench::DescribeRun(state, "link removal and stem renumbering over 200 links",
                       {bench::AtLeast("items_per_second", 500000, "calls/s")});
    auto localizer = std::make_unique<CLocalizer>();
    CLocCrossLinkList& table = localizer->CrossLinks();
    constexpr int kLinks = 200;
    constexpr int kStaves = 16;
    for (int i = 0; i < kLinks; ++i) {
        CLocBeam beam;
        beam.m_x0 = i * 10;
        beam.m_x1 = i * 10 + 60;
        const int stave = i % kStaves;
        table.AddLink(beam, stave, 4 * (i / kStaves), 0);
        for (int j = 1; j < 4; ++j)
            table.GetLink(table.GetLinkCount() - 1).AddEntry(stave, 4 * (i / kStaves) + j, 0);
    }
    int k = 0;
    for (auto _ : state) {
        const int stave = k % kStaves;
        const int stem = k % 50;
        table.ShiftStemNumbers(stave, stem, 0);
        table.RemoveCrossLink(stave, stem);
        ++k;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["links"] = table.GetLinkCount();
}
BENCHMARK(BM_RenumberOver200Links)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
