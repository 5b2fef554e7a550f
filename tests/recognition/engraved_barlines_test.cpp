// The system-spanning barlines, braces and brackets of pages engraved by
// LilyPond, the staff table filled from the page's truth: piano systems
// under braces, staff groups under brackets with barlines through their
// spaces, a choir whose barlines stop at every staff, single staves.

#include "barline_truth.h"
#include "engraved_pages.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/braces_brackets/braces_brackets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/barlines/space_barlines.h"
#include "recognition/pages/barlines/system_barlines.h"
#include "recognition/symbols/wavy_stroke.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The page in recognition of an engraved page, its staff table filled from
// the truth and both barline buffers allocated.
class CEngravedAnalysis
{
public:
    explicit CEngravedAnalysis(const std::string& name)
        : m_truth(LoadPageTruth(name)), m_page(LoadEngravedPage(name)),
          m_built(m_page, m_truth.value("dpi", 300))
    {
        m_pTable = m_built.Page().AllocStaffTable();
        m_built.Page().AllocBarlineBuffer();
        m_built.Page().AllocSpaceBarlineBuffer();
        FillStaffTableFromTruth(m_built.Page(), *m_pTable, m_truth);
        m_counts.resize(static_cast<std::size_t>(BarlineCountBufferSize(m_built.Page())));
    }

    const nlohmann::json& Truth() const { return m_truth; }
    PageStaffTable& Table() { return *m_pTable; }
    std::vector<std::int16_t>& Counts() { return m_counts; }
    CRecognitionPage& Page() { return m_built.Page(); }

    // The system-spanning steps of barline detection, in their order.
    void FindSpanningBarlines()
    {
        FindSpaceBarlines(m_built.Page(), m_counts, &IsWavyStrokeRect);
        MergeSpaceBarlines(m_built.Page());
        FindSystemBarlines(m_built.Page(), m_counts);
    }

private:
    nlohmann::json m_truth;
    CTestPage m_page;
    CBuiltPage m_built;
    PageStaffTable* m_pTable = nullptr;
    std::vector<std::int16_t> m_counts;
};

class EngravedBarlines : public ::testing::TestWithParam<const char*>
{
};

// Every system whose staves the truth joins by span bars gets one aligned
// row per staff for every barline crossing the staff, its x within
// 2 RecUnit of the truth's, thick where the engraving is at least
// 2 RecUnit wide; those staves are left out of the per-staff scan. The
// other staves are left to it.
TEST_P(EngravedBarlines, SpanningBarlinesOfEveryJoinedSystem)
{
    CEngravedAnalysis page(GetParam());
    page.FindSpanningBarlines();
    const int u = page.Page().RecUnit();
    PageBarlines* barlines = PageBarlineBuffer(page.Page());
    ASSERT_NE(barlines, nullptr);
    int joined = 0;
    for (const auto& system : page.Truth()["systems"]) {
        const int first = system[0].get<int>();
        const bool spanned = system.size() > 1 &&
                             (page.Table().Staves[first].Links & kStaffJoinBelow) != 0;
        for (const auto& index : system) {
            const int s = index.get<int>();
            const StaffRecord& staff = page.Table().Staves[s];
            SCOPED_TRACE("staff " + std::to_string(s));
            if (!spanned) {
                EXPECT_EQ(staff.BarFlags & kBarFlagSpanningWritten, 0) << "left to the per-staff scan";
                continue;
            }
            ++joined;
            EXPECT_NE(staff.BarFlags & kBarFlagSpanningWritten, 0);
            const std::vector<TruthBarline> truth = TruthBarlinesOf(page.Truth(), s);
            const BarlineBlock& block = barlines->blocks[s];
            ASSERT_EQ(block.Count() - 1, static_cast<int>(truth.size()));
            for (std::size_t i = 0; i < truth.size(); ++i) {
                const BarlineRow& row = block.rows[i + 1];
                EXPECT_NEAR(row.left, truth[i].x, 2 * u) << "barline " << i;
                EXPECT_EQ(row.kind, truth[i].width >= 2 * u ? kBarThick : kBarThin) << "barline " << i;
            }
        }
    }
    EXPECT_GT(joined, 0) << "the page has a system joined by span bars";
}

TEST_P(EngravedBarlines, BracesAndBracketsOfTheTruth)
{
    CEngravedAnalysis page(GetParam());
    page.FindSpanningBarlines();
    EXPECT_EQ(FindBracesAndBrackets(page.Page()), 1);
    const std::vector<int> braces = ExpectedGroupWords(page.Truth(), "braces");
    const std::vector<int> brackets = ExpectedGroupWords(page.Truth(), "brackets");
    for (int s = 0; s < page.Table().Count; ++s) {
        EXPECT_EQ(page.Table().Staves[s].BraceWord, braces[s]) << "staff " << s;
        EXPECT_EQ(page.Table().Staves[s].BracketWord, brackets[s]) << "staff " << s;
        EXPECT_EQ(page.Table().Staves[s].BraceAux, 0);
        EXPECT_EQ(page.Table().Staves[s].BracketAux, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedBarlines,
                         ::testing::Values("groups-1", "groups_600-1", "systems-1", "systems_600-1"),
                         EngravedPageTestName);

// A one-staff system gets no brace, even with a brace at its left: on the
// second page LilyPond's brace of a single staff; then the upper staff of
// a piano system cut from the first page with its half of the brace.
TEST(EngravedBraces, OneStaffSystemsGetNone)
{
    {
        CEngravedAnalysis page("groups-2");
        ASSERT_EQ(page.Table().Count, 1);
        ASSERT_EQ(page.Truth()["braces"].size(), 1u) << "LilyPond drew the brace";
        FindBracesAndBrackets(page.Page());
        EXPECT_EQ(page.Table().Staves[0].BraceWord, 0);
        EXPECT_EQ(page.Table().Staves[0].BracketWord, 0);
    }
    const CTestPage whole = LoadEngravedPage("groups-1");
    nlohmann::json truth = LoadPageTruth("groups-1");
    const auto& staves = truth["staves"];
    // Down to the middle of the space between the first system's staves.
    const int cut = static_cast<int>((staves[0]["lines"][4]["y"].get<double>() +
                                      staves[1]["lines"][0]["y"].get<double>()) / 2);
    CTestPage upper(whole.Width(), cut);
    for (int y = 0; y < cut; ++y)
        for (int x = 0; x < whole.Width(); ++x)
            if (whole.Black(x, y))
                upper.SetBlack(x, y, true);
    truth["height"] = cut;
    truth["staves"] = nlohmann::json::array({staves[0]});
    truth["systems"] = nlohmann::json::array({nlohmann::json::array({0})});
    truth["barlines"] = nlohmann::json::array();
    CBuiltPage built(upper, 300);
    PageStaffTable* table = built.Page().AllocStaffTable();
    ASSERT_NE(table, nullptr);
    FillStaffTableFromTruth(built.Page(), *table, truth);
    FindBracesAndBrackets(built.Page());
    EXPECT_EQ(table->Staves[0].BraceWord, 0);
    EXPECT_EQ(table->Staves[0].BracketWord, 0);
}

} // namespace
