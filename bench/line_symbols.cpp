// Speed of the line-symbol search on the dense piano page of the
// recognition tests (eight piano systems at 300 dpi, 2480 x 3508, beams,
// slurs and ties), its staves found by FindStaves; the localizer's staves
// hold only their parameters, as the finder reads nothing else of them.
//
// Target on one core of a release build: FindLineSymbols at most 25 ms.

#include "stem_page.h"

#include "recognition/localizers/localizer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using stem_bench::StemPage;
using stem_bench::ThePage;

void BM_FindLineSymbols(benchmark::State& state)
{
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    auto localizer = std::make_unique<CLocalizer>();
    const PageStaffTable& table = *page.page.StaffTable();
    for (int s = 0; s < table.Count; ++s) {
        const StaffRecord& staff = table.Staves[s];
        const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
        const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
        localizer->GetStave(s).m_Params.Set(&staff, &page.page.Descriptor(), (h + 2) / 4 + (h + 16) / 32,
                                            (h + 8) / 16 + (h + 2) / 4, false);
    }
    localizer->m_Settings.m_wFlags = RecognitionSettings{}.m_wFlags;
    std::size_t found = 0;
    for (auto _ : state) {
        localizer->m_LineSymbols.Clear();
        localizer->m_LineSymbols.FindLineSymbols(page.page, *localizer, table);
        found = localizer->m_LineSymbols.m_Curves.size() + localizer->m_LineSymbols.m_Brackets.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["symbols"] = static_cast<double>(found);
}
BENCHMARK(BM_FindLineSymbols)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
