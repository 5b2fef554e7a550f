// Two pages recognised side by side: every stage is called on one page, then
// on the other, and back, and each page ends with exactly what it gets when
// it is analysed alone. The pages differ in everything a stage could keep
// from the page before: an orchestra at 600 dpi and a choir with piano at
// 300 dpi, so size, units, staves and barlines all differ.

#include "engraved_pages.h"

#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/barlines/barline_candidates.h"
#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_detection.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/staff_detection/long_runs.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"
#include "recognition/symbols/wavy_stroke.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const kPageA = "staves_600-1";
const char* const kPageB = "groups-1";

// An engraved page described as the page in recognition.
struct PageInRecognition {
    explicit PageInRecognition(const std::string& name) : image(LoadEngravedPage(name))
    {
        page.Descriptor() = image.Descriptor();
        page.SetResolution(LoadPageTruth(name).value("dpi", 300));
    }

    CTestPage image;
    CRecognitionPage page;
};

// A stage of the analysis of one page; nonzero when it succeeded.
struct Stage {
    const char* name;
    int (*run)(PageInRecognition& p);
};

// The first stages of AnalysePage: the run sets, then the staff table and
// the barline buffers.
int BuildRunSets(PageInRecognition& p)
{
    CRecognitionPage& page = p.page;
    const auto bytes = static_cast<std::size_t>(page.Descriptor().m_nByteSize / 2);
    if (!page.RowRuns().Allocate(bytes) || !page.ColumnRuns().Allocate(bytes))
        return 0;
    return BuildRowRuns(page.Descriptor(), p.image.Bits(), page.RowRuns()) > 0 &&
           BuildColumnRuns(page.Descriptor(), p.image.Bits(), page.ColumnRuns()) > 0;
}

int AllocPageBuffers(PageInRecognition& p)
{
    return p.page.AllocStaffTable() != nullptr && p.page.AllocBarlineBuffer() != nullptr &&
           p.page.AllocSpaceBarlineBuffer() != nullptr;
}

// The stages of AnalysePage one by one.
const std::vector<Stage> kAnalysisStages = {
    {"run sets", BuildRunSets},
    {"page buffers", AllocPageBuffers},
    {"staves and systems", [](PageInRecognition& p) { return FindStaves(p.page); }},
    {"barlines", [](PageInRecognition& p) { return GetBarlines(p.page, nullptr, &IsWavyStrokeRect); }},
};

// The steps of staff detection one by one, on the work stores of the page,
// in the order FindStaves runs them.
int AllocStaffWork(PageInRecognition& p)
{
    return p.page.AllocStaffWorkStore() != nullptr && p.page.AllocLongRunTable() != nullptr &&
           p.page.AllocWorkBlock() != nullptr;
}

LongRunTable& LongRunsOf(PageInRecognition& p)
{
    return *p.page.GetLongRunTable();
}

int BuildAndFreeStaffWork(PageInRecognition& p)
{
    BuildStaffTable(p.page, *p.page.StaffTable(), LongRunsOf(p), *p.page.GetStaffWorkStore());
    SetCurrentStaff(*p.page.StaffTable(), 0);
    p.page.FreeStaffWork();
    return 1;
}

const std::vector<Stage> kStaffDetectionSteps = {
    {"work stores", AllocStaffWork},
    {"long runs", [](PageInRecognition& p) { return FindLongRuns(p.page, LongRunsOf(p)) ? 1 : 0; }},
    {"ends followed",
     [](PageInRecognition& p) {
         ExtendLongRunEnds(p.page, LongRunsOf(p));
         return 1;
     }},
    {"short runs dropped",
     [](PageInRecognition& p) {
         DropShortLongRuns(LongRunsOf(p), FirstShortRunLimit(LongRunsOf(p)));
         return 1;
     }},
    {"runs merged",
     [](PageInRecognition& p) {
         MergeLongRuns(p.page, LongRunsOf(p));
         return 1;
     }},
    {"ends followed twice more",
     [](PageInRecognition& p) {
         ExtendLongRunEnds(p.page, LongRunsOf(p));
         ExtendLongRunEnds(p.page, LongRunsOf(p));
         return 1;
     }},
    {"shorter runs dropped",
     [](PageInRecognition& p) {
         DropShortLongRuns(LongRunsOf(p), SecondShortRunLimit(p.page, LongRunsOf(p)));
         return 1;
     }},
    {"isolated runs dropped",
     [](PageInRecognition& p) {
         DropIsolatedLongRuns(p.page, LongRunsOf(p));
         return 1;
     }},
    {"staff table", BuildAndFreeStaffWork},
};

// Runs `stages` on every page in turn, stage by stage.
void Alternate(const std::vector<Stage>& stages, const std::vector<PageInRecognition*>& pages)
{
    for (const Stage& stage : stages)
        for (PageInRecognition* p : pages)
            ASSERT_NE(stage.run(*p), 0) << stage.name;
}

bool SameBytes(const void* a, const void* b, std::size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

// What a page's recognition left: its run sets, staff table, both barline
// buffers and the column runs of its last scan, record by record.
void ExpectSameResults(CRecognitionPage& page, CRecognitionPage& alone)
{
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "row runs" : "column runs");
        const CRunSet& set = rows ? page.RowRuns() : page.ColumnRuns();
        const CRunSet& expected = rows ? alone.RowRuns() : alone.ColumnRuns();
        ASSERT_EQ(set.Used(), expected.Used());
        EXPECT_TRUE(
            SameBytes(set.Base(), expected.Base(), static_cast<std::size_t>(set.Used()) * 2));
    }
    const PageStaffTable& table = *page.StaffTable();
    const PageStaffTable& expectedTable = *alone.StaffTable();
    EXPECT_EQ(table.Count, expectedTable.Count);
    EXPECT_EQ(table.Current, expectedTable.Current);
    EXPECT_EQ(table.SkewRatio, expectedTable.SkewRatio);
    EXPECT_EQ(table.CurrentRecord - table.Staves,
              expectedTable.CurrentRecord - expectedTable.Staves);
    for (int s = 0; s < kMaxPageStaves; ++s)
        EXPECT_TRUE(SameBytes(&table.Staves[s], &expectedTable.Staves[s], sizeof(StaffRecord)))
            << "staff " << s;
    if (page.BarlineBuffer() != nullptr || alone.BarlineBuffer() != nullptr) {
        ASSERT_NE(page.BarlineBuffer(), nullptr);
        ASSERT_NE(alone.BarlineBuffer(), nullptr);
        for (int s = 0; s < kMaxPageStaves; ++s) {
            EXPECT_TRUE(SameBytes(&page.BarlineBuffer()->blocks[s],
                                  &alone.BarlineBuffer()->blocks[s], sizeof(BarlineBlock)))
                << "barlines of staff " << s;
            EXPECT_TRUE(SameBytes(&page.SpaceBarlineBuffer()->blocks[s],
                                  &alone.SpaceBarlineBuffer()->blocks[s], sizeof(BarlineBlock)))
                << "space barlines of staff " << s;
        }
    }
    EXPECT_TRUE(SameBytes(&page.ScannedRuns(), &alone.ScannedRuns(), sizeof(ColumnRunTable)));
}

// Every stage of the analysis on A, then on B, then the next stage on A...:
// each page ends as AnalysePage leaves it when it analyses that page alone,
// made and analysed before the other page exists.
TEST(PagesSideBySide, AnalysisStagesAlternatingGiveEachPageItsOwnResults)
{
    std::vector<std::unique_ptr<PageInRecognition>> alone;
    for (const char* name : {kPageA, kPageB}) {
        SCOPED_TRACE(name);
        alone.push_back(std::make_unique<PageInRecognition>(name));
        ASSERT_EQ(AnalysePage(alone.back()->page, alone.back()->image.Bits(), nullptr, &IsWavyStrokeRect), 1);
        ASSERT_GT(alone.back()->page.StaffTable()->Count, 0);
    }
    ASSERT_NE(alone[0]->page.RecDpi(), alone[1]->page.RecDpi()) << "the pages differ in resolution";

    PageInRecognition a(kPageA);
    PageInRecognition b(kPageB);
    Alternate(kAnalysisStages, {&a, &b});
    {
        SCOPED_TRACE(kPageA);
        ExpectSameResults(a.page, alone[0]->page);
    }
    SCOPED_TRACE(kPageB);
    ExpectSameResults(b.page, alone[1]->page);
}

// The steps of staff detection alternating between the pages, the long-run
// table, line sets and work block of each staying its own: each page gets
// the staff table that FindStaves gives it alone.
TEST(PagesSideBySide, StaffDetectionStepsAlternatingGiveEachPageItsOwnStaves)
{
    const std::vector<Stage> before = {kAnalysisStages[0], kAnalysisStages[1]};
    std::vector<std::unique_ptr<PageInRecognition>> alone;
    for (const char* name : {kPageA, kPageB}) {
        SCOPED_TRACE(name);
        alone.push_back(std::make_unique<PageInRecognition>(name));
        Alternate(before, {alone.back().get()});
        ASSERT_EQ(FindStaves(alone.back()->page), 1);
        ASSERT_GT(alone.back()->page.StaffTable()->Count, 0);
    }

    PageInRecognition a(kPageA);
    PageInRecognition b(kPageB);
    Alternate(before, {&a, &b});
    Alternate(kStaffDetectionSteps, {&a, &b});
    {
        SCOPED_TRACE(kPageA);
        ExpectSameResults(a.page, alone[0]->page);
    }
    SCOPED_TRACE(kPageB);
    ExpectSameResults(b.page, alone[1]->page);
}

// The per-staff scan of barline detection, one staff at a time: the
// column runs of staff `s` found into the page's ColumnRunTable.
void ScanStaffRuns(PageInRecognition& p, int s, std::vector<std::int16_t>& counts)
{
    PageStaffTable& table = *p.page.StaffTable();
    SetCurrentStaff(table, s);
    StaffRecord& staff = table.Staves[s];
    staff.strokeBase = MeasureStaffStrokeBase(p.page, staff, counts);
    const SRect rect = StaffRectangle(p.page, staff);
    const WindowCounts measured =
        MeasureColumns(p.page, BarWindow{rect.left, rect.top, rect.right, rect.bottom}, counts);
    const int base = staff.strokeBase;
    int threshold = 2 * base - base / 8;
    if (IsHighResolution(p.page))
        threshold = std::max(threshold, 2 * staff.LineSpacing);
    FindColumnRuns(threshold, ToSRect(p.page, measured.window), counts.data(),
                   p.page.ScannedRuns());
}

// Every run of the page's last scan verified as a barline candidate of
// staff `s`: the row each verification writes, kind included.
std::vector<BarlineRow> VerifyScannedRuns(PageInRecognition& p, int s,
                                          std::vector<std::int16_t>& counts)
{
    SetCurrentStaff(*p.page.StaffTable(), s);
    const StaffRecord& staff = p.page.StaffTable()->Staves[s];
    const int margin = staff.LineSpacing + staff.strokeBase / 8;
    std::vector<BarlineRow> rows;
    for (int k = 1; k <= p.page.ScannedRuns().Count(); ++k) {
        BarlineBlock block{};
        VerifyBarlineCandidate(p.page, k, block, 1, margin, counts);
        rows.push_back(block.rows[1]);
    }
    return rows;
}

// The verifiers read a run's neighbours from the column runs of their
// page's last scan: each page's staff is scanned, then the other page's,
// and only then are the runs verified; every page keeps its own runs and
// gets the rows it gets when it scans and verifies alone.
TEST(PagesSideBySide, ColumnRunsOfOnePageAreNotTheOthers)
{
    std::vector<std::unique_ptr<PageInRecognition>> pages;
    std::vector<std::vector<std::int16_t>> counts;
    for (const char* name : {kPageA, kPageB}) {
        pages.push_back(std::make_unique<PageInRecognition>(name));
        Alternate({kAnalysisStages[0], kAnalysisStages[1], kAnalysisStages[2]},
                  {pages.back().get()});
        counts.emplace_back(static_cast<std::size_t>(BarlineCountBufferSize(pages.back()->page)));
    }
    const int staves =
        std::min(pages[0]->page.StaffTable()->Count, pages[1]->page.StaffTable()->Count);
    ASSERT_GT(staves, 0);
    for (int s = 0; s < staves; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        std::vector<std::vector<BarlineRow>> alone;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            ScanStaffRuns(*pages[p], s, counts[p]);
            alone.push_back(VerifyScannedRuns(*pages[p], s, counts[p]));
        }
        for (std::size_t p = 0; p < pages.size(); ++p)
            ScanStaffRuns(*pages[p], s, counts[p]);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p == 0 ? kPageA : kPageB);
            const std::vector<BarlineRow> rows = VerifyScannedRuns(*pages[p], s, counts[p]);
            ASSERT_EQ(rows.size(), alone[p].size());
            EXPECT_TRUE(SameBytes(rows.data(), alone[p].data(), rows.size() * sizeof(BarlineRow)));
        }
    }
}

} // namespace
