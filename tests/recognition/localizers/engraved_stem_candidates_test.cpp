// The stem-candidate collector on pages engraved by LilyPond at 300 and 600
// dpi: each staff cut into its measures at the truth's barlines, the band
// above, around and below each measure collected as the sign driver
// collects them, and every engraved stem held against the candidates.

#include "../barline_truth.h"
#include "../engraved_pages.h"
#include "../symbol_truth.h"

#include "recognition/localizers/localizer.h"
#include "recognition/localizers/stem_collector.h"
#include "../test_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A candidate covers a stem when it lies within this many pixels of the
// stem in x...
constexpr int kCoverSlack = 2;
// ...over at least three quarters of the stem's length.
constexpr int kCoverQuarters = 3;

std::int16_t Short(int v)
{
    return static_cast<std::int16_t>(v);
}

// Every staff's candidates, collected measure by measure: the bands reach
// halfway to the neighbouring staves (two staff heights at the page's
// outer staves).
std::vector<SRect> CollectCandidates(const CRecognitionPage& page, const PageStaffTable& table,
                                     const nlohmann::json& truth)
{
    std::vector<std::int16_t> counts(static_cast<std::size_t>(page.Width()));
    std::vector<std::int16_t> widths(static_cast<std::size_t>(page.Width()));
    auto localizer = std::make_unique<CLocalizer>();
    CLocStemCollector& collector = localizer->StemCollector();
    std::vector<SRect> found;
    for (int s = 0; s < table.Count; ++s) {
        const StaffRecord& staff = table.Staves[s];
        const StemCollectorStaves staves{s > 0 ? &table.Staves[s - 1] : nullptr, &staff,
                                         s + 1 < table.Count ? &table.Staves[s + 1] : nullptr};
        const int top = staff.Breaks[0].y[0];
        const int bottom = staff.Breaks[0].y[kStaffLineCount - 1];
        const int h = bottom - top;
        const int above = s > 0 ? (table.Staves[s - 1].Breaks[0].y[kStaffLineCount - 1] + top) / 2
                                : std::max(0, top - 2 * h);
        const int below = s + 1 < table.Count ? (bottom + table.Staves[s + 1].Breaks[0].y[0]) / 2
                                              : std::min(page.Height(), bottom + 2 * h);
        std::vector<int> cuts{staff.XStart};
        for (const TruthBarline& bar : TruthBarlinesOf(truth, s))
            if (bar.x > cuts.back() + 1 && bar.x < staff.XEnd)
                cuts.push_back(static_cast<int>(bar.x));
        cuts.push_back(staff.XEnd);
        collector.SetStave(s);
        for (std::size_t m = 0; m + 1 < cuts.size(); ++m) {
            const int left = cuts[m];
            const int right = cuts[m + 1];
            const SRect a{Short(left), Short(above), Short(right), Short(top)};
            const SRect b{Short(left), Short(top), Short(right), Short(bottom)};
            const SRect c{Short(left), Short(bottom), Short(right), Short(below)};
            collector.Collect(page, localizer->KnownRegions(), staves, counts, widths, a, b, c);
        }
        collector.RemoveContained();
        for (int i = 0; i < collector.Count(); ++i)
            found.push_back(collector.Rect(i));
    }
    return found;
}

bool Covers(const SRect& candidate, const SRect& stem)
{
    if (candidate.right < stem.left - kCoverSlack || candidate.left > stem.right + kCoverSlack)
        return false;
    const int common = std::min(candidate.bottom, stem.bottom) - std::max(candidate.top, stem.top);
    return 4 * common >= kCoverQuarters * (stem.bottom - stem.top);
}

class EngravedStemCandidates : public ::testing::TestWithParam<const char*>
{
};

TEST_P(EngravedStemCandidates, EveryStemIsCoveredByACandidate)
{
    const CTestPage image = LoadEngravedPage(GetParam());
    const nlohmann::json truth = LoadPageTruth(GetParam());
    CBuiltPage built(image, truth.value("dpi", 300));
    PageStaffTable* table = built.Page().AllocStaffTable();
    ASSERT_NE(table, nullptr);
    FillStaffTableFromTruth(built.Page(), *table, truth);

    const std::vector<SRect> found = CollectCandidates(built.Page(), *table, truth);
    int stems = 0;
    int covered = 0;
    std::string misses;
    for (const TruthSymbol& stem : TruthSymbols(truth, "Stem")) {
        const SRect box = stem.Rounded();
        ++stems;
        if (std::any_of(found.begin(), found.end(), [&](const SRect& c) { return Covers(c, box); }))
            ++covered;
        else
            misses += "\n  " + std::to_string(box.left) + "," + std::to_string(box.top) + " - " +
                      std::to_string(box.right) + "," + std::to_string(box.bottom) + " staff " +
                      std::to_string(stem.staff);
    }
    ASSERT_GT(stems, 0);
    const double recall = double(covered) / stems;
    std::cout << GetParam() << ": stems covered by candidates " << recall << " (" << covered << " of " << stems
              << ", " << found.size() << " candidates)\n";
    // Every page measured 1.0 (at least 0.97 asked).
    EXPECT_GE(recall, 1.0) << misses;
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedStemCandidates,
                         ::testing::Values("beam_links-1", "beam_links_600-1", "chords_20-1", "chords_20_600-1",
                                           "beams_16-1", "beams_26_600-1", "piano-1", "piano_600-1"),
                         EngravedPageTestName);

} // namespace
