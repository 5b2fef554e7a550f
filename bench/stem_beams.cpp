// Speed of the beams at the stem ends on the piano pages of the recognition
// tests at 300 dpi, 2480 x 3508: the page of eight systems (386 stems, 268
// of them beamed) and the denser one of ten systems (592 stems, about what
// a printed page holds), their staves found by FindStaves and their stems
// loaded from the truth's stem boxes outside the timing.
//
// Target on one core of a release build: AddStemCandidates (which traces
// each stem's beams), TraceStemBeams, and for each traced end SetBeamEnd
// and FindBeamStubs, over every stave of the page: at most 10 ms, on each
// page.

#include "bench_target.h"
#include "stem_page.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

using stem_bench::StemPage;
using stem_bench::TheDensePage;
using stem_bench::ThePage;

// The beams of every stave of `page`, timed; the page's stems and the
// stubs found go into counters.
void RunStemBeams(benchmark::State& state, StemPage& page)
{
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

void BM_StemBeams(benchmark::State& state)
{
    bench::DescribeRun(state, "beams at the stem ends of the dense piano page",
                       {bench::TimeAtMost(10, "ms")});
    RunStemBeams(state, ThePage());
}
BENCHMARK(BM_StemBeams)->Unit(benchmark::kMillisecond);

void BM_StemBeamsTenSystems(benchmark::State& state)
{
    bench::DescribeRun(state, "beams at the stem ends of a page of ten piano systems (592 stems)",
                       {bench::TimeAtMost(10, "ms")});
    RunStemBeams(state, TheDensePage());
}
BENCHMARK(BM_StemBeamsTenSystems)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
