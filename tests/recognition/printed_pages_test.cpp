// Page analysis of pages as music is usually printed, engraved by LilyPond
// and held against their truth: eight piano systems with bar numbers above
// every system after the first, ledger lines reaching into the gaps, dense
// beams and a last measure of arpeggiated whole notes under a fermata; an
// orchestral page of bracketed and braced groups with a repeat in each
// system. Each clean, at 600 dpi, turned by 0.7 degrees and with noise.
// And short single staves of a clef, a signature and a note or two, some
// opening with a C clef.

#include "barline_truth.h"
#include "engraved_pages.h"
#include "staff_truth.h"

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/wavy_stroke.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct PrintedPage {
    const char* name;
    // The y of a line at a breakpoint lies this close to the truth, and the
    // staff's right end this close to the lines' end, in pixels.
    double lineTolerance = 1.5;
    double endTolerance = 3;
};

class PrintedPages : public ::testing::TestWithParam<PrintedPage>
{
protected:
    void SetUp() override
    {
        m_truth = LoadPageTruth(GetParam().name);
        m_image = LoadEngravedPage(GetParam().name);
        m_page.Descriptor() = m_image.Descriptor();
        m_page.SetResolution(m_truth.value("dpi", 300));
        ASSERT_EQ(AnalysePage(m_page, m_image.Bits(), nullptr, &IsWavyStrokeRect), 1);
        ASSERT_NE(m_page.StaffTable(), nullptr);
        ASSERT_EQ(m_page.StaffTable()->Count, static_cast<int>(m_truth["staves"].size()));
    }

    const PageStaffTable& Table() const { return *m_page.StaffTable(); }

    nlohmann::json m_truth;
    CTestPage m_image{1, 1};
    CRecognitionPage m_page;
};

// Every staff's lines lie on the truth's at every breakpoint, its spacing
// is the truth's and it ends where its lines do; it begins on the system's
// start bar, one RecUnit left of the bar's right edge, so within 2 RecUnit
// of where its lines begin.
TEST_P(PrintedPages, StavesOfTheTruth)
{
    const PrintedPage& row = GetParam();
    for (int s = 0; s < Table().Count; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const StaffRecord& staff = Table().Staves[s];
        const auto& lines = m_truth["staves"][static_cast<std::size_t>(s)]["lines"];
        EXPECT_NEAR(staff.LineSpacing, TruthLineSpacing(lines), 1.0);
        EXPECT_NEAR(staff.XStart, lines[0]["x1"].get<double>(), 2 * m_page.RecUnit());
        EXPECT_NEAR(staff.XEnd, lines[0]["x2"].get<double>(), row.endTolerance);
        for (int b = 0; b < staff.BreakCount; ++b)
            for (int k = 0; k < kStaffLineCount; ++k)
                EXPECT_NEAR(staff.Breaks[b].y[k], TruthLineY(lines[k], staff.Breaks[b].x), row.lineTolerance)
                    << "breakpoint " << b << " at x " << staff.Breaks[b].x << ", line " << k;
    }
}

// The systems are the truth's: marks between them (bar numbers, ledger
// lines) join none.
TEST_P(PrintedPages, SystemsOfTheTruth)
{
    EXPECT_EQ(DetectedSystems(Table()), TruthSystems(m_truth));
}

// Every staff has one barline row per barline of the truth crossing it and
// no other (recall and precision 1), each within 2 RecUnit of the truth,
// thick where the engraving is, marked as a repeat exactly where repeat
// dots stand beside it.
TEST_P(PrintedPages, BarlinesOfTheTruth)
{
    const int u = m_page.RecUnit();
    for (int s = 0; s < Table().Count; ++s) {
        SCOPED_TRACE("staff " + std::to_string(s));
        const std::vector<TruthBarline> truth = TruthBarlinesOf(m_truth, s);
        const std::vector<TruthDots> dots = TruthDotsOf(m_truth, s);
        const BarlineBlock& block = m_page.BarlineBuffer()->blocks[s];
        std::vector<int> found;
        for (int i = 1; i < block.Count(); ++i)
            found.push_back(block.rows[i].left);
        ASSERT_EQ(found.size(), truth.size()) << ::testing::PrintToString(found);
        for (std::size_t i = 0; i < truth.size(); ++i) {
            const BarlineRow& bar = block.rows[i + 1];
            EXPECT_NEAR(bar.left, truth[i].x, 2 * u) << "barline " << i;
            EXPECT_EQ(bar.kind & (kBarThick | kBarThin), truth[i].width >= 2 * u ? kBarThick : kBarThin)
                << "barline " << i;
            EXPECT_EQ((bar.kind & kBarRepeatDots) != 0, HasTruthDotsBeside(dots, bar.left, bar.right, u))
                << "barline " << i;
        }
    }
}

TEST_P(PrintedPages, BracesAndBracketsOfTheTruth)
{
    const std::vector<int> braces = ExpectedGroupWords(m_truth, "braces");
    const std::vector<int> brackets = ExpectedGroupWords(m_truth, "brackets");
    for (int s = 0; s < Table().Count; ++s) {
        EXPECT_EQ(Table().Staves[s].BraceWord, braces[static_cast<std::size_t>(s)]) << "staff " << s;
        EXPECT_EQ(Table().Staves[s].BracketWord, brackets[static_cast<std::size_t>(s)]) << "staff " << s;
    }
}

std::string PrintedPageName(const ::testing::TestParamInfo<PrintedPage>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// Each page clean, at 600 dpi, turned by 0.7 degrees and with noise. On the
// turned piano page a beam merged onto a staff's middle line once put that
// line at the beam's row; on the noisy piano page the ends of three treble
// staves' lines were followed onto beams, and one staff kept only its
// first, third and fifth lines; on the noisy orchestral page the specks
// beside each bracket widened its segment past a bracket's width, and every
// bracket was missed. Of the short staves, half were not stored and the
// others began 35 pixels left of their lines; those opening with a C clef
// began on the clef's thin bar.
INSTANTIATE_TEST_SUITE_P(
    Pages, PrintedPages,
    ::testing::Values(PrintedPage{"piano-1"}, PrintedPage{"piano_600-1", 2, 6},
                      PrintedPage{"piano_rotated-1", 2, 6}, PrintedPage{"piano_noisy-1", 2, 6},
                      PrintedPage{"orchestra-1"}, PrintedPage{"orchestra_600-1", 2, 6},
                      PrintedPage{"orchestra_rotated-1", 2, 6},
                      PrintedPage{"orchestra_noisy-1", 2, 6}, PrintedPage{"time_signatures_16-1"},
                      PrintedPage{"keys-4"}),
    PrintedPageName);

} // namespace
