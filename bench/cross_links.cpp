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

using stem_bench::StemPage;
using stem_bench::ThePage;

// A localizer holding the page's stems as the page driver leaves them
// before the links: every stave's stems, rightmost first, traced; the
// staves of each piano system linked.
std::unique_ptr<CLocalizer> LoadedLocalizer(StemPage& page)
{
    auto localizer = std::make_unique<CLocalizer>();
    const PageStaffTable& table = *page.page.StaffTable();
    for (int s = 0; s < table.Count; ++s) {
        const StaffRecord& staff = table.Staves[s];
        const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
        const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
        CLocStave& stave = localizer->GetStave(s);
        stave.m_Params.Set(&staff, &page.page.Descriptor(), (h + 2) / 4 + (h + 16) / 32, (h + 8) / 16 + (h + 2) / 4,
                           false);
        const std::vector<std::int16_t>& list = page.candidates[static_cast<std::size_t>(s)];
        std::vector<SRect> boxes;
        for (std::size_t k = 1; k + 3 < list.size(); k += 4)
            boxes.push_back({list[k], list[k + 1], list[k + 2], list[k + 3]});
        std::sort(boxes.begin(), boxes.end(), [](const SRect& a, const SRect& b) { return a.left > b.left; });
        std::vector<std::int16_t> candidates{static_cast<std::int16_t>(boxes.size())};
        for (const SRect& r : boxes)
            candidates.insert(candidates.end(), {r.left, r.top, r.right, r.bottom});
        stave.AddStemCandidates(page.page, page.buffers, candidates);
        localizer->GetStaveLinkFlags(s).m_bPrevInSystem = s % 2;
        localizer->GetStaveLinkFlags(s).m_bNextInSystem = 1 - s % 2;
    }
    return localizer;
}

void BM_LinksAndPasses(benchmark::State& state)
{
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
        links = localizer->m_CrossLinks.GetLinkCount();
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
        ReviseLocalizedStems(*localizer, page.page);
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
    auto localizer = std::make_unique<CLocalizer>();
    CLocCrossLinkList& table = localizer->m_CrossLinks;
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
