// Speed of the time-signature reading on pages engraved by LilyPond at 300
// dpi: the digit reader over the numeric time signatures of the time
// signatures page, and the signature searches of a twelve-staff A4 page
// (the staff-detection page of the recognition tests): its system's time
// signatures after the clefs, and the key and time changes at every
// barline, list 0 as the measure-start scan leaves it (made outside the
// timing).
//
// Targets on one core of a release build:
//   ReadTimeSignatureDigits                      at least 50,000 windows a second
//   RecognizeSystemTimeSignatures and RecognizeSignatureChange at every
//   barline of the twelve-staff page, together   at most 3 ms

#include "bench_target.h"
#include "recognition/localizers/localizer.h"
#include "recognition/signs/clef_search.h"
#include "recognition/signs/measure_columns.h"
#include "recognition/signs/search_bands.h"
#include "recognition/signs/signature_change.h"
#include "recognition/signs/time_digits.h"
#include "recognition/signs/time_signatures.h"
#include "sign_bench_page.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{

SRect TruthBox(const nlohmann::json& box)
{
    SRect r{};
    SetSRect(r, static_cast<int>(std::floor(box[0].get<double>())),
             static_cast<int>(std::floor(box[1].get<double>())),
             static_cast<int>(std::ceil(box[2].get<double>())),
             static_cast<int>(std::ceil(box[3].get<double>())));
    return r;
}

void BM_ReadTimeSignatureDigits(benchmark::State& state)
{
    bench::DescribeRun(state, "time-signature digits read",
                       {bench::AtLeast("items_per_second", 50000, "windows/s")});
    SignPage page("time_signatures_20-1");
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    struct Window {
        int staff;
        SRect rect;
    };
    std::vector<Window> windows;
    for (const auto& t : page.truth["symbols"]["TimeSignature"]) {
        const int s = t["staff"].get<int>();
        const SRect box = TruthBox(t["box"]);
        const StaffBreakpoint& lines = page.table->Staves[s].Breaks[0];
        SRect w{};
        SetSRect(w, box.left - 1, lines.y[0], box.right + 1, lines.y[4]);
        windows.push_back({s, w});
    }
    int read = 0;
    for (auto _ : state) {
        read = 0;
        for (const Window& w : windows) {
            SetCurrentStaff(*page.table, w.staff);
            int numerator = 0;
            int denominator = 0;
            read += ReadTimeSignatureDigits(page.analysis, w.rect, numerator, denominator,
                                            page.lists.m_Projection);
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(windows.size()));
    state.counters["windows"] = static_cast<double>(windows.size());
    state.counters["read"] = read;
}
BENCHMARK(BM_ReadTimeSignatureDigits);

void BM_SignaturesOfTheTwelveStaffPage(benchmark::State& state)
{
    bench::DescribeRun(state, "signature searches of a 12-staff page",
                       {bench::TimeAtMost(3, "ms")});
    SignPage page("staves-1");
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    const int staves = page.table->Count;
    // Each staff's start signs: its clef from the truth; and list 0 after
    // the measure-start scan of each measure that a barline opens.
    std::vector<SignatureRects> starts(static_cast<std::size_t>(staves));
    for (const auto& clef : page.truth["clefs"]) {
        const int s = clef["staff"].get<int>();
        SignatureRects& r = starts[static_cast<std::size_t>(s)];
        if (r.m_Slots[0].right == 0)
            r.m_Slots[0] = TruthBox(clef["box"]);
    }
    struct Barline {
        int staff;
        int x;
        std::vector<std::int16_t> list0;
    };
    std::vector<Barline> barlines;
    for (int s = 0; s < staves; ++s) {
        const StaffRowSet rows = page.Rows(s);
        const BarlineBlock& bars = page.bars[static_cast<std::size_t>(s)];
        RectList(page.lists.m_Strokes).Clear();
        for (std::span<std::int16_t> list :
             {page.lists.m_AboveColumns, page.lists.m_StaffColumns, page.lists.m_BelowColumns})
            RectList(list).Clear();
        for (int m = 2;; ++m) {
            StaffLineSample samples[2];
            MeasureBands bands{};
            if (GetMeasureBands(page.analysis, m, rows, samples, bands, bars) == 0)
                break;
            ScanMeasureBands(page.analysis, rows, page.lists, bands);
            barlines.push_back({s,
                                bars.rows[m - 1].right,
                                {page.lists.m_Strokes.begin(), page.lists.m_Strokes.end()}});
        }
    }
    std::vector<int> keys(static_cast<std::size_t>(staves), 0);
    std::vector<int> times(static_cast<std::size_t>(staves), 0);
    int found = 0;
    for (auto _ : state) {
        CLocalizer localizer;
        std::vector<SignatureRects> rects = starts;
        const SystemSignatures system{0, rects, keys, times};
        RecognizeSystemTimeSignatures(page.analysis, localizer, system, page.lists);
        found = 0;
        for (const Barline& bar : barlines) {
            std::copy(bar.list0.begin(), bar.list0.end(), page.lists.m_Strokes.begin());
            const StaffRowSet rows = page.Rows(bar.staff);
            SignatureRects block{};
            BarlineSigns signs{bar.staff, bar.x, kClefTreble, 0};
            found +=
                RecognizeSignatureChange(page.analysis, localizer, signs, block, rows, page.lists);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["barlines"] = static_cast<double>(barlines.size());
    state.counters["changes"] = found;
}
BENCHMARK(BM_SignaturesOfTheTwelveStaffPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
