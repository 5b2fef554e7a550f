// Speed of the line-symbol search on the dense piano page of the
// recognition tests (eight piano systems at 300 dpi, 2480 x 3508, beams,
// slurs and ties), its staves found by FindStaves; the localizer's staves
// hold only their parameters, as the finder reads nothing else of them.
//
// Target on one core of a release build: FindLineSymbols at most 25 ms.

#include "bench_target.h"
#include "loaded_localizer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using stem_bench::StemPage;
using stem_bench::ThePage;

void BM_FindLineSymbols(benchmark::State& state)
{
    bench::DescribeRun(state, "line symbols found on the dense piano page",
                       {bench::TimeAtMost(25, "ms")});
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    auto localizer = std::make_unique<CLocalizer>();
    stem_bench::SetStaveParams(*localizer, page);
    const PageStaffTable& table = *page.page.StaffTable();
    localizer->SetSettings(RecognitionSettings{});
    std::size_t found = 0;
    for (auto _ : state) {
        localizer->LineSymbols().Clear();
        localizer->LineSymbols().FindLineSymbols(page.page, *localizer, table);
        found = localizer->LineSymbols().m_Curves.size() + localizer->LineSymbols().m_Brackets.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["symbols"] = static_cast<double>(found);
}
BENCHMARK(BM_FindLineSymbols)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
