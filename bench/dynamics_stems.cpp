// Speed of the dynamics recogniser and of the stem-candidate collector.
//
// The dynamics recogniser on the engraved dynamics page (line spacing 20 at
// 300 dpi), its staves found by FindStaves outside the timing: the page's
// 32 dynamics and pedal marks and 200 other symbol boxes of its truth
// (heads, rests, clefs, accidentals, time signatures), each widened by a
// quarter line spacing, offered to Recognize with the Pedals option.
// Target on one core of a release build: at most 10 ms a page.
//
// The stem collector over the dense piano page (eight piano systems at 300
// dpi): every staff cut into stretches of two staff heights, the bands
// above, around and below each collected. Target: at most 6 ms a page.

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "images/recognition_options.h"
#include "recognition/localizers/dynamics_recognizer.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kOtherBoxes = 200;

// A box offered to the recogniser, with the index in the staff table of the staff it is tried
// against.
struct Candidate {
    LRect rect;
    int staff;
};

// A page read once with its run sets built and its staves found.
struct FoundPage {
    ImageListPtr list;
    CRecognitionPage page;
    // Stays false whenever a step of the constructor fails, and the benchmarks then skip instead
    // of timing a page without staves.
    bool ok = false;

    explicit FoundPage(const std::string& name)
    {
        int code = 0;
        list = ImageLoadFile((std::string(ORVANTA_RECOGNITION_PAGES "/") + name + ".tif").c_str(), &code);
        if (list == nullptr || ImageListCount(list.get()) < 1)
            return;
        ImageRecord* image = ImageListGet(list.get(), 0);
        SetPageDescriptor(page.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
        page.SetResolution(300);
        const auto runBytes = static_cast<std::size_t>(page.Descriptor().m_nByteSize / 2);
        // Order matters in this chain: the staff table and both run sets must have their memory
        // before the runs are built, and the staves are looked for in the built runs. The last
        // test, of at least one staff, is what lets later code read Staves[0].
        ok = page.AllocStaffTable() != nullptr && page.RowRuns().Allocate(runBytes) &&
             page.ColumnRuns().Allocate(runBytes) && RebuildPageRuns(page, ImageGetBits(image)) != 0 &&
             FindStaves(page) != 0 && page.StaffTable() != nullptr && page.StaffTable()->Count > 0;
        // Building the runs again from the same image means the timed code starts from runs that
        // owe nothing to the staff search.
        if (ok)
            RebuildPageRuns(page, ImageGetBits(image));
    }
};

// Adds the boxes to try, taken from the page's truth file. Without a loaded page or that file the
// candidates stay empty, which the benchmark treats as a failed load.
struct DynamicsPage : FoundPage {
    std::vector<Candidate> candidates;
    std::vector<std::int16_t> profile;

    DynamicsPage() : FoundPage("dynamics_20-1")
    {
        std::ifstream file(ORVANTA_RECOGNITION_PAGES "/dynamics_20-1.json");
        if (!ok || !file)
            return;
        const nlohmann::json truth = nlohmann::json::parse(file);
        // Whole-number division: a line spacing of 20 widens each box by 5 on every side.
        const int q = page.StaffTable()->Staves[0].LineSpacing / 4;
        // Appends at most `most` boxes of one kind of symbol; a kind the truth does not list adds
        // none.
        auto take = [&](const char* name, std::size_t most) {
            std::size_t n = 0;
            for (const auto& symbol : truth["symbols"].value(name, nlohmann::json::array())) {
                if (n++ >= most)
                    break;
                const auto& b = symbol["box"];
                // Rounding goes outwards before the widening, so no part of the symbol is cut off:
                // with q = 5, a left edge of 100.4 becomes 95 and a right edge of 110.2 becomes
                // 116.
                const LRect r{static_cast<int>(std::floor(b[0].get<double>())) - q,
                              static_cast<int>(std::floor(b[1].get<double>())) - q,
                              static_cast<int>(std::ceil(b[2].get<double>())) + q,
                              static_cast<int>(std::ceil(b[3].get<double>())) + q};
                // A symbol without a staff counts as staff 0, and an index past the staves found
                // is brought down to the last one, so it stays within the table.
                candidates.push_back({r, std::min(symbol.value("staff", 0), page.StaffTable()->Count - 1)});
            }
        };
        take("DynamicText", 1000);
        take("SustainPedal", 1000);
        const std::size_t marks = candidates.size();
        // The kinds share one allowance of 200, used up in this order. With 32 marks and 150 heads
        // taken, 232 - 182 leaves 50 for the rests; once it reaches 0, later kinds add nothing.
        for (const char* name : {"NoteHead", "Rest", "Clef", "Accidental", "TimeSignature"})
            take(name, marks + kOtherBoxes - candidates.size());
        profile.assign(static_cast<std::size_t>(page.Width()) + 16, 0);
    }
};

void BM_DynamicsRecognize(benchmark::State& state)
{
    bench::DescribeRun(state, "dynamics recognised on the dynamics page",
                       {bench::TimeAtMost(10, "ms")});
    // Static because the library may call this function several times while it settles the number
    // of iterations; the page is then read and its staves found only once.
    static DynamicsPage p;
    if (!p.ok || p.candidates.empty()) {
        state.SkipWithError("the dynamics page did not load");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new localizer for each pass keeps results of the previous pass from influencing this
        // one, and the pause keeps its making out of the time.
        auto localizer = std::make_unique<CLocalizer>();
        localizer->SetSettings({.m_wFlags = kRecPedals});
        state.ResumeTiming();
        CDynamicsRecognizer recognizer(*localizer, p.page, p.profile);
        for (const Candidate& c : p.candidates)
            found += recognizer.Recognize(c.rect, c.staff) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["candidates"] = static_cast<double>(p.candidates.size());
}
BENCHMARK(BM_DynamicsRecognize)->Unit(benchmark::kMillisecond);

void BM_StemCollector(benchmark::State& state)
{
    bench::DescribeRun(state, "stem candidates collected over a page",
                       {bench::TimeAtMost(6, "ms")});
    static FoundPage p("piano-1");
    if (!p.ok) {
        state.SkipWithError("the piano page did not load");
        return;
    }
    const PageStaffTable& table = *p.page.StaffTable();
    // One entry for each column of the page, allocated once here and handed to every Collect call.
    std::vector<std::int16_t> counts(static_cast<std::size_t>(p.page.Width()));
    std::vector<std::int16_t> widths(static_cast<std::size_t>(p.page.Width()));
    CLocalizer localizer;
    int collected = 0;
    for (auto _ : state) {
        for (int s = 0; s < table.Count; ++s) {
            const StaffRecord& staff = table.Staves[s];
            // The first staff has no neighbour above and the last none below; null stands for the
            // missing one.
            const StemCollectorStaves staves{s > 0 ? &table.Staves[s - 1] : nullptr, &staff,
                                             s + 1 < table.Count ? &table.Staves[s + 1] : nullptr};
            // The heights of the outer staff lines at the first break serve for the whole length
            // of the staff.
            const int top = staff.Breaks[0].y[0];
            const int bottom = staff.Breaks[0].y[kStaffLineCount - 1];
            const int h = bottom - top;
            localizer.StemCollector().SetStave(s);
            // With h = 80, a staff from 100 to 500 is cut at 260 and 420, and its last stretch is
            // only 80 wide. A remainder of a single column is left out.
            for (int x = staff.XStart; x + 1 < staff.XEnd; x += 2 * h) {
                const int right = std::min(x + 2 * h, staff.XEnd);
                // This band reaches two staff heights up but stops at the page's top edge: top =
                // 100 and h = 80 would give -60, so it starts at 0. The band below is held to the
                // page height likewise.
                SRect above{static_cast<std::int16_t>(x), static_cast<std::int16_t>(std::max(0, top - 2 * h)),
                            static_cast<std::int16_t>(right), static_cast<std::int16_t>(top)};
                SRect around{static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
                             static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
                SRect below{static_cast<std::int16_t>(x), static_cast<std::int16_t>(bottom),
                            static_cast<std::int16_t>(right),
                            static_cast<std::int16_t>(std::min(p.page.Height(), bottom + 2 * h))};
                localizer.StemCollector().Collect(p.page, localizer.KnownRegions(), staves, counts, widths, above, around,
                                                  below);
            }
            // Runs once the whole staff has been collected, so candidates from different stretches
            // can be compared, and the count is taken from what remains.
            localizer.StemCollector().RemoveContained();
            collected += localizer.StemCollector().Count();
        }
        benchmark::DoNotOptimize(collected);
    }
}
BENCHMARK(BM_StemCollector)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
