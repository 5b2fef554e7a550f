// Speed of the stem localization on the dense piano page of the
// recognition tests (eight piano systems at 300 dpi, 2480 x 3508: 386
// stems, chords, ledger lines and beams), its staves found by FindStaves
// and its stems loaded from the truth's stem boxes and their beams traced
// outside the timing; and of the wavy-line test over the page's stems and
// arpeggios.
//
// Targets on one core of a release build: LocalizeStems over every stave
// of the page, accidentals and dots included, at most 30 ms; IsWavyStroke
// at least 200,000 candidates a second.

#include "bench_target.h"
#include "stem_page.h"

#include "recognition/symbols/wavy_stroke.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using stem_bench::StemPage;
using stem_bench::ThePage;

void BM_LocalizeStems(benchmark::State& state)
{
    bench::DescribeRun(state, "stems of the dense piano page localized",
                       {bench::TimeAtMost(30, "ms")});
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    int heads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.ResetStaves();
        for (std::size_t s = 0; s < page.staves.size(); ++s)
            page.staves[s]->AddStemCandidates(page.page, page.buffers, page.candidates[s]);
        state.ResumeTiming();
        heads = 0;
        for (const auto& stave : page.staves) {
            stave->LocalizeStems(page.page, false);
            for (int k = 0; k < stave->GetStemCount(); ++k)
                heads += stave->GetStem(k).m_nNotes;
        }
        benchmark::DoNotOptimize(heads);
    }
    state.counters["stems"] = page.stems;
    state.counters["heads"] = heads;
}
BENCHMARK(BM_LocalizeStems)->Unit(benchmark::kMillisecond);

// The candidates of the wavy-line test: every stem (tall and thin, no wave)
// and every arpeggio of the page.
std::vector<SRect> WavyCandidates(const StemPage& page)
{
    std::vector<SRect> rects;
    for (const auto& list : page.candidates)
        for (std::size_t k = 1; k + 3 < list.size(); k += 4)
            rects.push_back({list[k], list[k + 1], list[k + 2], list[k + 3]});
    std::ifstream file(std::string(stem_bench::kPianoPage) + ".json");
    if (!file)
        return rects;
    const nlohmann::json truth = nlohmann::json::parse(file);
    for (const auto& arpeggio : truth["symbols"]["Arpeggio"]) {
        const auto& b = arpeggio["box"];
        SRect r;
        SetSRect(r, static_cast<int>(std::floor(b[0].get<double>())) - 1, static_cast<int>(std::floor(b[1].get<double>())),
                 static_cast<int>(std::ceil(b[2].get<double>())) + 1, static_cast<int>(std::ceil(b[3].get<double>())));
        rects.push_back(r);
    }
    return rects;
}

void BM_IsWavyStroke(benchmark::State& state)
{
    bench::DescribeRun(state, "the wavy-line test",
                       {bench::AtLeast("items_per_second", 200000, "candidates/s")});
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::vector<SRect> rects = WavyCandidates(page);
    std::vector<std::int16_t> buffer(kWavyBufferValues);
    int wavy = 0;
    for (auto _ : state) {
        wavy = 0;
        for (const SRect& r : rects) {
            SRect rect = r;
            wavy += IsWavyStroke(page.page, rect, buffer.data(), kWavyBufferValues, (r.bottom - r.top) / 5);
        }
        benchmark::DoNotOptimize(wavy);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rects.size()));
    state.counters["candidates"] = static_cast<double>(rects.size());
    state.counters["wavy"] = wavy;
}
BENCHMARK(BM_IsWavyStroke)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
