// Page analysis of whole engraved pages: staves found by staff detection,
// then their barlines against the truth; and every failure of the
// analysis's allocations with its message, the result 0 and nothing leaked.

#include "barline_truth.h"
#include "engraved_pages.h"

#include "images/image_memory.h"
#include "support/scripted_message_box.h"
#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/symbols/wavy_stroke.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// An engraved page described as the page in recognition.
class CAnalysedPage
{
public:
    explicit CAnalysedPage(const std::string& name)
        : m_truth(LoadPageTruth(name)), m_image(LoadEngravedPage(name))
    {
        m_page.Descriptor() = m_image.Descriptor();
        m_page.SetResolution(m_truth.value("dpi", 300));
    }

    int Analyse() { return AnalysePage(m_page, m_image.Bits(), nullptr, &IsWavyStrokeRect); }
    const nlohmann::json& Truth() const { return m_truth; }
    CRecognitionPage& Page() { return m_page; }

private:
    nlohmann::json m_truth;
    CTestPage m_image;
    CRecognitionPage m_page;
};

class AnalysedPages : public ::testing::TestWithParam<const char*>
{
};

// Staff detection finds the truth's staves, and every staff gets one row
// per barline of the truth crossing it, x within 2u, in order.
TEST_P(AnalysedPages, StavesAndBarlinesOfTheTruth)
{
    CAnalysedPage page(GetParam());
    ASSERT_EQ(page.Analyse(), 1);
    const PageStaffTable* table = page.Page().StaffTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Count, static_cast<int>(page.Truth()["staves"].size()));
    const int u = page.Page().RecUnit();
    for (int s = 0; s < table->Count; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const std::vector<TruthBarline> truth = TruthBarlinesOf(page.Truth(), s);
        const BarlineBlock& block = page.Page().BarlineBuffer()->blocks[s];
        ASSERT_EQ(block.Count() - 1, static_cast<int>(truth.size()));
        for (std::size_t i = 0; i < truth.size(); ++i)
            EXPECT_NEAR(block.rows[i + 1].left, truth[i].x, 2 * u) << "barline " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, AnalysedPages, ::testing::Values("systems-1", "groups-1", "staves-1"),
                         EngravedPageTestName);

// Pages of one-measure scores, each staff ending left of the page's middle:
// no row crosses the central band the long-run scan reads first, so the
// scan looks again through the middle of the page's ink and finds every
// staff of the truth, each line within 2 pixels, without a message, its
// work stores freed.
class LeftHalfStaffPages : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LeftHalfStaffPages, StavesFoundWhereTheInkIs)
{
    CAnalysedPage page(GetParam());
    // The central band starts two probe units (2 RecSixth each) left of the middle.
    constexpr int kBandStartSixths = 4;
    const double bandStart =
        page.Truth()["width"].get<double>() / 2 - kBandStartSixths * page.Page().RecSixth();
    for (const nlohmann::json& staff : page.Truth()["staves"])
        ASSERT_LT(staff["lines"][0]["x2"].get<double>(), bandStart) << "every staff ends left of the band";
    ScriptedMessageBox box;
    EXPECT_EQ(page.Analyse(), 1);
    EXPECT_TRUE(box.Calls().empty());
    const PageStaffTable* table = page.Page().StaffTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Count, static_cast<int>(page.Truth()["staves"].size()));
    for (int s = 0; s < table->Count; ++s) {
        const auto& lines = page.Truth()["staves"][static_cast<std::size_t>(s)]["lines"];
        for (int k = 0; k < kStaffLineCount; ++k)
            EXPECT_NEAR(table->Staves[s].Breaks[0].y[k], lines[k]["y"].get<double>(), 2)
                << "staff " << s << ", line " << k;
    }
    EXPECT_EQ(page.Page().GetLongRunTable(), nullptr);
    EXPECT_EQ(page.Page().GetStaffWorkStore(), nullptr);
    EXPECT_EQ(page.Page().GetWorkBlock(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pages, LeftHalfStaffPages,
                         ::testing::Values("keys-1", "keys-2", "keys-3", "keys-4", "keys-5", "keys-6", "keys-7",
                                           "key_changes-1", "key_changes_one_missing-1",
                                           "key_changes_two_missing-1"),
                         EngravedPageTestName);

// A failing allocation: the `nth` block of `bytes` bytes.
struct AllocationFailure {
    const char* name;
    int which; // 0 run set, 1 staff table, 2 barline buffers, 3 count buffer
    int nth;
    int text;
    int caption;
};

std::size_t BytesOf(const CRecognitionPage& page, int which)
{
    switch (which) {
    case 0:
        return static_cast<std::size_t>(page.Descriptor().m_nByteSize / 2);
    case 1:
        return sizeof(PageStaffTable);
    case 2:
        return sizeof(PageBarlines);
    default:
        return static_cast<std::size_t>(BarlineCountBufferSize(page)) * sizeof(std::int16_t);
    }
}

class AnalysisFailures : public ::testing::TestWithParam<AllocationFailure>
{
};

TEST_P(AnalysisFailures, ReportedOnceAndNothingLeaks)
{
    const AllocationFailure failure = GetParam();
    CAnalysedPage page("systems-1");
    ScriptedMessageBox box;
    const std::size_t bytes = BytesOf(page.Page(), failure.which);
    int seen = 0;
    ImageSetAllocFailure([&](std::size_t asked) { return asked == bytes && ++seen == failure.nth; });
    const int result = page.Analyse();
    ImageSetAllocFailure({});
    EXPECT_EQ(seen, failure.nth) << "the allocation was asked";
    EXPECT_EQ(result, 0);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].textId, failure.text);
    EXPECT_EQ(box.Calls()[0].captionId, failure.caption);
    EXPECT_EQ(box.Calls()[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnalysisFailures,
    ::testing::Values(AllocationFailure{"RowRuns", 0, 1, IDS_REC_RLE_MEMORY, IDS_REC_MESSAGE_CAPTION},
                      AllocationFailure{"ColumnRuns", 0, 2, IDS_REC_RLE_MEMORY, IDS_REC_MESSAGE_CAPTION},
                      AllocationFailure{"StaffTable", 1, 1, IDS_REC_MEMORY, 0},
                      AllocationFailure{"BarlineBuffer", 2, 1, IDS_REC_MEMORY, 0},
                      AllocationFailure{"SpaceBarlineBuffer", 2, 2, IDS_REC_MEMORY, 0},
                      // Staff detection asks once for a block of the count buffer's size.
                      AllocationFailure{"CountBuffer", 3, 2, IDS_REC_BARLINES_MEMORY, IDS_REC_ERROR_CAPTION}),
    [](const ::testing::TestParamInfo<AllocationFailure>& info) { return std::string(info.param.name); });

} // namespace
