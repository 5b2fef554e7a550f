// Edit > Score Header... and Edit > Arrange Systems... in the running
// program, each reached through the Edit menu. Score Header: Escape leaves
// the saved score alone; a title typed and Return (the hint after it
// answered) puts the title's ink above the first system and into the saved
// score; Ctrl+Z takes it back. Arrange Systems: a spacing of 0 is refused
// with the range message and the dialog stays; 400 sets every system's
// spacing, the systems below the first drawn lower; Ctrl+Z takes it back.

#include "folder_watch.h"
#include "program_window.h"
#include "score_files.h"

#include "dialogs/new_doc_dialog.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

// A namespace of its own: the program tests compile in batches, beside
// other window tests with helpers of the same names.
namespace score_layout_window
{
namespace
{

// What the tests read back from a saved score: the title, the first score
// part's header bits and the spacing below every system.
struct SavedLayout {
    std::string title;
    int visibility = -1;
    std::vector<int> spacings;
    bool operator==(const SavedLayout&) const = default;
};

SavedLayout readLayout(const std::string& path)
{
    CEMFDoc doc;
    SavedLayout layout;
    if (!ReadTestScore(path, doc))
        return layout;
    CScore& score = *doc.GetScore();
    layout.title = score.GetContext()->m_szTitle;
    score.UnselectToLevel(3, 16);
    score.SelectScorePart(3, 0);
    if (const ScoreCursor* cursor = GetScoreCursor(score.GetContext(), 3);
        cursor != nullptr && cursor->m_pScorePart != nullptr)
        layout.visibility = cursor->m_pScorePart->m_bHeaderVisibility & 0x7;
    for (int page = 0; score.SelectPage(3, page) != 0; ++page)
        for (int system = 0; score.SelectSystem(3, system) != 0; ++system) {
            const SystemStaffTable* table = score.GetStaffTable(3);
            layout.spacings.push_back(table->m_aEntries[table->m_nCount - 1].m_nGapBelow);
        }
    score.UnselectToLevel(3, 16);
    return layout;
}

// A new score of three systems of one staff on its page, without a title.
std::string writeScore(const std::string& path)
{
    CEMFDoc doc;
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_nSystems = 3;
    record.m_strTitle.clear();
    record.m_strSubtitle.clear();
    if (CreateFromNewDocDialog(doc, record) != 1 || !doc.DoSave(path, true))
        return {};
    return path;
}

class ScoreLayoutWindow : public ProgramTest
{
protected:
    // Starts the program on `path` on a display of its own; the main window.
    std::string start(const std::string& path, const std::string& name)
    {
        m_pDisplay = std::make_unique<VirtualDisplay>();
        if (m_pDisplay->Name().empty())
            return {};
        UseDisplay(*m_pDisplay);
        m_pRunning = Run({path});
        if (!m_pRunning->WaitForLine("first-paint " + name, kProgramStartTimeout))
            return {};
        return WaitForMainWindow();
    }
    // Ctrl+S in the main window, and the file written again.
    bool save(const std::string& main, const std::string& path)
    {
        std::error_code error;
        const auto written = std::filesystem::last_write_time(path, error);
        if (!Focus(main))
            return false;
        Shell("xdotool key ctrl+s");
        return WaitForFolderChange(std::filesystem::path(path).parent_path().string(), kScreenTimeout,
                                   [&] {
                                       std::error_code now;
                                       return std::filesystem::last_write_time(path, now) != written &&
                                              !now;
                                   });
    }
    // Opens the Edit menu and takes `keys` in it, one call each.
    bool editMenu(const std::string& main, const std::vector<std::string>& keys)
    {
        if (!Focus(main) || !KeyOpeningAWindow("alt+e"))
            return false;
        for (const std::string& key : keys)
            Shell("xdotool key " + key);
        return true;
    }

    std::unique_ptr<VirtualDisplay> m_pDisplay;
    std::unique_ptr<CProgramProcess> m_pRunning;
};

// The band of the screen above the first system, where the title goes.
constexpr ShotRect kAboveFirstSystem{300, 60, 250, 30};
// Ink a title of six letters adds there: far more than a redraw's noise.
constexpr int kTitleInk = 60;
// Before the window has painted the page the band shows the display's black
// root window: the page is painted once less than half the band is ink.
constexpr int kPaintedBandInk = kAboveFirstSystem.width * kAboveFirstSystem.height / 2;

} // namespace

TEST_F(ScoreLayoutWindow, AScoreHeaderTitleTypedIsDrawnSavedAndUndone)
{
    const std::string path = writeScore(PathOf("Header.vov"));
    ASSERT_FALSE(path.empty());
    const SavedLayout first = readLayout(path);
    ASSERT_EQ(first.title, "");
    const std::string main = start(path, "Header.vov");
    ASSERT_FALSE(main.empty()) << "no main window";
    const std::string before = ScreenshotShowing("score_header_before.png", [](const std::string& shot) {
        return InkIn(shot, kAboveFirstSystem) < kPaintedBandInk;
    });

    // Escape: nothing changes.
    ASSERT_TRUE(editMenu(main, {"h"}));
    std::string dialog = WaitForWindow("^Score Header$");
    ASSERT_FALSE(dialog.empty()) << "Edit > Score Header showed no dialog";
    ASSERT_TRUE(Focus(dialog));
    ASSERT_TRUE(KeyClosingAWindow("Escape"));
    ASSERT_TRUE(save(main, path)) << "Ctrl+S saved nothing";
    EXPECT_EQ(readLayout(path), first) << "Escape changed the score";

    // A title typed, Return, the hint answered.
    ASSERT_TRUE(editMenu(main, {"h"}));
    dialog = WaitForWindow("^Score Header$");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(Focus(dialog));
    Shell("xdotool type --delay 50 Sonata");
    Screenshot("score_header_dialog.png");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the dialog open";
    const std::string hint = WaitForQuestion();
    ASSERT_FALSE(hint.empty()) << "no hint after the header changed";
    Screenshot("score_header_hint.png");
    ASSERT_TRUE(Focus(hint));
    ASSERT_TRUE(KeyClosingAWindow("Return"));
    const int inkBefore = InkIn(before, kAboveFirstSystem);
    const std::string shot = ScreenshotShowing("score_header_after.png", [&](const std::string& after) {
        return InkIn(after, kAboveFirstSystem) > inkBefore + kTitleInk;
    });
    EXPECT_GT(InkIn(shot, kAboveFirstSystem), inkBefore + kTitleInk) << "no title above system 1";
    ASSERT_TRUE(save(main, path));
    const SavedLayout titled = readLayout(path);
    EXPECT_EQ(titled.title, "Sonata");
    EXPECT_EQ(titled.visibility & 0x1, 0x1) << "typing ticked Title";

    // Ctrl+Z: the title gone from the page and the file.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+z");
    const std::string undone = ScreenshotShowing("score_header_undone.png", [&](const std::string& after) {
        return InkIn(after, kAboveFirstSystem) <= inkBefore + kTitleInk / 4;
    });
    EXPECT_LE(InkIn(undone, kAboveFirstSystem), inkBefore + kTitleInk / 4) << "the title stayed";
    ASSERT_TRUE(save(main, path));
    EXPECT_EQ(readLayout(path), first) << "Undo gives the first score back";
    Quit(*m_pRunning);
}

TEST_F(ScoreLayoutWindow, ArrangeSystemsRefusesZeroAndSpacesEverySystem)
{
    const std::string path = writeScore(PathOf("Arrange.vov"));
    ASSERT_FALSE(path.empty());
    const SavedLayout first = readLayout(path);
    ASSERT_GE(first.spacings.size(), 3u);
    ASSERT_NE(first.spacings[0], 400);
    const std::string main = start(path, "Arrange.vov");
    ASSERT_FALSE(main.empty()) << "no main window";
    const std::string before = Screenshot("arrange_systems_before.png");

    // Arrange Systems has no letter of its own: up from the menu's end past
    // the Guitar Chord Library, the System Manager, Instrument Templates,
    // Error Check, Transpose, Unify Signatures, Bracketing and Score Header.
    const std::vector<std::string> up(9, "Up");
    ASSERT_TRUE(editMenu(main, up));
    Screenshot("arrange_systems_menu.png");
    Shell("xdotool key Return");
    std::string dialog = WaitForWindow("^Arrange Systems$");
    ASSERT_FALSE(dialog.empty()) << "Edit > Arrange Systems showed no dialog";
    ASSERT_TRUE(Focus(dialog));
    ASSERT_TRUE(KeyClosingAWindow("Escape"));
    ASSERT_TRUE(save(main, path)) << "Ctrl+S saved nothing";
    EXPECT_EQ(readLayout(path), first) << "Escape changed the score";

    ASSERT_TRUE(editMenu(main, up));
    Shell("xdotool key Return");
    dialog = WaitForWindow("^Arrange Systems$");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(Focus(dialog));
    // The spacing field has the keyboard, its number selected.
    Shell("xdotool type 0");
    Shell("xdotool key Return");
    const std::string refusal = WaitForQuestion();
    ASSERT_FALSE(refusal.empty()) << "a spacing of 0 was not refused";
    Screenshot("arrange_systems_refused.png");
    ASSERT_TRUE(Focus(refusal));
    ASSERT_TRUE(KeyClosingAWindow("Return"));
    ASSERT_TRUE(Shown(dialog)) << "the dialog closed on a refused value";
    ASSERT_TRUE(Focus(dialog));
    Shell("xdotool key ctrl+a");
    Shell("xdotool type 400");
    Screenshot("arrange_systems_dialog.png");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the dialog open";
    // The second and third systems move down: the band below the first
    // system's old place changes.
    const ShotRect lower{300, 300, 500, 300};
    const std::string after = ScreenshotShowing("arrange_systems_after.png", [&](const std::string& shot) {
        return InkIn(shot, lower) != InkIn(before, lower);
    });
    EXPECT_NE(InkIn(after, lower), InkIn(before, lower)) << "the systems were not moved";
    ASSERT_TRUE(save(main, path));
    const SavedLayout arranged = readLayout(path);
    EXPECT_EQ(arranged.spacings, std::vector<int>(first.spacings.size(), 400));

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+z");
    ASSERT_TRUE(save(main, path));
    EXPECT_EQ(readLayout(path), first) << "Undo gives the first spacings back";
    Quit(*m_pRunning);
}

// Ctrl+B (Edit > Bracketing > Options) opens the bracketing dialog over the
// score's staves; Escape closes it.
TEST_F(ScoreLayoutWindow, CtrlBOpensTheBracketingDialog)
{
    const std::string path = writeScore(PathOf("Brackets.vov"));
    ASSERT_FALSE(path.empty());
    const std::string main = start(path, "Brackets.vov");
    ASSERT_FALSE(main.empty()) << "no main window";
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+b")) << "Ctrl+B opened nothing";
    const std::string dialog = WaitForWindow("^Bracketing$");
    ASSERT_FALSE(dialog.empty()) << "no bracketing dialog";
    ScreenshotShowingDialog("bracketing_dialog.png", dialog);
    ASSERT_TRUE(Focus(dialog));
    EXPECT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the dialog open";
    Quit(*m_pRunning);
}

} // namespace score_layout_window
