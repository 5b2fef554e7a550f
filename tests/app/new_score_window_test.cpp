#include "dialogs/new_doc_dialog.h"
#include "program_window.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The new views show a page at 25 %: four page units to a pixel.
constexpr double kUnitsPerPixel = 4.0;

// The staff tops (page units) of the score File > New makes, as the
// document builds it here from the same stored record.
std::vector<int> newScoreStaffTops()
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    EXPECT_EQ(CreateFromNewDocDialog(doc, record), 1);
    ScoreContext* context = doc.GetScore()->GetContext();
    std::vector<int> tops;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    for (int system = 0; SelectSystem(context, 3, system); ++system) {
        if (SelectStave(context, 3, 0))
            tops.push_back(GetStaveRect(context, 3)->top);
        UnselectStave(context, 3);
    }
    ResetCursor(context, 3);
    return tops;
}

} // namespace

using NewScoreWindow = ProgramTest;

// Ctrl+N typed into the program opens a score window whose page shows the
// staves of eight one-staff systems, each staff's five lines at the rows
// the page layout gives its stave.
TEST_F(NewScoreWindow, CtrlNShowsTheNewScoresEightSystems)
{
    const std::vector<int> tops = newScoreStaffTops();
    ASSERT_EQ(tops.size(), 8u);

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+n");
    // The New Document dialog comes first; Return takes its settings.
    const std::string newDocument = WaitForWindow("^New Orvanta Document$");
    ASSERT_FALSE(newDocument.empty()) << "Ctrl+N opened no New Document dialog";
    ASSERT_TRUE(Focus(newDocument));
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the New Document dialog open";
    bool painted = false;
    while (const std::optional<std::string> line = running->NextLine(kProgramStartTimeout)) {
        if (line->rfind("first-paint ", 0) == 0) {
            painted = true;
            break;
        }
    }
    ASSERT_TRUE(painted) << "no score window painted after Ctrl+N";

    // The page is found from a row through the window's middle: its right
    // edge meets the grey desk, and it is the page's width wide (the clefs
    // and barlines of a staff on that row hide its edges); its top from the
    // white margin left of the staves. The window paints the page in strips:
    // the screenshot is taken again after each drawing until every staff's
    // lines are there.
    constexpr int kProbeY = 400, kProbeX = 300;
    const int pageWidth = StoredNewDocumentRecord().m_Format.Width();
    constexpr int kDeskGrey = 160;
    std::vector<int> row;
    int desk = kProbeX;
    std::vector<int> lines;
    const auto staffLines = [&](const std::string& taken) {
        lines.clear();
        row = ImageGreys(taken, 0, kProbeY, VirtualDisplay::kWidth, 1);
        if (row.size() != static_cast<std::size_t>(VirtualDisplay::kWidth) || row[kProbeX] != 255)
            return false;
        desk = kProbeX;
        while (desk < VirtualDisplay::kWidth && row[static_cast<std::size_t>(desk)] != kDeskGrey)
            ++desk;
        if (desk >= VirtualDisplay::kWidth)
            return false;
        const int left = desk - static_cast<int>(pageWidth / kUnitsPerPixel + 0.5);
        const std::vector<int> margin = ImageGreys(taken, left + 5, 0, 1, VirtualDisplay::kHeight);
        const int top = WhiteRun(margin, kProbeY).first;
        // A column right of the title, through the middle of every staff.
        const int column = left + static_cast<int>(1800 / kUnitsPerPixel);
        const std::vector<int> greys = ImageGreys(taken, column, 0, 1, VirtualDisplay::kHeight);
        for (int y = top + 1; y < static_cast<int>(greys.size()); ++y) {
            if (greys[static_cast<std::size_t>(y)] < 250 &&
                greys[static_cast<std::size_t>(y - 1)] >= 250)
                lines.push_back(y - top);
        }
        return lines.size() >= 5 * tops.size();
    };
    ScreenshotShowing("new_score.png", staffLines);
    ASSERT_EQ(row.size(), static_cast<std::size_t>(VirtualDisplay::kWidth));
    ASSERT_EQ(row[kProbeX], 255) << "no page under the probe";
    ASSERT_LT(desk, VirtualDisplay::kWidth) << "no desk right of the page";
    ASSERT_GE(lines.size(), 5 * tops.size()) << "fewer staff lines than eight staves have";
    constexpr int kSpace = 25;
    // The zoomed space between lines is a whole number of pixels (6 for 25
    // units), so the fifth line may lie up to 1.25 pixels above the exact
    // scaled row.
    constexpr double kTolerance = 1.5;
    for (std::size_t staff = 0; staff < tops.size(); ++staff) {
        for (int line = 0; line < 5; ++line) {
            EXPECT_NEAR(lines[staff * 5 + static_cast<std::size_t>(line)],
                        (tops[staff] + line * kSpace) / kUnitsPerPixel, kTolerance)
                << "staff " << staff << ", line " << line;
        }
    }
    Quit(*running);
}
