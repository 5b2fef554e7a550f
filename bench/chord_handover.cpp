// Speed of the last steps a recognised chord takes on the dense piano page
// of the recognition tests (eight piano systems at 300 dpi, 2480 x 3508:
// 386 stems): its stems loaded from the truth's stem boxes, linked,
// localized and settled by the passes outside the timing; then timed, the
// final check of every stem (with its marks above and below), every chord
// handed over into a document's page with one stave a staff, and every
// chord blanked on the page mask.
//
// Target on one core of a release build: at most 20 ms a page (for the
// ~600 chords of a denser page), the store's insertions included.

#include "bench_target.h"
#include "document_page.h"
#include "loaded_localizer.h"

#include "recognition/localizers/loc_passes.h"
#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_passes.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/symbols/page_mask.h"
#include "recognition/symbols/stave_selection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using stem_bench::LoadedLocalizer;
using stem_bench::StemPage;
using stem_bench::ThePage;

constexpr int kStavesPerSystem = 2;
// The mask's staff-line strips, cut 2^3 times between breakpoints.
constexpr int kMaskLevels = 3;

std::int16_t Edge(int v)
{
    return static_cast<std::int16_t>(v);
}

// A document whose one page holds a stave at every staff of the page, two
// to a system; cursor 0 on the page.
struct StaveDocument : BenchDocumentPage {
    bool ok = false;

    explicit StaveDocument(const PageStaffTable& table)
    {
        if (!Start())
            return;
        ScoreHeader* header = doc.GetHeader();
        const auto top = [&](int s) { return table.Staves[s].Breaks[0].y[0]; };
        const auto bottom = [&](int s) { return table.Staves[s].Breaks[0].y[kStaffLineCount - 1]; };
        for (int first = 0; first + kStavesPerSystem <= table.Count; first += kStavesPerSystem) {
            const StaffRecord& staff = table.Staves[first];
            InsertSystem(header, context, kSelectNext,
                         {Edge(staff.XStart), Edge(top(first)), Edge(staff.XEnd),
                          Edge(bottom(first + kStavesPerSystem - 1))});
            for (int s = first; s < first + kStavesPerSystem; ++s)
                if (InsertStave(context, kSelectNext,
                                {Edge(table.Staves[s].XStart), Edge(top(s)), Edge(table.Staves[s].XEnd),
                                 Edge(bottom(s))}) != 1)
                    return;
            UnselectStave(context, 0);
        }
        Finish(kStavesPerSystem);
        ok = true;
    }
};

// The page's stems settled by the passes, as the final check finds them.
std::unique_ptr<CLocalizer> SettledLocalizer(StemPage& page)
{
    auto localizer = LoadedLocalizer(page);
    LocLinkBeams(*localizer, page.page);
    for (int s = 0; s < localizer->CountStaves(); ++s)
        localizer->GetStave(s).LocalizeStems(page.page, false);
    SettleLocalizedStems(*localizer, page.page);
    return localizer;
}

void BM_ChordHandOver(benchmark::State& state)
{
    bench::DescribeRun(state, "final check, hand-over and masking of a page of chords",
                       {bench::TimeAtMost(20, "ms")});
    StemPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    // The mask whitens a copy of the page, never the page itself.
    RecognitionJob job;
    job.m_pImage = ImageListGet(page.list.get(), 0);
    ImageRecordPtr copy;
    {
        CLocPageMask first;
        first.Init(page.page, job, *page.page.StaffTable(), kMaskLevels);
        copy = first.CopyPage();
    }
    if (copy == nullptr) {
        state.SkipWithError("no copy of the page");
        return;
    }
    job.m_pImage = copy.get();
    int chords = 0;
    int stored = 0;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto localizer = SettledLocalizer(page);
        auto document = std::make_unique<StaveDocument>(*page.page.StaffTable());
        if (!document->ok) {
            state.SkipWithError("the document's page could not be made");
            return;
        }
        CLocPageMask& mask = localizer->Mask();
        mask.Init(page.page, job, *page.page.StaffTable(), kMaskLevels);
        mask.SetNoClip(true);
        state.ResumeTiming();

        FinalStemCheck(*localizer, page.page, false);
        chords = 0;
        stored = 0;
        for (int s = 0; s < localizer->CountStaves(); ++s) {
            if (SelectStaveByPageIndex(document->context, 0, s) == 0)
                continue;
            CLocStave& stave = localizer->GetStave(s);
            for (int k = 0; k < stave.GetStemCount(); ++k) {
                CLocStem& stem = stave.GetStem(k);
                stem.StoreChordToVov(document->context, 0, stave.m_Params, 0, -1, 0, 0, nullptr);
                stem.MarkOnMask(mask, 0, stave.m_Params);
                ++chords;
                stored += stem.m_bStored;
            }
        }
        benchmark::DoNotOptimize(stored);

        state.PauseTiming();
        written = document->Count("vrte");
        document.reset();
        localizer.reset();
        state.ResumeTiming();
    }
    state.counters["chords"] = chords;
    state.counters["stored"] = stored;
    state.counters["written"] = written;
}
// Each run settles the page and builds the document outside the timing, so
// the runs are few.
BENCHMARK(BM_ChordHandOver)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
