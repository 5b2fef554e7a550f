// The structural commands as a person gives them: the real program, set to
// back a score up after every change, opens a score of two systems of two
// staves; Edit > System > Insert Below and Edit > Staff > Insert Below typed
// with the keyboard each leave a backup written by the program's own score
// writer, which holds one more system, then one more staff; the screenshots
// show the page before and after (the new system's staff lines below the
// first, then a third staff in the first system). A score whose page names
// a scan engraved by LilyPond opens with that scan in an upper row of its
// window and the notation below; Window > Zoom Window takes the scan into
// the Zoom Window and View > Zoom Window > None brings it back into the row;
// the scan scrolls with the notation, and a system inserted then appears in
// the lower row.

#include "dialogs/new_doc_dialog.h"
#include "folder_watch.h"
#include "program_window.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/auto_save.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A score as File > New makes it, of two systems of `staves` staves (one
// part each), saved to `path`, its first page naming the scan `pageImage`
// when one is given; false when it cannot be made.
bool writeStaffScore(const std::string& path, int staves, const std::string& pageImage = {})
{
    NewScoreSettings record = StoredNewDocumentRecord();
    const StaffEntry staff = record.m_StaffTable.m_aEntries[0];
    record.m_StaffTable.m_nCount = static_cast<std::int16_t>(staves);
    for (int n = 0; n < staves; ++n) {
        record.m_StaffTable.m_aEntries[n] = staff;
        record.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        record.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
    }
    record.m_nStavesPerSystem = staves;
    record.m_nSystems = 2;
    CEMFDoc doc;
    if (CreateFromNewDocDialog(doc, record) != 1)
        return false;
    if (!pageImage.empty()) {
        ScoreContext* context = doc.GetScore()->GetContext();
        ResetCursor(context, 3);
        SelectScorePart(context, 3, 0);
        char* name = SelectPage(context, 3, 0) != 0 ? GetPageName(context, 3) : nullptr;
        if (name == nullptr)
            return false;
        std::strncpy(name, pageImage.c_str(), sizeof(ScorePage::m_szName) - 1);
        ResetCursor(context, 3);
    }
    return doc.DoSave(path, true);
}

bool writeTwoStaffScore(const std::string& path, const std::string& pageImage = {})
{
    return writeStaffScore(path, 2, pageImage);
}

// The staves of each system of the score in `path`, page by page; empty
// when the file does not read as a score.
std::vector<int> staveCounts(const std::string& path)
{
    CEMFDoc doc;
    std::vector<int> counts;
    if (!doc.OnOpenDocument(path) || doc.GetScore() == nullptr)
        return counts;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system)
            counts.push_back(GetStaveCount(context, 3));
        UnselectSystem(context, 3);
    }
    return counts;
}

// The staves of each system of the program's one backup; empty while there
// is none.
std::vector<int> backupStaveCounts(const std::string& backupBase)
{
    const std::vector<AutoSaveBackup> backups = FindAutoSaveBackups(backupBase);
    return backups.size() == 1 ? staveCounts(backups.front().m_strBackup) : std::vector<int>{};
}

// The staff lines a column of the page crosses in a screenshot between
// rows `top` and `bottom` (by default the whole window below the title,
// above the status bar), right of the title and left of the systems' end
// barlines: rows where ink starts.
int staffLinesIn(const std::string& shot, int top = 70, int bottom = 760)
{
    constexpr int kColumn = 600;
    constexpr int kPaper = 250;
    const std::vector<int> greys = ImageGreys(shot, kColumn, 0, 1, VirtualDisplay::kHeight);
    int lines = 0;
    for (int y = std::max(top, 1); y < std::min(bottom, static_cast<int>(greys.size())); ++y) {
        if (greys[static_cast<std::size_t>(y)] < kPaper &&
            greys[static_cast<std::size_t>(y - 1)] >= kPaper)
            ++lines;
    }
    return lines;
}

// The System Manager's controls, from the dialog's top left corner, as it
// lays them out in the test's fonts: the first row of the part list and
// the rows' step, the visibility box of a row, the "Visibility" option and
// the "App&ly" and "&OK" buttons.
constexpr int kManagerFirstRow = 57;
constexpr int kManagerRowStep = 14;
constexpr int kManagerBoxX = 19;
constexpr SPoint kManagerVisibility{46, 179};
constexpr SPoint kManagerApply{113, 290};
constexpr SPoint kManagerOk{268, 290};
// Instrument Templates' controls, from the dialog's top left corner: the
// instrument cell of the top row the template list shows.
constexpr SPoint kTemplatesFirstInstrument{300, 45};
// The rows of a new score window's page on the display, between its title
// bar and its lower edge.
constexpr int kNewWindowTop = 112;
constexpr int kNewWindowBottom = 615;

} // namespace

using StructureWindow = ProgramTest;

TEST_F(StructureWindow, InsertSystemAndStaffFromTheEditMenu)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);

    const std::string score = PathOf("Structure.vov");
    ASSERT_TRUE(writeTwoStaffScore(score));
    ASSERT_EQ(staveCounts(score), (std::vector<int>{2, 2}));
    const std::string backupBase = BackUpAfterEveryChange();
    const std::string stateFolder = std::filesystem::path(backupBase).parent_path().string();
    const auto backupCounts = [&] { return backupStaveCounts(backupBase); };

    auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Structure.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    // The staff lines of a screenshot once the window shows `expected` of
    // them (or a minute went by): the window may draw a little after the
    // program says so, or after the change it shows.
    const auto linesOnceDrawn = [&](const std::string& file, int expected) {
        int lines = 0;
        ScreenshotShowing(file, [&](const std::string& shot) {
            lines = staffLinesIn(shot);
            return lines == expected;
        });
        return lines;
    };
    const int linesBefore = linesOnceDrawn("structure_before.png", 4 * 5);
    EXPECT_EQ(linesBefore, 4 * 5) << "two systems of two staves";

    const auto menuCommand = [&](const std::string& submenu, const std::string& item) {
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
        ASSERT_TRUE(KeyOpeningAWindow(submenu)) << "no menu after " << submenu;
        Shell("xdotool key " + item);
    };

    // Edit > System > Insert Below on the first system.
    menuCommand("y", "b");
    ASSERT_TRUE(WaitForFolderChange(stateFolder, kProgramStartTimeout, [&] {
        return backupCounts().size() == 3;
    })) << "no backup with a third system";
    EXPECT_EQ(backupCounts(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(linesOnceDrawn("structure_system_inserted.png", linesBefore + 2 * 5),
              linesBefore + 2 * 5)
        << "the new system's staff lines are not on the page";

    // Edit > Staff > Insert Below on the first staff of the first system.
    menuCommand("f", "b");
    ASSERT_TRUE(WaitForFolderChange(stateFolder, kProgramStartTimeout, [&] {
        const std::vector<int> counts = backupCounts();
        return !counts.empty() && counts.front() == 3;
    })) << "no backup with a third staff";
    EXPECT_EQ(backupCounts(), (std::vector<int>{3, 2, 2}));
    EXPECT_EQ(linesOnceDrawn("structure_staff_inserted.png", linesBefore + 3 * 5),
              linesBefore + 3 * 5)
        << "the new staff's lines are not on the page";

    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
    EXPECT_EQ(staveCounts(score), (std::vector<int>{2, 2})) << "the score itself was never saved";
}

// Edit > System Manager... on a score of three parts: the second part's
// visibility box unticked, "Visibility" ticked, then "Apply to New" (Alt+N):
// a new score window opens whose two systems show two staves each, saved
// it reads back so, and the score itself keeps its three.
TEST_F(StructureWindow, SystemManagerApplyToNewOpensTheVisibleParts)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string score = PathOf("ToNew.vov");
    ASSERT_TRUE(writeStaffScore(score, 3));
    auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint ToNew.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const auto linesOnceDrawn = [&](const std::string& file, int expected) {
        int lines = 0;
        ScreenshotShowing(file, [&](const std::string& shot) {
            lines = staffLinesIn(shot);
            return lines == expected;
        });
        return lines;
    };
    EXPECT_EQ(linesOnceDrawn("apply_to_new_before.png", 2 * 3 * 5), 2 * 3 * 5);

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+m")) << "no window after Ctrl+M";
    const std::string manager = WaitForWindow("^System Manager$");
    ASSERT_FALSE(manager.empty()) << "the System Manager did not open";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + manager);
    const int left = ShellValue(geometry, "X");
    const int top = ShellValue(geometry, "Y");
    const auto click = [&](int x, int y) {
        Shell("xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) +
              " click 1");
    };
    click(kManagerBoxX, kManagerFirstRow + kManagerRowStep);
    click(kManagerVisibility.x, kManagerVisibility.y);
    Shell("xdotool key alt+n");
    ASSERT_TRUE(WaitForWindowGone(manager)) << "Apply to New left the System Manager open";
    // The new score's window opens in front of the first, below the main
    // window's toolbar: its lines are counted under its title bar.
    int newLines = 0;
    ScreenshotShowing("apply_to_new_after.png", [&](const std::string& shot) {
        newLines = staffLinesIn(shot, kNewWindowTop, kNewWindowBottom);
        return newLines == 2 * 2 * 5;
    });
    EXPECT_EQ(newLines, 2 * 2 * 5) << "the new score does not show two staves per system";

    // The new score saved (Ctrl+S asks for its name) and read back: two
    // systems of the two visible parts' staves.
    const std::string saved = PathOf("ToNewParts.vov");
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+s")) << "no window after Ctrl+S";
    const std::string saveAs = WaitForWindow("^Save As$");
    ASSERT_FALSE(saveAs.empty()) << "the new score's Save As did not open";
    ASSERT_TRUE(ChooseFile(saveAs, saved));
    const std::string folder = std::filesystem::path(saved).parent_path().string();
    EXPECT_TRUE(WaitForFolderChange(folder, kScreenTimeout,
                                    [&] { return staveCounts(saved) == std::vector<int>{2, 2}; }))
        << "the saved new score does not hold two staves per system";

    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
    EXPECT_EQ(staveCounts(score), (std::vector<int>{3, 3})) << "the score itself is unchanged";
}

TEST_F(StructureWindow, AScannedScoreOpensWithTheScanAboveAndInsertsASystemBelow)
{
    // Where the rows lie in the maximised score window of the display: the
    // upper row (the scan at 25 %, its page's top left corner at 100, 75)
    // and the lower one, below the splitter's handle.
    constexpr int kUpperTop = 70;
    constexpr int kUpperBottom = 415;
    constexpr int kLowerTop = 430;
    constexpr int kLowerBottom = 776;
    // The scan's three staves, and the paper below them.
    const ShotRect scanStaves{100, 75, 296, 180};
    const ShotRect scanPaper{100, 265, 290, 140};
    // The barline at the right edge of the system that follows the first,
    // once the lower row is scrolled to it.
    const ShotRect secondSystemEnd{689, 470, 6, 100};

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);

    // The scan lies beside the score, which names it without a folder.
    const std::string score = PathOf("Scanned.vov");
    std::filesystem::copy_file(std::string(ORVANTA_IMAGE_PAGES) + "/melody.tif",
                               PathOf("melody.tif"));
    ASSERT_TRUE(writeTwoStaffScore(score, "melody.tif"));
    const std::string backupBase = BackUpAfterEveryChange();
    const std::string stateFolder = std::filesystem::path(backupBase).parent_path().string();
    const auto backupCounts = [&] { return backupStaveCounts(backupBase); };

    auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Scanned.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    // Both rows are drawn once the scan's paper (not the pane's grey, drawn
    // before the scan is read), its ink and the notation's staves are on the
    // screen.
    const auto scanAbove = [&](const std::string& shot, int notationInk) {
        const Paper drawn = PaperOf(shot, scanPaper);
        return drawn.blue < kScanPaperBlue && drawn.red > kScanPaperBlue &&
               InkIn(shot, scanStaves) > 2 * notationInk &&
               staffLinesIn(shot, kUpperTop, kUpperBottom) == 0 &&
               staffLinesIn(shot, kLowerTop, kLowerBottom) >= 3 * 5;
    };
    // The window opens with the scan above the notation.
    const std::string opened = ScreenshotShowing(
        "split_opened.png", [&](const std::string& shot) { return scanAbove(shot, 0); });
    EXPECT_TRUE(scanAbove(opened, 0)) << "the window did not open with the scan above";

    // Window > Zoom Window takes the scan out of the window: the notation
    // fills it.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+w")) << "no menu after alt+w";
    Shell("xdotool key z");
    const std::string alone = ScreenshotShowing("split_zoom_window.png", [&](const std::string& shot) {
        return staffLinesIn(shot, kUpperTop, kUpperBottom) > 0;
    });
    ASSERT_GT(staffLinesIn(alone, kUpperTop, kUpperBottom), 0) << "the scan stayed in the window";
    const int notationInk = InkIn(alone, scanStaves);

    // View > Zoom Window > None puts the page's scan back into the window,
    // above the notation.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+v")) << "no menu after alt+v";
    ASSERT_TRUE(KeyOpeningAWindow("z")) << "no menu after z";
    Shell("xdotool key n");
    const std::string rows = ScreenshotShowing("split_rows.png", [&](const std::string& shot) {
        return scanAbove(shot, notationInk);
    });
    const Paper paper = PaperOf(rows, scanPaper);
    EXPECT_LT(paper.blue, kScanPaperBlue) << "the upper row is not the scan's pane";
    EXPECT_GT(paper.red, kScanPaperBlue) << "the upper row is not the scan's pane";
    EXPECT_GT(InkIn(rows, scanStaves), 2 * notationInk) << "no scan ink in the upper row";
    EXPECT_EQ(staffLinesIn(rows, kUpperTop, kUpperBottom), 0) << "the notation is still on top";
    // Both systems' lines lie in the row, the second system's lowest just
    // above its bottom.
    EXPECT_EQ(staffLinesIn(rows, kLowerTop, kLowerBottom), 4 * 5)
        << "the notation is not below";

    // The lower row scrolled to the second system, where a system inserted
    // below the first one goes. The scan above scrolls with it, as far: its
    // staves leave the row's top, where the paper below them shows (the
    // scan stayed where it was).
    Shell("xdotool mousemove 600 600 click 5 click 5");
    int linesBefore = 0;
    const std::string scrolled = ScreenshotShowing("split_scrolled.png", [&](const std::string& shot) {
        linesBefore = staffLinesIn(shot, kLowerTop, kLowerBottom);
        return linesBefore == 2 * 5 && InkIn(shot, scanStaves) == 0;
    });
    ASSERT_EQ(linesBefore, 2 * 5) << "the lower row does not show the second system alone";
    EXPECT_EQ(InkIn(scrolled, scanStaves), 0) << "the scan did not scroll with the notation";
    EXPECT_LT(PaperOf(scrolled, scanStaves).blue, kScanPaperBlue) << "the scan left the upper row";

    // Edit > System > Insert Below on the first system.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    ASSERT_TRUE(KeyOpeningAWindow("y")) << "no menu after y";
    Shell("xdotool key b");
    ASSERT_TRUE(WaitForFolderChange(stateFolder, kProgramStartTimeout, [&] {
        return backupCounts().size() == 3;
    })) << "no backup with a third system";
    EXPECT_EQ(backupCounts(), (std::vector<int>{2, 2, 2}));
    int linesAfter = 0;
    const std::string inserted =
        ScreenshotShowing("split_system_inserted.png", [&](const std::string& shot) {
            linesAfter = staffLinesIn(shot, kLowerTop, kLowerBottom);
            return linesAfter == linesBefore + 2 * 5 && InkIn(shot, secondSystemEnd) > 60;
        });
    EXPECT_EQ(linesAfter, linesBefore + 2 * 5)
        << "the new system's staff lines are not in the lower row";
    // Its edge barlines come after the transaction, which drew the page
    // while it read the scan.
    EXPECT_GT(InkIn(inserted, secondSystemEnd), 60) << "the new system's end barline is not drawn";
    EXPECT_LT(PaperOf(inserted, scanStaves).blue, kScanPaperBlue) << "the scan left the upper row";

    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
}

// Edit > System Manager... (Ctrl+M) on a score of three parts: the second
// part's visibility box unticked, "Visibility" ticked, applied to "All",
// then OK and Ctrl+S: the saved score has two staves in every system.
// Shift+Ctrl+M opens Stave Templates instead, Ctrl+F Instrument Templates.
TEST_F(StructureWindow, SystemManagerHidesAPartAndStaveTemplatesOpen)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string score = PathOf("Manager.vov");
    ASSERT_TRUE(writeStaffScore(score, 3));
    ASSERT_EQ(staveCounts(score), (std::vector<int>{3, 3}));
    auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Manager.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+m")) << "no window after Ctrl+M";
    const std::string manager = WaitForWindow("^System Manager$");
    ASSERT_FALSE(manager.empty()) << "the System Manager did not open";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + manager);
    const int left = ShellValue(geometry, "X");
    const int top = ShellValue(geometry, "Y");
    // Where the dialog lays out its controls, from its top left corner.
    const auto click = [&](int x, int y) {
        Shell("xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) +
              " click 1");
    };
    const ShotRect rows{left + 40, top + kManagerFirstRow - 7, 200, 3 * kManagerRowStep};
    const std::string opened = ScreenshotShowing("system_manager.png", [&](const std::string& shot) {
        return InkIn(shot, rows) > 0;
    });
    EXPECT_GT(InkIn(opened, rows), 0) << "the part rows show no text";
    click(kManagerBoxX, kManagerFirstRow + kManagerRowStep);
    click(kManagerVisibility.x, kManagerVisibility.y);
    Screenshot("system_manager_unticked.png");
    click(kManagerApply.x, kManagerApply.y);
    click(kManagerOk.x, kManagerOk.y);
    ASSERT_TRUE(WaitForWindowGone(manager)) << "OK left the System Manager open";
    ScreenshotShowing("system_manager_applied.png", [](const std::string&) { return true; });

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    const std::string folder = std::filesystem::path(score).parent_path().string();
    ASSERT_TRUE(WaitForFolderChange(folder, kScreenTimeout,
                                    [&] { return staveCounts(score) == std::vector<int>{2, 2}; }))
        << "the saved score does not have two staves per system";

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("shift+ctrl+m")) << "no window after Shift+Ctrl+M";
    const std::string templates = WaitForWindow("^Stave Templates$");
    ASSERT_FALSE(templates.empty()) << "Stave Templates did not open";
    Screenshot("stave_templates.png");
    ASSERT_TRUE(KeyClosingAWindow("Escape"));

    // Edit > Instrument Templates... (Ctrl+F) lists the score's templates.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+f")) << "no window after Ctrl+F";
    const std::string instruments = WaitForWindow("^Instrument Templates$");
    ASSERT_FALSE(instruments.empty()) << "Instrument Templates did not open";
    // The dialog is on the screen before its rows are drawn.
    const std::string shape = Shell("xdotool getwindowgeometry --shell " + instruments);
    const ShotRect names{ShellValue(shape, "X") + 40, ShellValue(shape, "Y") + 40, 120, 60};
    const std::string listed = ScreenshotShowing(
        "instrument_templates.png", [&](const std::string& shot) { return InkIn(shot, names) > 0; });
    EXPECT_GT(InkIn(listed, names), 0) << "the template rows show no names";
    ASSERT_TRUE(KeyClosingAWindow("Escape"));

    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
}

// Edit > Instrument Templates... from the menu: "MT32" chosen as the name
// set (Alt+N, Down), the first row's instrument cell clicked opens the
// instrument chooser, whose list drops with MT32's names; Down three times
// and Return choose the program three below the row's, OK (twice: the
// first stores the cell) and Ctrl+S save the table with the MT32 set and
// that program.
TEST_F(StructureWindow, InstrumentTemplatesFromTheEditMenuNamesProgramsByTheChosenSet)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string score = PathOf("Templates.vov");
    ASSERT_TRUE(writeStaffScore(score, 1));
    // The saved table's instrument-name set and its templates' programs.
    struct Table {
        int set = -1;
        std::vector<int> programs;
    };
    const auto saved = [&] {
        Table saved;
        CEMFDoc doc;
        if (!doc.OnOpenDocument(score) || doc.GetScore() == nullptr)
            return saved;
        const InstrumentTemplateTable* table = doc.GetScore()->GetInstrumentTemplates();
        saved.set = table->m_awHeader[1];
        for (int n = 0; n < table->Count(); ++n)
            saved.programs.push_back(table->m_aEntries[n].m_nProgram);
        return saved;
    };
    const Table before = saved();
    ASSERT_EQ(before.set, 0) << "the score does not start with General Midi's names";
    auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Templates.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    Shell("xdotool key i");
    const std::string dialog = WaitForWindow("^Instrument Templates$");
    ASSERT_FALSE(dialog.empty()) << "Edit > Instrument Templates... opened nothing";
    ScreenshotShowingDialog("instrument_templates_menu.png", dialog);
    ASSERT_TRUE(Focus(dialog));
    Shell("xdotool key --delay 50 alt+n Down");
    const std::string shape = Shell("xdotool getwindowgeometry --shell " + dialog);
    const int left = ShellValue(shape, "X");
    const int top = ShellValue(shape, "Y");
    Shell("xdotool mousemove --sync " + std::to_string(left + kTemplatesFirstInstrument.x) + " " +
          std::to_string(top + kTemplatesFirstInstrument.y) + " click 1");
    ASSERT_TRUE(KeyOpeningAWindow("F4")) << "the instrument chooser did not drop its list";
    Screenshot("instrument_templates_mt32_chooser.png");
    Shell("xdotool key --delay 50 Down Down Down");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the chooser's list open";
    ASSERT_TRUE(Focus(dialog));
    Shell("xdotool key Return");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "OK left Instrument Templates open";

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    const std::string folder = std::filesystem::path(score).parent_path().string();
    // The row clicked is the top one the list shows, which holds the
    // template of the staff's first voice: one program moved on by three.
    const auto chosen = [&](const Table& table) {
        if (table.set != 1 || table.programs.size() != before.programs.size())
            return false;
        int changed = 0;
        for (std::size_t n = 0; n < table.programs.size(); ++n)
            if (table.programs[n] != before.programs[n])
                changed += table.programs[n] == before.programs[n] + 3 ? 1 : 2;
        return changed == 1;
    };
    EXPECT_TRUE(WaitForFolderChange(folder, kScreenTimeout, [&] { return chosen(saved()); }))
        << "the saved table has set " << saved().set;
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
}
