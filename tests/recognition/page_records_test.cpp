// The staff table's line positions, the page's buffers and the refusals of
// the run builders.

#include "test_page.h"

#include "images/image_memory.h"
#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/runs/run_lookup.h"
#include "support/scripted_message_box.h"

#include <gtest/gtest.h>

namespace
{

// A staff from x 100 to 300 with breakpoints at 100, 200 and 300: lines
// 10 apart, falling by 20 over the first half and rising by 10 over the
// second.
StaffRecord ThreeBreakStaff()
{
    // Value-initialised, so the breakpoints past the three filled here stay zero and BreakCount
    // alone tells a reader where the list ends.
    StaffRecord staff{};
    staff.XStart = 100;
    staff.XEnd = 300;
    staff.BreakCount = 3;
    const int xs[3] = {100, 200, 300};
    const int tops[3] = {50, 70, 60};
    for (int b = 0; b < 3; ++b) {
        staff.Breaks[b].x = xs[b];
        // Each line keeps its distance of 10 from the one above at every breakpoint: at x 200 the
        // tops entry 70 gives lines at 70, 80, 90 and so on.
        for (int k = 0; k < kStaffLineCount; ++k)
            staff.Breaks[b].y[k] = tops[b] + 10 * k;
    }
    return staff;
}

struct LinesCase {
    // Shown by SCOPED_TRACE, so a failure names the row of the table it came from.
    const char* name;
    int x;
    // 1 only for an x strictly between XStart and XEnd. At an end or beyond it the lookup gives 0
    // but still fills in the lines of the nearest breakpoint.
    int result;
    // The x left in the struct after the call: an x outside the staff is moved to the nearer end,
    // so 20 becomes 100 and 900 becomes 300.
    int x_out;
    int top; // y of the top line; the others follow 10 apart
};

TEST(StaffLines, AtTheEndsAndBetweenTheBreakpoints)
{
    const StaffRecord staff = ThreeBreakStaff();
    const LinesCase cases[] = {
        {"left of the staff", 20, 0, 100, 50},
        {"at XStart: the first breakpoint, x included", 100, 0, 100, 50},
        {"one pixel inside", 101, 1, 101, 50},   // 50 + 20 * 1 / 100 truncated
        {"first half", 150, 1, 150, 60},
        {"at the middle breakpoint", 200, 1, 200, 70},
        {"second half", 250, 1, 250, 65},
        {"one pixel before XEnd", 299, 1, 299, 61}, // 70 - 990 / 100, truncated toward 0
        {"at XEnd: the last breakpoint", 300, 0, 300, 60},
        {"right of the staff", 900, 0, 300, 60},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The struct carries x in and both x and the line positions out. A fresh one for each case
        // keeps the positions of the case before from satisfying the checks.
        StaffBreakpoint lines{};
        lines.x = c.x;
        EXPECT_EQ(GetStaffLinesAt(lines, staff), c.result);
        EXPECT_EQ(lines.x, c.x_out);
        for (int k = 0; k < kStaffLineCount; ++k)
            EXPECT_EQ(lines.y[k], c.top + 10 * k);
    }
}

TEST(StaffLines, TheCurrentStaffOfThePageInAnalysis)
{
    StaffBreakpoint lines{};
    // Set once for both lookups. The call that finds no staff table must leave x at 150, since the
    // later one needs it to give 50 + 20 * 50 / 100 = 60.
    lines.x = 150;
    CRecognitionPage page;
    EXPECT_EQ(GetCurStaffLinesAt(page, lines), 0) << "no staff table";
    PageStaffTable* table = page.AllocStaffTable();
    ASSERT_NE(table, nullptr);
    table->Staves[3] = ThreeBreakStaff();
    // Index 3 is the fourth record, so the count has to be 4 for the table to include it.
    table->Count = 4;
    SetCurrentStaff(*table, 3);
    // The current record is a pointer into the table itself, not a copy, so a later change to
    // Staves[3] is seen through it.
    EXPECT_EQ(table->CurrentRecord, &table->Staves[3]);
    EXPECT_EQ(GetCurStaffLinesAt(page, lines), 1);
    EXPECT_EQ(lines.y[0], 60);
}

TEST(PageBuffers, AreZeroedAtEveryAllocationAndFreedByTheirOwner)
{
    CRecognitionPage page;
    PageBarlines* barlines = page.AllocBarlineBuffer();
    ASSERT_NE(barlines, nullptr);
    // A mark deep inside the buffer shows that the second allocation clears more than its
    // beginning. The check needs kBarThick to be other than zero.
    barlines->blocks[35].rows[149].kind = kBarThick;
    EXPECT_EQ(page.AllocBarlineBuffer(), barlines) << "an allocated buffer is kept";
    EXPECT_EQ(barlines->blocks[35].rows[149].kind, 0) << "and zeroed again";
    ASSERT_NE(page.AllocSpaceBarlineBuffer(), nullptr);
    ASSERT_NE(page.AllocStaffWorkStore(), nullptr);
    ASSERT_NE(page.AllocLongRunTable(), nullptr);
    WorkBlock* work = page.AllocWorkBlock();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(sizeof(work->bytes), 10000u);
    EXPECT_EQ(sizeof(StaffWorkStore) / sizeof(LineSet), 37u);
    // Frees the staff work store, the long run table and the work block together, and leaves the
    // barline buffers to FreeAll. The pointer in work must not be used from here on.
    page.FreeStaffWork();
    EXPECT_EQ(page.GetStaffWorkStore(), nullptr);
    EXPECT_EQ(page.GetLongRunTable(), nullptr);
    EXPECT_EQ(page.GetWorkBlock(), nullptr);
    EXPECT_NE(page.BarlineBuffer(), nullptr);
    page.FreeAll();
    EXPECT_EQ(page.BarlineBuffer(), nullptr);
    EXPECT_EQ(page.SpaceBarlineBuffer(), nullptr);
}

// Two pages side by side keep their own descriptor, units and records: a
// new page has none of the other's, and the units follow its resolution.
TEST(PageBuffers, EveryPageKeepsItsOwn)
{
    CRecognitionPage first;
    EXPECT_EQ(first.RecDpi(), 300) << "until the page's resolution is set";
    EXPECT_EQ(first.RecUnit(), 4);
    EXPECT_EQ(first.RecSixth(), 50);
    first.SetResolution(600);
    SetPageDescriptor(first.Descriptor(), 100, 40, 1);
    ASSERT_TRUE(first.RowRuns().Allocate(64));
    ASSERT_NE(first.AllocStaffTable(), nullptr);
    first.ScannedRuns().fields[0] = 2;

    // Made only after the first page has been filled, so anything the two shared would show up
    // here as a width, a table or a run count.
    CRecognitionPage second;
    second.SetResolution(297);
    EXPECT_EQ(second.RecUnit(), 4);
    // 297 / 6 is 49.5, truncated to 49.
    EXPECT_EQ(second.RecSixth(), 49);
    EXPECT_EQ(second.Width(), 0);
    EXPECT_EQ(PageRowRuns(second), nullptr);
    EXPECT_EQ(second.StaffTable(), nullptr);
    EXPECT_EQ(second.ScannedRuns().Count(), 0);

    // Read again after the second page was set to 297, to show that its resolution did not reach
    // back into this page.
    EXPECT_EQ(first.RecDpi(), 600);
    EXPECT_EQ(first.RecUnit(), 9);
    EXPECT_EQ(first.RecSixth(), 100);
    EXPECT_EQ(first.Width(), 100);
    EXPECT_NE(PageRowRuns(first), nullptr);
    EXPECT_EQ(first.ScannedRuns().Count(), 1);
}

TEST(PageDescriptorValues, BytesPerRowPadToFourBytesAndByteSizeIsSixtyFourBit)
{
    PageDescriptor d;
    SetPageDescriptor(d, 2480, 3508, 1);
    // 2480 pixels take 310 bytes, padded up to 312, the next multiple of 4.
    EXPECT_EQ(d.m_nBytesPerRow, 312);
    EXPECT_EQ(d.m_nByteSize, 312 * 3508);
    SetPageDescriptor(d, 32736, 32758, 0);
    // 32736 pixels are exactly 4092 bytes, already a multiple of 4, so no padding is added.
    EXPECT_EQ(d.m_nBytesPerRow, 4092);
    EXPECT_EQ(d.m_nByteSize, 4092LL * 32758);
    EXPECT_EQ(d.m_nWhiteIsOne, 0);
}

// Sizes, positions and record words are 16-bit: a page whose padded row or
// column could overflow a record is refused before anything is written.
TEST(RunBuilders, RefuseAPageTooLargeForSixteenBitRecords)
{
    struct SizeCase {
        const char* name;
        int width;
        int height;
        bool accepted;
    };
    // Width is limited by the padded row: 32737 pixels need 4093 bytes, padded to 4096, which is
    // 32768 pixels and one more than a signed 16-bit value holds. At 32736 the padded row is no
    // wider than the page.
    const SizeCase cases[] = {
        {"widest page", 32736, 1, true},
        {"one pixel wider", 32737, 1, false},
        {"highest page", 1, 32758, true},
        {"one row higher", 1, 32759, false},
        {"no pixels", 0, 10, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBox box;
        PageDescriptor d;
        SetPageDescriptor(d, c.width, c.height, 1);
        EXPECT_EQ(CheckRunPageSize(d), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(box.Calls().empty());
            continue;
        }
        // Counted before the builders run below, so only the message of CheckRunPageSize is in it.
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].textId, IDS_REC_PAGE_SIZE);
        EXPECT_EQ(box.Calls()[0].Caption(), "ERROR");
        EXPECT_EQ(box.Calls()[0].args[0], std::to_string(c.width));
        CRunSet runs;
        // Far smaller than a refused page of 32737 pixels claims to be, so a builder has to refuse
        // before it reads any pixels.
        std::uint8_t bits[4] = {};
        EXPECT_EQ(BuildRowRuns(d, bits, runs), 0);
        EXPECT_EQ(BuildColumnRuns(d, bits, runs), 0);
        EXPECT_EQ(runs.Capacity(), 0u) << "nothing allocated for a refused page";
    }
}

// A run set that cannot grow says so with the quoted text and the builder
// returns 0; the growth itself is counted from the capacity in 64 bits.
TEST(RunBuilders, AFailedGrowthShowsTheMemoryMessageAndReturnsZero)
{
    CTestPage page(100, 40);
    const PageDescriptor d = page.Descriptor();
    for (const bool columns : {false, true}) {
        SCOPED_TRACE(columns ? "columns" : "rows");
        ScriptedMessageBox box;
        CRunSet runs;
        // The starting capacity is allocated before the failure is installed, so what fails later
        // is the builder's own request for more.
        ASSERT_TRUE(runs.Allocate(static_cast<std::size_t>(d.m_nByteSize / 2)));
        std::int64_t words = 0;
        {
            // Only requests above 100000 bytes fail, which the growth step must exceed for this
            // test to work.
            ImageSetAllocFailure([](std::size_t bytes) { return bytes > 100000; });
            words = columns ? BuildColumnRuns(d, page.Bits(), runs) : BuildRowRuns(d, page.Bits(), runs);
            // Cleared before the checks, because a failing ASSERT leaves the test at once and
            // would otherwise leave the failure installed for later tests.
            ImageSetAllocFailure({});
        }
        EXPECT_EQ(words, 0);
        ASSERT_EQ(box.Calls().size(), 1u);
        EXPECT_EQ(box.Calls()[0].Text(),
                  "Not enought memory. Check whether you really process music notation sheet and "
                  "whether staffline are horizaonally oriented");
        EXPECT_EQ(box.Calls()[0].Caption(), "ERROR");
        EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
    }
}

TEST(RunBuilders, GrowByTheirStepsKeepingWhatWasWritten)
{
    CTestPage page(100, 40);
    page.SetBlack(3, 0, true);
    const PageDescriptor d = page.Descriptor();
    CRunSet rows;
    CRunSet columns;
    ASSERT_TRUE(rows.Allocate(static_cast<std::size_t>(d.m_nByteSize / 2)));
    ASSERT_TRUE(columns.Allocate(static_cast<std::size_t>(d.m_nByteSize / 2)));
    EXPECT_GT(BuildRowRuns(d, page.Bits(), rows), 0);
    EXPECT_GT(BuildColumnRuns(d, page.Bits(), columns), 0);
    // Exactly one step is added to the starting capacity. Growing twice, or by doubling, would
    // fail here, and each builder is held to its own step constant.
    EXPECT_EQ(rows.Capacity(), static_cast<std::size_t>(d.m_nByteSize / 2) + kRowRunsGrowBytes);
    EXPECT_EQ(columns.Capacity(),
              static_cast<std::size_t>(d.m_nByteSize / 2) + kColumnRunsGrowBytes);
}

} // namespace
