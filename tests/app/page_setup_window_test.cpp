// File > Page Setup in the running program: a Letter score, the File menu
// opened with Alt+F and Page Setup chosen with its mnemonic, A4 chosen in
// "Type of Page", Landscape in "Orientation" and one inch typed as the top
// margin, Return; after Ctrl+S the saved score's page is that landscape A4
// page, its margins moved as the dialog's rule for a score's pages moves
// them.

#include "folder_watch.h"
#include "program_window.h"
#include "score_files.h"

#include "dialogs/new_doc_dialog.h"
#include "dialogs/page_setup/page_setup_model.h"
#include "geometry/paper_units.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{

// The page format in force on the first page of the score in `path`.
std::optional<PageFormat> firstPageFormat(const std::string& path)
{
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return std::nullopt;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0)
        return std::nullopt;
    const PageFormat* format = GetEffectivePageFormat(context, 3);
    std::optional<PageFormat> result;
    if (format != nullptr)
        result = *format;
    ResetCursor(context, 3);
    return result;
}

} // namespace

using PageSetupWindow = ProgramTest;

TEST_F(PageSetupWindow, LandscapeA4ChosenInTheDialogIsTheSavedPage)
{
    const std::string path = PathOf("Pages.vov");
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    const std::optional<PageFormat> before = firstPageFormat(path);
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(FindPaperType(*before), kPaperLetter);
    // What the dialog's rules make of the steps typed below.
    CPageSetupModel expected(true);
    expected.SetReference(*before);
    expected.ChoosePaperType(kPaperA4);
    expected.ChooseOrientation(kOrientationLandscape);
    expected.TypeLength(PageLength::Top, 1);

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Pages.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    Screenshot("page_setup_before.png");
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "Alt+F opened no menu";
    Shell("xdotool key g");
    const std::string dialog = WaitForWindow("^Page Setup$");
    ASSERT_FALSE(dialog.empty()) << "File > Page Setup opened no dialog";
    ASSERT_TRUE(Focus(dialog));
    // "Type of Page": one row down from Letter is A4; the next control is
    // "Orientation", one row down to Landscape.
    Shell("xdotool key alt+p");
    Shell("xdotool key Down");
    Shell("xdotool key Tab");
    Shell("xdotool key Down");
    Shell("xdotool key alt+t");
    Shell("xdotool key ctrl+a");
    Shell("xdotool type 1");
    Screenshot("page_setup_dialog.png");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left Page Setup open";

    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    ASSERT_TRUE(WaitForFolderChange(std::filesystem::path(path).parent_path().string(),
                                    kScreenTimeout, [&] {
                                        std::error_code now;
                                        return std::filesystem::last_write_time(path, now) !=
                                                   written &&
                                               !now;
                                    }))
        << "Ctrl+S saved nothing";
    Screenshot("page_setup_after.png");
    Quit(*running);

    const std::optional<PageFormat> after = firstPageFormat(path);
    ASSERT_TRUE(after.has_value());
    const PageFormat& want = expected.Working();
    EXPECT_EQ(after->Width(), 3514);
    EXPECT_EQ(after->Height(), 2485);
    for (const int word : {kPageWordOrientation, kPageWordTop, kPageWordBottom, kPageWordLeft,
                           kPageWordRight})
        EXPECT_EQ(after->m_awWords[word], want.m_awWords[word]) << "word " << word;
    EXPECT_EQ(after->m_awWords[kPageWordTop], 300);
}

// File > Print Setup: the system's page setup dialog comes up over the
// program (Alt+F, then the item's mnemonic U) and Escape leaves it.
TEST_F(PageSetupWindow, PrintSetupShowsTheSystemsPageSetup)
{
    const std::string path = PathOf("Printing.vov");
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Printing.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "Alt+F opened no menu";
    Shell("xdotool key u");
    const std::string dialog = WaitForWindow("Page Setup");
    ASSERT_FALSE(dialog.empty()) << "File > Print Setup opened no dialog";
    Screenshot("print_setup_dialog.png");
    ASSERT_TRUE(Focus(dialog));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left Print Setup open";
    Quit(*running);
}
