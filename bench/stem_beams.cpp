// Speed of the beams at the stem ends on the dense piano page of the
// recognition tests (eight piano systems at 300 dpi, 2480 x 3508: 386
// stems, 268 of them beamed), its staves found by FindStaves and its stems
// loaded from the truth's stem boxes outside the timing.
//
// Target on one core of a release build: AddStemCandidates (which traces
// each stem's beams), TraceStemBeams, and for each traced end SetBeamEnd
// and FindBeamStubs, over every stave of the page: at most 10 ms.

#include "bench_target.h"
#include "stem_page.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

using stem_bench::StemPage;
using stem_bench::ThePage;

void BM_StemBeams(benchmark::State& state)
{
    bench::DescribeRun(state, "beams at the stem ends of the dense piano page",
                       {bench::TimeAtMost(10, "ms")});
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    int stubs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.ResetStaves();
        state.ResumeTiming();
        stubs = 0;
        for (std::size_t s = 0; s < page.staves.size(); ++s) {
            CLocStave& stave = *page.staves[s];
            stave.AddStemCandidates(page.page, page.buffers, page.candidates[s]);
            stave.TraceStemBeams(page.page);
            for (int k = 0; k < stave.GetStemCount(); ++k) {
                CLocStem& stem = stave.GetStem(k);
                const int centre = (stem.m_rcStem.left + stem.m_rcStem.right) / 2;
                for (int e = 0; e < 2; ++e) {
                    const CLocBeam beam = stem.m_Beam[e];
                    if (beam.m_bValid == 0 ||
                        stem.SetBeamEnd(beam.GetYAt(centre), beam.m_x0, beam.m_x1, beam.m_nStep, beam.m_dSlope, e) ==
                            0)
                        continue;
                    stem.FindBeamStubs(page.page, e, stave.m_Params);
                    stubs += std::max(stem.m_End[e].m_nLeft, stem.m_End[e].m_nRight);
                }
            }
        }
        benchmark::DoNotOptimize(stubs);
    }
    state.counters["stems"] = page.stems;
    state.counters["stubs"] = stubs;
}
BENCHMARK(BM_StemBeams)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
