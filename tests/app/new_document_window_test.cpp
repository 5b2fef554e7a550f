// File > New in the running program: Ctrl+N shows "New Orvanta Document";
// a title typed over "Untitled", a part name, "Piano" chosen as the system
// type and two staves a system in four systems typed, Return; Ctrl+S saves
// the new score under a name typed into the chooser, and the saved score
// has that title, two staves in each system, and its first part, the
// staves' label, bears the part name typed.

#include "folder_watch.h"
#include "program_window.h"
#include "score_files.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct SavedScore {
    std::string title;
    std::vector<int> staves;
    std::string firstPart;
};

// The title and the staves of each system on the first page of `path`.
SavedScore savedScore(const std::string& path)
{
    CEMFDoc doc;
    SavedScore saved;
    if (!ReadTestScore(path, doc))
        return saved;
    ScoreContext* context = doc.GetScore()->GetContext();
    saved.title = context->m_szTitle;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    saved.firstPart = GetInstrumentName(GetScoreCursor(context, 3)->m_pScorePart->m_aParts, 0,
                                        &context->m_Templates);
    SelectPage(context, 3, 0);
    for (int system = 0; SelectSystem(context, 3, system) != 0; ++system)
        saved.staves.push_back(GetStaveCount(context, 3));
    ResetCursor(context, 3);
    return saved;
}

} // namespace

using NewDocumentWindow = ProgramTest;

TEST_F(NewDocumentWindow, TheTypedTitleAndTypeMakeTheSavedScore)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+n");
    const std::string dialog = WaitForWindow("^New Orvanta Document$");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+N opened no New Document dialog";
    ASSERT_TRUE(Focus(dialog));
    // The title's edit has the keyboard when the dialog opens.
    Shell("xdotool key ctrl+a");
    Shell("xdotool type Sonata");
    // The composer's edit, then the part name's.
    Shell("xdotool key Tab Tab");
    Shell("xdotool type Flute");
    // "System Type in Score": one row down from "Solo / Part" is "Piano",
    // whose fields are typed: they keep the values shown until then, so two
    // staves a system and four systems are typed.
    Shell("xdotool key alt+s");
    Shell("xdotool key Down");
    Shell("xdotool key alt+e");
    Shell("xdotool key ctrl+a");
    Shell("xdotool type 2");
    Shell("xdotool key alt+n");
    Shell("xdotool key ctrl+a");
    Shell("xdotool type 4");
    Screenshot("new_document_dialog.png");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the New Document dialog open";
    bool painted = false;
    while (const std::optional<std::string> line = running->NextLine(kProgramStartTimeout)) {
        if (line->rfind("first-paint ", 0) == 0) {
            painted = true;
            break;
        }
    }
    ASSERT_TRUE(painted) << "no score window painted after the dialog";
    Screenshot("new_document_score.png");

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    const std::string chooser = WaitForWindow("^Save");
    ASSERT_FALSE(chooser.empty()) << "Ctrl+S offered no chooser for the new score";
    const std::string path = PathOf("Sonata.vov");
    ASSERT_TRUE(ChooseFile(chooser, path)) << "the save dialog stayed";
    ASSERT_TRUE(WaitForFolderChange(std::filesystem::path(path).parent_path().string(),
                                    kScreenTimeout, [&] { return std::filesystem::exists(path); }))
        << "the new score was not saved";
    Quit(*running);

    const SavedScore saved = savedScore(path);
    EXPECT_EQ(saved.title, "Sonata");
    EXPECT_EQ(saved.staves, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(saved.firstPart, "Flute") << "the part name typed";
}

// Save As of a new score on a fresh account: the chooser opens in the
// user's documents folder (it opened in the program's own folder) and
// proposes the title typed in New Document (it proposed "VOV1"), so Return
// alone saves the score there under its title.
TEST_F(NewDocumentWindow, SaveAsOffersTheDocumentsFolderAndTheScoresTitle)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    UseFreshHome();
    const std::string documents = PathOf("home/Documents");
    std::filesystem::create_directories(documents);
    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+n");
    const std::string dialog = WaitForWindow("^New Orvanta Document$");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+N opened no New Document dialog";
    ASSERT_TRUE(Focus(dialog));
    Shell("xdotool key ctrl+a");
    Shell("xdotool type 'Little Suite'");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the New Document dialog open";
    bool painted = false;
    while (const std::optional<std::string> line = running->NextLine(kProgramStartTimeout)) {
        if (line->rfind("first-paint ", 0) == 0) {
            painted = true;
            break;
        }
    }
    ASSERT_TRUE(painted) << "no score window painted after the dialog";

    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    const std::string chooser = WaitForWindow("^Save");
    ASSERT_FALSE(chooser.empty()) << "Ctrl+S offered no chooser for the new score";
    ScreenshotShowingDialog("save_as_proposal.png", chooser);
    ASSERT_TRUE(Focus(chooser));
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the chooser open";
    const std::string saved = documents + "/Little Suite.vov";
    EXPECT_TRUE(WaitForFolderChange(documents, kScreenTimeout,
                                    [&] { return std::filesystem::exists(saved); }))
        << "the score was not saved as its title in the documents folder";
    Quit(*running);
    EXPECT_EQ(savedScore(saved).title, "Little Suite");
}
