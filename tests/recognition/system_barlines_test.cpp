// The system-spanning barlines on systems drawn pixel by pixel: the
// candidates in the spaces, the connector and side tests, the merge in both
// alignment modes, and the verification through the system with its
// straightness test, votes and bounds.

#include "staff_raster.h"

#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_not_note.h"
#include "recognition/pages/barlines/space_barlines.h"
#include "recognition/pages/systems/staff_connector.h"
#include "recognition/pages/barlines/system_barlines.h"
#include "recognition/pages/barlines/thin_symbol_test.h"
#include "recognition/symbols/wavy_stroke.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Staves of a system: lines 2 rows thick and 20 apart from column 100 to
// 900, a staff every `pitch` rows from row 100 (a space of pitch - 82).
std::vector<RasterStaff> SystemStaves(int count, int pitch = 140)
{
    std::vector<RasterStaff> staves;
    for (int s = 0; s < count; ++s)
        staves.push_back(RasterStaff{100, 900, 100 + s * pitch});
    return staves;
}

// Their records, joined at the left end (Flags), and by barlines at the
// right end (Links) when `linked`; strokeBase 10.
std::vector<StaffRecord> JoinedRecords(const std::vector<RasterStaff>& staves, bool linked)
{
    std::vector<StaffRecord> records;
    for (std::size_t s = 0; s < staves.size(); ++s) {
        StaffRecord record = MakeStaffRecord(staves[s], 10);
        std::int32_t join = 0;
        if (s > 0)
            join |= kStaffJoinAbove;
        if (s + 1 < staves.size())
            join |= kStaffJoinBelow;
        record.Flags = join | kStaffLeftStroke;
        record.Links = linked ? join : 0;
        records.push_back(record);
    }
    return records;
}

CTestPage DrawnPage(const std::vector<RasterStaff>& staves, int height)
{
    CTestPage page(1000, height);
    for (const RasterStaff& staff : staves)
        DrawStaff(page, staff);
    return page;
}

// A barline through every staff of the system and the spaces between them.
void SystemLine(CTestPage& page, const std::vector<RasterStaff>& staves, int left, int right)
{
    FillBlack(page, left, staves.front().top, right, staves.back().Bottom() + 2);
}

// The rows of a block, as (left, right, kind).
struct RowView {
    int left;
    int right;
    int kind;
    bool operator==(const RowView&) const = default;
};
std::vector<RowView> Rows(const BarlineBlock& block)
{
    std::vector<RowView> rows;
    for (int i = 1; i < std::min(block.Count(), kBarlineRowsPerStaff); ++i)
        rows.push_back(RowView{block.rows[i].left, block.rows[i].right, block.rows[i].kind});
    return rows;
}
void PrintTo(const RowView& row, std::ostream* os)
{
    *os << "[" << row.left << "-" << row.right << " kind " << row.kind << "]";
}

TEST(SpaceBarlines, LinesThroughTheSpaceBracketsAndTheStaffStart)
{
    const std::vector<RasterStaff> staves = SystemStaves(2);
    CTestPage page = DrawnPage(staves, 400);
    SystemLine(page, staves, 100, 103); // the system's start bar
    FillBlack(page, 80, 100, 86, 322);  // a bracket line left of the start
    SystemLine(page, staves, 500, 503); // thin
    SystemLine(page, staves, 700, 712); // thick
    CRasterAnalysis analysis(page, JoinedRecords(staves, true));
    FindSpaceBarlines(analysis.Page(), analysis.Counts(), &IsWavyStrokeRect);
    EXPECT_EQ(Rows(analysis.SpaceBarlines().blocks[1]),
              (std::vector<RowView>{{80, 86, kBarConnector}, {100, 103, kSpaceThin},
                                    {500, 503, kSpaceThin}, {700, 712, kSpaceThick}}));
    EXPECT_EQ(analysis.SpaceBarlines().blocks[1].rows[3].top, 180 + 4) << "RecUnit below the upper staff";
    EXPECT_EQ(analysis.SpaceBarlines().blocks[1].rows[3].bottom, 240 - 4) << "the line fills the space";
    EXPECT_EQ(analysis.Staff(0).BarFlags, kBarFlagTwoBelow);
    EXPECT_EQ(analysis.Staff(1).BarFlags, kBarFlagTwoAbove);
    // The bracket's row lies left of the staff start and is never merged.
    MergeSpaceBarlines(analysis.Page());
    EXPECT_EQ(Rows(analysis.SpaceBarlines().blocks[0]),
              (std::vector<RowView>{{100, 103, kBarThick}, {500, 503, kBarThick}, {700, 712, kBarThick}}));
    EXPECT_EQ(analysis.Staff(0).AlignMode, kAlignByOffsets);
}

TEST(SpaceBarlines, BarlinesStoppingAtTheStavesLeaveNoInterStaffRows)
{
    const std::vector<RasterStaff> staves = SystemStaves(3);
    CTestPage page = DrawnPage(staves, 500);
    for (const RasterStaff& staff : staves)
        for (const int x : {300, 500, 700})
            FillBlack(page, x, staff.top, x + 3, staff.Bottom() + 2);
    // Joined at the left, checked at the right as system detection leaves
    // a group whose staves are not connected there.
    std::vector<StaffRecord> records = JoinedRecords(staves, true);
    for (StaffRecord& record : records)
        record.Links |= kLinkCheckDue;
    CRasterAnalysis analysis(page, records);
    FindSpaceBarlines(analysis.Page(), analysis.Counts(), &IsWavyStrokeRect);
    for (int s = 1; s < 3; ++s)
        EXPECT_LE(analysis.SpaceBarlines().blocks[s].Count(), 1) << "space above staff " << s;
    MergeSpaceBarlines(analysis.Page());
    FindSystemBarlines(analysis.Page(), analysis.Counts());
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(analysis.Staff(s).BarFlags & kBarFlagSpanningWritten, 0)
            << "staff " << s << " is left to the per-staff scan";
        EXPECT_EQ(analysis.Staff(s).Links & (kStaffJoinAbove | kStaffJoinBelow | kLinkCheckDue), 0);
        EXPECT_EQ(analysis.Barlines().blocks[s].Count(), 1);
    }
}

// A thin-symbol test that finds a symbol in every window, one that answers
// only in its high byte, and one that counts its calls.
int g_thinSymbolCalls = 0;
int SymbolEverywhere(const CRecognitionPage&, const SRect&)
{
    ++g_thinSymbolCalls;
    return 0x101;
}
int HighByteOnly(const CRecognitionPage&, const SRect&)
{
    ++g_thinSymbolCalls;
    return 0x100;
}

TEST(SpaceBarlines, AThinSymbolInTheWindowDropsTheCandidate)
{
    const std::vector<RasterStaff> staves = SystemStaves(2);
    CTestPage page = DrawnPage(staves, 400);
    SystemLine(page, staves, 500, 503);
    struct Case {
        const char* name;
        ThinSymbolTest test;
        std::size_t rows;
    };
    for (const Case& c : {Case{"no classifier", nullptr, 1}, Case{"a symbol", SymbolEverywhere, 0},
                          Case{"nothing in the low byte", HighByteOnly, 1}}) {
        g_thinSymbolCalls = 0;
        CRasterAnalysis analysis(page, JoinedRecords(staves, true));
        FindSpaceBarlines(analysis.Page(), analysis.Counts(), c.test);
        EXPECT_EQ(Rows(analysis.SpaceBarlines().blocks[1]).size(), c.rows) << c.name;
        if (c.test != nullptr) {
            EXPECT_EQ(g_thinSymbolCalls, 1) << c.name << ": asked once, for the line's window";
        }
    }
}

// A picture for the connector test: a line of `height` rows at columns
// 418..420 of a window 400..440 from row 200; `left` and `right` black rows
// from the window's top in every column of the two sides.
struct ConnectorCase {
    const char* name;
    int leftDark;
    int rightDark;
    int xEnd;
    int result;
    bool headBelow = false; // a note head on the left in the lower half
};

TEST(StaffConnector, EndsDarkSidesAndHalves)
{
    const ConnectorCase cases[] = {
        {"a clean line", 0, 0, 900, kConnector},
        {"dark sides, the darker below a spacing and a quarter", 20, 29, 900, kGreySides},
        {"dark sides, the darker beyond", 20, 31, 900, kDarkSides},
        {"dark sides alike are no reason to reject", 29, 29, 900, kConnector},
        {"dark sides, but the line ends at the staff's end", 20, 31, 430, kConnector},
        {"a note head beside the line's lower half", 0, 0, 900, kNoConnector, true},
    };
    for (const ConnectorCase& c : cases) {
        CTestPage page(1000, 400);
        FillBlack(page, 418, 200, 421, 300);
        FillBlack(page, 400, 204, 418, 204 + c.leftDark);
        FillBlack(page, 421, 204, 440, 204 + c.rightDark);
        if (c.headBelow)
            FillBlack(page, 404, 262, 418, 280);
        RasterStaff drawn{100, c.xEnd, 100, 24};
        StaffRecord staff = MakeStaffRecord(drawn, 10);
        CRasterAnalysis analysis(page, {staff});
        EXPECT_EQ(TestStaffConnector(analysis.Page(), staff, BarWindow{400, 200, 440, 300}, 24,
                                     analysis.Counts()),
                  c.result)
            << c.name;
    }
}

// CompareSideColumns and TestBarlineNotNote on a line through a staff,
// sides darkened in every column within the staff.
TEST(BarlineNotNote, SideColumnsAndBands)
{
    struct Case {
        const char* name;
        int leftDark;
        int rightDark;
        int sides;
        int notNote;
        bool beamAbove = false;
    };
    const Case cases[] = {
        {"a clean barline", 0, 0, 1, 1},
        {"the darker side a little above the lines' crossing", 4, 0, kSidesGrey, kSidesGrey},
        {"both sides dark alike", 8, 8, kSidesDark, 0},
        {"a beam above the staff", 0, 0, 1, -1, true},
    };
    for (const Case& c : cases) {
        const RasterStaff drawn{};
        CTestPage page(1000, 300);
        DrawStaff(page, drawn);
        FillBlack(page, 500, 100, 503, 182);
        FillBlack(page, 480, 104, 500, 104 + c.leftDark);
        FillBlack(page, 503, 104, 520, 104 + c.rightDark);
        if (c.beamAbove)
            FillBlack(page, 440, 60, 560, 100);
        CRasterAnalysis analysis(page, {MakeStaffRecord(drawn, 10)});
        const BarlineRow row{500, 96, 503, 184, kBarThin};
        EXPECT_EQ(
            CompareSideColumns(analysis.Page(), analysis.Staff(0), row, 20, analysis.Counts()),
            c.sides)
            << c.name;
        EXPECT_EQ(TestBarlineNotNote(analysis.Page(), analysis.Staff(0), row, analysis.Counts()),
                  c.notNote)
            << c.name;
    }
}

// Candidates of the spaces above staves 1 and 2, written by hand.
void SetCandidates(BarlineBlock& block, const std::vector<RowView>& rows, int top)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        block.rows[i + 1] = BarlineRow{static_cast<std::int16_t>(rows[i].left), static_cast<std::int16_t>(top),
                                       static_cast<std::int16_t>(rows[i].right),
                                       static_cast<std::int16_t>(top + 40),
                                       static_cast<std::int16_t>(rows[i].kind)};
    block.rows[0].left = static_cast<std::int16_t>(rows.size() + 1);
}

struct MergeCase {
    const char* name;
    int slant;          // rows the top line drops from the first breakpoint to the last
    int secondStart;    // XStart of the second staff (the others start at 100)
    std::vector<RowView> above1;
    std::vector<RowView> above2;
    int alignMode;
    std::vector<RowView> merged;
};

TEST(MergeSpaceBarlines, CandidatesWithinTheToleranceCountOnce)
{
    const MergeCase cases[] = {
        {"level staves: less than 6 pixels apart once, further apart twice", 0, 100,
         {{500, 503, 2}, {700, 703, 2}}, {{505, 508, 2}, {520, 523, 4}, {705, 708, 2}}, kAlignByOffsets,
         {{500, 503, 4}, {520, 523, 4}, {700, 703, 4}}},
        {"rejected and left-of-start rows are passed over", 0, 100, {{60, 70, kBarConnector}, {300, 303, 0}},
         {{400, 403, 2}}, kAlignByOffsets, {{400, 403, 4}}},
        // Inverse slopes 100, 99 and 100: the rows 90 and 230 below the
        // reference project 1 and 2 pixels right, within the tolerance.
        {"a staff starting 2 RecUnit to the right: aligned by the slope", 8, 108, {{500, 503, 2}},
         {{500, 503, 2}}, kAlignBySlope, {{499, 504, 4}}},
        // The second staff starts 6 pixels right and ends with the first:
        // its rows are offset by 5 near the start, 0 near the end.
        {"offsets interpolated along the staff", 0, 106, {{150, 153, 2}, {850, 853, 2}}, {},
         kAlignByOffsets, {{145, 158, 4}, {850, 853, 4}}},
    };
    for (const MergeCase& c : cases) {
        std::vector<RasterStaff> staves = SystemStaves(3);
        std::vector<StaffRecord> records = JoinedRecords(staves, true);
        records[1].XStart = records[1].Breaks[0].x = c.secondStart;
        for (StaffRecord& record : records)
            for (int k = 0; k < kStaffLineCount; ++k)
                record.Breaks[2].y[k] += c.slant;
        CRasterAnalysis analysis(CTestPage(1000, 500), records);
        SetCandidates(analysis.SpaceBarlines().blocks[1], c.above1, 186);
        SetCandidates(analysis.SpaceBarlines().blocks[2], c.above2, 326);
        MergeSpaceBarlines(analysis.Page());
        EXPECT_EQ(analysis.Staff(0).AlignMode, c.alignMode) << c.name;
        EXPECT_EQ(Rows(analysis.SpaceBarlines().blocks[0]), c.merged) << c.name;
        EXPECT_EQ(analysis.SpaceBarlines().blocks[0].rows[1].top, 96) << c.name << ": the reference y";
    }
}

TEST(MergeSpaceBarlines, InverseSlopesAndOffsets)
{
    std::vector<RasterStaff> staves = SystemStaves(2);
    std::vector<StaffRecord> records = JoinedRecords(staves, true);
    records[1].XStart = 110;
    records[1].XEnd = 880;
    for (int k = 0; k < kStaffLineCount; ++k)
        records[1].Breaks[2].y[k] -= 8;
    CRasterAnalysis analysis(CTestPage(1000, 400), records);
    MergeSpaceBarlines(analysis.Page());
    EXPECT_EQ(analysis.Staff(0).Drift, 0) << "the system's first staff, level";
    EXPECT_EQ(analysis.Staff(1).Drift, (770 + 4) / -8) << "x per y of the top line, rounded";
    EXPECT_EQ(analysis.Staff(1).StartOffset, 10);
    EXPECT_EQ(analysis.Staff(1).EndOffset, -20);
    EXPECT_EQ(analysis.Staff(0).AlignMode, kAlignBySlope) << "the end moves by 20";
}

TEST(MergeSpaceBarlines, TheMergedListStopsAtTheBlocksCapacity)
{
    std::vector<RasterStaff> staves = SystemStaves(3);
    CRasterAnalysis analysis(CTestPage(1000, 500), JoinedRecords(staves, true));
    // 149 candidates in each space, 20 pixels apart, the two spaces' 10
    // apart: 298 distinct candidates for a block of 149 rows.
    std::vector<RowView> above1;
    std::vector<RowView> above2;
    for (int i = 0; i < kBarlineRowsPerStaff - 1; ++i) {
        above1.push_back(RowView{120 + 20 * i, 121 + 20 * i, 2});
        above2.push_back(RowView{130 + 20 * i, 131 + 20 * i, 2});
    }
    SetCandidates(analysis.SpaceBarlines().blocks[1], above1, 186);
    SetCandidates(analysis.SpaceBarlines().blocks[2], above2, 326);
    const BarlineBlock next = analysis.SpaceBarlines().blocks[1];
    MergeSpaceBarlines(analysis.Page());
    const BarlineBlock& merged = analysis.SpaceBarlines().blocks[0];
    EXPECT_EQ(merged.Count(), kBarlineRowsPerStaff);
    EXPECT_EQ(merged.rows[kBarlineRowsPerStaff - 1].left, 120 + 10 * (kBarlineRowsPerStaff - 2));
    const BarlineBlock& after = analysis.SpaceBarlines().blocks[1];
    EXPECT_EQ(after.rows[0].left, next.rows[0].left) << "nothing written past the block";
    EXPECT_EQ(after.rows[0].kind, next.rows[0].kind);
    for (int i = 1; i < kBarlineRowsPerStaff; ++i)
        EXPECT_EQ(after.rows[i].left, next.rows[i].left) << "the next staff's candidate " << i;
}

// A system of staves with its merged candidate at 500 written by hand, and
// BarFlags as the space step would leave them.
class SystemVerification : public ::testing::Test
{
protected:
    void Build(int staves, void (*draw)(CTestPage&, const std::vector<RasterStaff>&))
    {
        m_staves = SystemStaves(staves);
        CTestPage page = DrawnPage(m_staves, m_staves.back().Bottom() + 120);
        draw(page, m_staves);
        std::vector<StaffRecord> records = JoinedRecords(m_staves, true);
        for (std::size_t s = 0; s < records.size(); ++s)
            records[s].BarFlags = (s > 0 ? kBarFlagTwoAbove : 0) | (s + 1 < records.size() ? kBarFlagTwoBelow : 0);
        m_pAnalysis = std::make_unique<CRasterAnalysis>(page, records);
        BarlineBlock& merged = m_pAnalysis->SpaceBarlines().blocks[0];
        merged.rows[1] = BarlineRow{500, 96, 503, 136, kBarThick};
        merged.rows[0].left = 2;
        for (int s = 0; s < staves; ++s)
            m_pAnalysis->Barlines().blocks[s].rows[0].left = 1;
    }
    int Count(int staff) { return m_pAnalysis->Barlines().blocks[staff].Count(); }

    std::vector<RasterStaff> m_staves;
    std::unique_ptr<CRasterAnalysis> m_pAnalysis;
};

TEST_F(SystemVerification, AStraightLineIsCommittedToEveryStaff)
{
    Build(4, [](CTestPage& page, const std::vector<RasterStaff>& staves) { SystemLine(page, staves, 500, 503); });
    VerifySystemBarline(m_pAnalysis->Page(), 1, 0, 4, 100, 0, m_pAnalysis->Counts());
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(Count(s), 2) << "staff " << s;
        const BarlineRow& row = m_pAnalysis->Barlines().blocks[s].rows[1];
        EXPECT_EQ(row.left, 500);
        EXPECT_EQ(row.right, 503);
        EXPECT_EQ(row.kind, kBarThin);
        EXPECT_EQ(row.top, m_staves[s].top - 4);
        EXPECT_EQ(row.bottom, m_staves[s].Bottom() + 4);
        EXPECT_NE(m_pAnalysis->Staff(s).BarFlags & kBarFlagSpanningWritten, 0);
    }
}

TEST_F(SystemVerification, ASlantingLineIsDropped)
{
    // 10 pixels further right at every staff, each piece reaching halfway
    // into the spaces beside its staff (so that the votes pass): the
    // deviations from the system's mean reach three quarters of a spacing.
    Build(4, [](CTestPage& page, const std::vector<RasterStaff>& staves) {
        for (std::size_t s = 0; s < staves.size(); ++s) {
            const int x = 500 + 10 * static_cast<int>(s);
            const int top = s == 0 ? staves[s].top : staves[s].top - 29;
            const int bottom = s + 1 == staves.size() ? staves[s].Bottom() + 2 : staves[s].Bottom() + 31;
            FillBlack(page, x, top, x + 3, bottom);
        }
    });
    VerifySystemBarline(m_pAnalysis->Page(), 1, 0, 4, 100, 0, m_pAnalysis->Counts());
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Count(s), 1) << "staff " << s << ": nothing committed";
}

TEST_F(SystemVerification, AStemFromABeamToAHeadInTheNextStaffIsNoBarline)
{
    // A cross-staff stem: from a beam a spacing and a half below the upper
    // staff's top line to a head half a spacing above the lower staff's
    // middle line. It runs more than two spacings over each staff's lines'
    // crossing, but crosses neither staff.
    Build(2, [](CTestPage& page, const std::vector<RasterStaff>& staves) {
        FillBlack(page, 500, staves[0].top + 30, 503, staves[1].top + 50);
    });
    VerifySystemBarline(m_pAnalysis->Page(), 1, 0, 2, 100, 0, m_pAnalysis->Counts());
    EXPECT_EQ(Count(0), 1) << "nothing committed";
    EXPECT_EQ(Count(1), 1);
}

// Staves of eight whose line stops at them with no candidates above or
// below: each fails the continuation test. n/4 = 2 failures are spared.
void EightStavesFailing(int failing)
{
    SCOPED_TRACE(failing);
    std::vector<RasterStaff> staves = SystemStaves(8);
    CTestPage page = DrawnPage(staves, staves.back().Bottom() + 120);
    SystemLine(page, staves, 500, 503);
    std::vector<StaffRecord> records = JoinedRecords(staves, true);
    for (std::size_t s = 0; s < records.size(); ++s)
        records[s].BarFlags = kBarFlagTwoAbove | kBarFlagTwoBelow;
    for (int f = 0; f < failing; ++f) {
        const int s = 1 + 2 * f; // staves 1, 3, 5: their spaces whitened
        FillWhite(page, 490, staves[s].top - 40, 520, staves[s].top - 2);
        FillWhite(page, 490, staves[s].Bottom() + 2, 520, staves[s].Bottom() + 42);
        records[s].BarFlags = 0;
    }
    CRasterAnalysis analysis(page, records);
    BarlineBlock& merged = analysis.SpaceBarlines().blocks[0];
    merged.rows[1] = BarlineRow{500, 96, 503, 136, kBarThick};
    merged.rows[0].left = 2;
    for (int s = 0; s < 8; ++s)
        analysis.Barlines().blocks[s].rows[0].left = 1;
    VerifySystemBarline(analysis.Page(), 1, 0, 8, 100, 0, analysis.Counts());
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(analysis.Barlines().blocks[s].Count(), failing <= 2 ? 2 : 1) << "staff " << s;
}

TEST(SystemVerificationVotes, TwoFailuresOfEightAreSparedThreeAreNot)
{
    EightStavesFailing(2);
    EightStavesFailing(3);
}

TEST_F(SystemVerification, AFullBlockTakesNoFurtherBarline)
{
    Build(2, [](CTestPage& page, const std::vector<RasterStaff>& staves) { SystemLine(page, staves, 500, 503); });
    PageBarlines& barlines = m_pAnalysis->Barlines();
    barlines.blocks[0].rows[0].left = kBarlineRowsPerStaff - 1;
    barlines.blocks[1].rows[0].left = kBarlineRowsPerStaff - 1;
    const BarlineRow nextHeader = barlines.blocks[2].rows[0];
    VerifySystemBarline(m_pAnalysis->Page(), 1, 0, 2, 100, 0, m_pAnalysis->Counts());
    EXPECT_EQ(Count(0), kBarlineRowsPerStaff) << "the last row taken";
    VerifySystemBarline(m_pAnalysis->Page(), 1, 0, 2, 100, 0, m_pAnalysis->Counts());
    EXPECT_EQ(Count(0), kBarlineRowsPerStaff) << "then the candidate is dropped";
    EXPECT_EQ(Count(1), kBarlineRowsPerStaff);
    EXPECT_EQ(barlines.blocks[2].rows[0].left, nextHeader.left) << "nothing written past the block";
    EXPECT_EQ(barlines.blocks[2].rows[0].kind, nextHeader.kind);
}

// FindSystemBarlines: a system with candidates above a staff is verified
// with scan 0 (its staves left out of the per-staff scan); one without is
// verified only when it is the page's last, with scan 1, its marks clear.
// The lines reach a little into the space from both staves.
TEST(FindSystemBarlines, WhichSystemsAreVerifiedAndHow)
{
    struct Case {
        const char* name;
        bool candidates;  // kBarFlagTwoAbove on the system's second staff
        bool last;        // the system ends the staff table
        int rows;         // rows the system's staves end with
        bool skipped;     // kBarFlagSpanningWritten
    };
    const Case cases[] = {
        {"candidates above a staff", true, false, 2, true},
        {"the page's last system, no candidates", false, true, 2, false},
        {"no candidates, another system below", false, false, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<RasterStaff> staves = SystemStaves(3);
        CTestPage page = DrawnPage(staves, 600);
        FillBlack(page, 500, 100, 503, 190);
        FillBlack(page, 500, 232, 503, 322);
        std::vector<StaffRecord> records = JoinedRecords({staves[0], staves[1]}, true);
        if (c.candidates) {
            records[0].BarFlags = kBarFlagTwoBelow;
            records[1].BarFlags = kBarFlagTwoAbove;
        }
        if (!c.last)
            records.push_back(MakeStaffRecord(staves[2], 10));
        CRasterAnalysis analysis(page, records);
        BarlineBlock& merged = analysis.SpaceBarlines().blocks[0];
        merged.rows[1] = BarlineRow{500, 96, 503, 136, kBarThick};
        merged.rows[0].left = 2;
        FindSystemBarlines(analysis.Page(), analysis.Counts());
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(analysis.Barlines().blocks[s].Count(), c.rows) << c.name << ", staff " << s;
            EXPECT_EQ((analysis.Staff(s).BarFlags & kBarFlagSpanningWritten) != 0, c.skipped)
                << c.name << ", staff " << s;
            if (c.rows == 2) {
                EXPECT_EQ(analysis.Barlines().blocks[s].rows[1].kind, kBarThin) << c.name << ": classified";
            }
            if (!c.candidates) {
                EXPECT_EQ(analysis.Staff(s).Links & (kStaffJoinAbove | kStaffJoinBelow), 0) << c.name;
            }
        }
    }
}

} // namespace
