// The structural commands as a person gives them: the real program, set to
// back a score up after every change, opens a score of two systems of two
// staves; Edit > System > Insert Below and Edit > Staff > Insert Below typed
// with the keyboard each leave a backup written by the program's own score
// writer, which holds one more system, then one more staff; the screenshots
// show the page before and after (the new system's staff lines below the
// first, then a third staff in the first system).

#include "dialogs/new_doc_dialog.h"
#include "folder_watch.h"
#include "program_window.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/auto_save.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_document.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A score as File > New makes it, of two systems of two staves, saved to
// `path`; false when it cannot be made.
bool writeTwoStaffScore(const std::string& path)
{
    NewScoreSettings record = StoredNewDocumentRecord();
    const StaffEntry staff = record.m_StaffTable.m_aEntries[0];
    record.m_StaffTable.m_nCount = 2;
    for (int n = 0; n < 2; ++n) {
        record.m_StaffTable.m_aEntries[n] = staff;
        record.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        record.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
    }
    record.m_nStavesPerSystem = 2;
    record.m_nSystems = 2;
    CEMFDoc doc;
    return CreateFromNewDocDialog(doc, record) == 1 && doc.DoSave(path, true);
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

// The staff lines a column of the page crosses in a screenshot, right of
// the title and left of the systems' end barlines, above the status bar:
// rows where ink starts.
int staffLinesIn(const std::string& shot)
{
    constexpr int kColumn = 600;
    constexpr int kTop = 70;
    constexpr int kBottom = 760;
    constexpr int kPaper = 250;
    const std::vector<int> greys = ImageGreys(shot, kColumn, 0, 1, VirtualDisplay::kHeight);
    int lines = 0;
    for (int y = kTop; y < std::min(kBottom, static_cast<int>(greys.size())); ++y) {
        if (greys[static_cast<std::size_t>(y)] < kPaper && greys[static_cast<std::size_t>(y - 1)] >= kPaper)
            ++lines;
    }
    return lines;
}

} // namespace

TEST_F(ProgramTest, InsertSystemAndStaffFromTheEditMenu)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);

    const std::string score = PathOf("Structure.vov");
    ASSERT_TRUE(writeTwoStaffScore(score));
    ASSERT_EQ(staveCounts(score), (std::vector<int>{2, 2}));
    const std::string backupBase = BackUpAfterEveryChange();
    const std::string stateFolder = std::filesystem::path(backupBase).parent_path().string();
    const auto backupCounts = [&] {
        const std::vector<AutoSaveBackup> backups = FindAutoSaveBackups(backupBase);
        return backups.size() == 1 ? staveCounts(backups.front().m_strBackup) : std::vector<int>{};
    };

    auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Structure.vov", kProgramStartTimeout));
    const std::string main = WaitForWindow("^Orvanta");
    ASSERT_FALSE(main.empty());
    const int linesBefore = staffLinesIn(Screenshot("structure_before.png"));
    EXPECT_EQ(linesBefore, 4 * 5) << "two systems of two staves";

    const auto menuCommand = [&](const std::string& submenu, const std::string& item) {
        Shell("xdotool windowfocus --sync " + main);
        KeyOpeningAWindow("alt+e");
        KeyOpeningAWindow(submenu);
        Shell("xdotool key " + item);
    };

    // Edit > System > Insert Below on the first system.
    menuCommand("y", "b");
    ASSERT_TRUE(WaitForFolderChange(stateFolder, kProgramStartTimeout,
                                    [&] { return backupCounts().size() == 3; }))
        << "no backup with a third system";
    EXPECT_EQ(backupCounts(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(staffLinesIn(Screenshot("structure_system_inserted.png")), linesBefore + 2 * 5)
        << "the new system's staff lines are not on the page";

    // Edit > Staff > Insert Below on the first staff of the first system.
    menuCommand("f", "b");
    ASSERT_TRUE(WaitForFolderChange(stateFolder, kProgramStartTimeout, [&] {
        const std::vector<int> counts = backupCounts();
        return !counts.empty() && counts.front() == 3;
    })) << "no backup with a third staff";
    EXPECT_EQ(backupCounts(), (std::vector<int>{3, 2, 2}));
    EXPECT_EQ(staffLinesIn(Screenshot("structure_staff_inserted.png")), linesBefore + 3 * 5)
        << "the new staff's lines are not on the page";

    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
    EXPECT_EQ(staveCounts(score), (std::vector<int>{2, 2})) << "the score itself was never saved";
}
