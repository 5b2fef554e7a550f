// Opening and creating documents, and the bar arrangement that follows the
// active document, on the real main frame (offscreen).

#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/child_frame.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/document.h"
#include "app/main_frame.h"
#include "app/score_document.h"
#include "app/score_view.h"
#include "app_fixture.h"
#include "editing/editor_state.h"
#include "editing/qt_score_clipboard.h"
#include "platform/string_table.h"
#include "platform/user_folders.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/vov_object.h"
#include "view/ui/emf_view.h"
#include "vovdoc/score_object.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr int IDS_RELOAD = 26;

class Documents : public AppFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }

    CMainFrame& Frame() { return *App().GetMainFrame(); }
    int Scores() { return App().CountDocuments(kDocKindScore); }
    // Lets closed windows go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

TEST_F(Documents, AScoreGetsTheScoreBarsAndClosingTheLastViewTakesThemBack)
{
    EXPECT_EQ(Frame().GetCurrentLayout(), kLayoutNone);
    EXPECT_FALSE(Frame().GetControlBar(IDR_TEXT_CONTROLLERS)->isVisibleTo(&Frame()));

    ASSERT_NE(App().OpenDocumentFile(ScoreFile("one.vov")), nullptr);
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("two.vov")), nullptr);
    EXPECT_EQ(Frame().GetCurrentLayout(), kLayoutScore);
    EXPECT_TRUE(Frame().GetControlBar(IDR_TEXT_CONTROLLERS)->isVisibleTo(&Frame()));
    // The child window is titled with the file's name.
    ASSERT_NE(Frame().GetActiveChild(), nullptr);
    EXPECT_EQ(Frame().GetActiveChild()->windowTitle().toStdString(), "two.vov");

    // Closing one of two scores leaves the score bars.
    Frame().GetActiveChild()->close();
    settle();
    EXPECT_EQ(Scores(), 1);
    EXPECT_EQ(Frame().GetCurrentLayout(), kLayoutScore);

    Frame().GetDocumentArea()->subWindowList().front()->close();
    settle();
    EXPECT_EQ(Scores(), 0);
    EXPECT_EQ(Frame().GetCurrentLayout(), kLayoutNone);
    EXPECT_FALSE(Frame().GetControlBar(IDR_TEXT_CONTROLLERS)->isVisibleTo(&Frame()));
}

// The Window menu lists the open document windows, numbered in the order
// they opened; choosing one brings it to the front.
TEST_F(Documents, TheWindowMenuListsTheOpenDocumentsAndActivatesTheChosenOne)
{
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("one.vov")), nullptr);
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("two.vov")), nullptr);
    QMenu* windowMenu = nullptr;
    for (QAction* action : Frame().menuBar()->actions())
        if (action->text() == "&Window")
            windowMenu = action->menu();
    ASSERT_NE(windowMenu, nullptr);
    const auto listed = [&] {
        emit windowMenu->aboutToShow();
        std::vector<QAction*> entries;
        for (QAction* action : windowMenu->actions())
            if (action->text().startsWith('&') && action->text().at(1).isDigit())
                entries.push_back(action);
        return entries;
    };
    std::vector<QAction*> entries = listed();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->text().toStdString(), "&1 one.vov");
    EXPECT_EQ(entries[1]->text().toStdString(), "&2 two.vov");
    ASSERT_EQ(Frame().GetActiveChild()->windowTitle().toStdString(), "two.vov");
    entries[0]->trigger();
    ASSERT_NE(Frame().GetActiveChild(), nullptr);
    EXPECT_EQ(Frame().GetActiveChild()->windowTitle().toStdString(), "one.vov");

    // The list follows the windows: one closed, one listed.
    Frame().GetActiveChild()->close();
    settle();
    entries = listed();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->text().toStdString(), "&1 two.vov");
}

// The first score window opens maximised, the second in front of it at its
// own size: the program's title names the active one, whichever it is. The
// status panes the windows filled (the score part's too) go back to their
// blank samples when the last window closes.
TEST_F(Documents, TheTitleNamesTheActiveScoreAndThePanesEmptyWithTheLastWindow)
{
    const auto title = [this] {
        QCoreApplication::sendPostedEvents();
        return Frame().windowTitle().toStdString();
    };
    constexpr int kPanes = 5;
    constexpr int kPartPane = 4;
    std::vector<std::string> samples;
    for (int pane = 0; pane < kPanes; ++pane)
        samples.push_back(Frame().GetStatusPane(pane)->text().toStdString());
    EXPECT_EQ(samples[kPartPane], "Part 00 / 00");
    EXPECT_EQ(title(), "Orvanta 3.4 Vireo");

    ASSERT_NE(App().OpenDocumentFile(ScoreFile("one.vov")), nullptr);
    EXPECT_EQ(title(), "Orvanta 3.4 Vireo - [one.vov]");
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("two.vov")), nullptr);
    EXPECT_EQ(title(), "Orvanta 3.4 Vireo - [two.vov]")
        << "the active window, not the maximised one";
    QMdiArea& area = *Frame().GetDocumentArea();
    area.setActiveSubWindow(area.subWindowList().front());
    EXPECT_EQ(title(), "Orvanta 3.4 Vireo - [one.vov]");
    EXPECT_NE(Frame().GetStatusPane(0)->text().toStdString(), samples[0])
        << "the page pane is filled";
    EXPECT_EQ(Frame().GetStatusPane(kPartPane)->text().toStdString(), "Part 1 / 1");
    EXPECT_TRUE(Frame().GetStatusPane(kPartPane)->isEnabled()) << "a click on it goes to a part";

    for (QMdiSubWindow* window : area.subWindowList())
        window->close();
    settle();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(title(), "Orvanta 3.4 Vireo");
    for (int pane = 0; pane < kPanes; ++pane) {
        SCOPED_TRACE(pane);
        EXPECT_EQ(Frame().GetStatusPane(pane)->text().toStdString(),
                  samples[static_cast<std::size_t>(pane)]);
        EXPECT_FALSE(Frame().GetStatusPane(pane)->isEnabled());
    }
}

// Window > Cascade gives every document window a good part of the area
// (it made them a few hundred pixels, what their views ask for), each one
// below and right of the one before it so that all title bars show, and
// the active window stays in front.
TEST_F(Documents, CascadeGivesEachWindowAGoodPartOfTheArea)
{
    Frame().resize(1200, 900);
    Frame().show();
    for (const char* name : {"one.vov", "two.vov", "three.vov"})
        ASSERT_NE(App().OpenDocumentFile(ScoreFile(name)), nullptr);
    QMdiArea& area = *Frame().GetDocumentArea();
    QMdiSubWindow* active = area.activeSubWindow();
    ASSERT_NE(active, nullptr);
    Frame().ExecuteCommand(57650);
    QCoreApplication::sendPostedEvents();
    const QSize room = area.viewport()->size();
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(windows.size(), 3);
    std::vector<QRect> places;
    for (const QMdiSubWindow* window : windows) {
        const QRect placed = window->geometry();
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_FALSE(window->isMaximized());
        EXPECT_GE(placed.width(), room.width() / 2);
        EXPECT_GE(placed.height(), room.height() / 2);
        EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(placed)) << "inside the area";
        places.push_back(placed);
    }
    // Each title bar below and right of another's, none on another.
    std::sort(places.begin(), places.end(),
              [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    for (std::size_t n = 1; n < places.size(); ++n) {
        EXPECT_GT(places[n].top(), places[n - 1].top());
        EXPECT_GT(places[n].left(), places[n - 1].left());
    }
    EXPECT_EQ(windows.back(), active) << "the active window stays in front";
    EXPECT_EQ(area.activeSubWindow(), active);
}

namespace
{

// Marks the stem of stave `stave` of the first system as the mouse would,
// without a command running: the menu commands' states are as they were
// before.
void markStem(CScore& score, int stave)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 0);
    ASSERT_NE(SelectScorePart(context, 0, 0), 0);
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    ASSERT_NE(SelectSystem(context, 0, 0), 0);
    ASSERT_NE(SelectStave(context, 0, stave), 0);
    for (std::uint8_t* record = FirstObject(context, 0); record != nullptr;
         record = NextObject(context, 0)) {
        if (GetObjectType(record) == OT_STEM) {
            reinterpret_cast<VovObject*>(record)->m_bFlags |= kObjSelected;
            break;
        }
    }
    GetStaveHeader(context, 0)->m_abKept[0] |= kNodeSelected;
    context->m_aCursors[0].m_pSystem->m_abKept[0] |= kHoldsSelection;
    score.SetMarkedCount(1);
}

// The stems of the first system.
int stemsOfFirstSystem(CScore& score)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    SelectSystem(context, 3, 0);
    int stems = 0;
    for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave) {
        for (std::uint8_t* record = FirstObject(context, 3); record != nullptr;
             record = NextObject(context, 3))
            stems += GetObjectType(record) == OT_STEM ? 1 : 0;
        UnselectStave(context, 3);
    }
    ResetCursor(context, 3);
    return stems;
}

} // namespace

// Keys pressed in the score view reach the Edit menu's commands as the
// selection is when they are pressed: a selection made with the mouse
// (no command ran since) is cut with Ctrl+X, copied with Ctrl+C and
// deleted with Delete, not taken by the view's letter keys or lost.
TEST_F(Documents, EditKeysActOnASelectionTheMouseMade)
{
    auto* document = dynamic_cast<CScoreDocument*>(App().OpenDocumentFile(ScoreFile("keys.vov")));
    ASSERT_NE(document, nullptr);
    CScore& score = *document->GetModel().GetScore();
    auto* view = dynamic_cast<CScoreView*>(Frame().GetActiveView());
    ASSERT_NE(view, nullptr);
    QWidget* keys = view->Window();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    keys->setFocus();
    QCoreApplication::sendPostedEvents();
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(stemsOfFirstSystem(score), 2) << "a stem in each of the two staves";

    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int stave; // whose stem is marked
        int stemsGone;
        bool copied;
    };
    const Row rows[] = {
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, 0, 0, true},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, 0, 1, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 1, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QGuiApplication::clipboard()->clear();
        const int before = stemsOfFirstSystem(score);
        markStem(score, row.stave);
        QTest::keyClick(keys, row.key, row.modifiers);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(before - stemsOfFirstSystem(score), row.stemsGone);
        EXPECT_EQ(CQtScoreClipboard().HasScoreBlock(), row.copied);
    }
    EXPECT_TRUE(document->IsModified()) << "Delete changed the score";
}

TEST_F(Documents, LeavingThePrintPreviewKeepsItsBarsUntilForced)
{
    App().SetBarLayout(kLayoutPreview, false);
    EXPECT_TRUE(Frame().GetControlBar(IDR_PRINT_PREVIEW)->isVisibleTo(&Frame()));
    App().SetBarLayout(kLayoutScore, false);
    EXPECT_EQ(Frame().GetCurrentLayout(), kLayoutPreview);
    App().SetBarLayout(kLayoutScore, true);
    EXPECT_EQ(Frame().GetCurrentLayout(), kLayoutScore);
    EXPECT_FALSE(Frame().GetControlBar(IDR_PRINT_PREVIEW)->isVisibleTo(&Frame()));
}

TEST_F(Documents, AnOpenFileIsActivatedOrReloadedAsTheUserSays)
{
    const std::string path = ScoreFile("score.vov");
    CDocument* first = App().OpenDocumentFile(path);
    ASSERT_NE(first, nullptr);

    // Not modified: the same document, no question.
    EXPECT_EQ(App().OpenDocumentFile(path), first);
    EXPECT_EQ(ShownIds(), std::vector<int>{});

    // Modified, and No: the changes stay.
    first->SetModifiedFlag(true);
    m_Box.m_aAnswers = {platform::MsgAnswer::No};
    EXPECT_EQ(App().OpenDocumentFile(path), first);
    EXPECT_EQ(ShownIds(), std::vector<int>{IDS_RELOAD});
    EXPECT_EQ(m_Box.m_aShown.back().args, std::vector<std::string>{"score.vov"});
    EXPECT_TRUE(first->IsModified());
    EXPECT_EQ(Scores(), 1);

    // Yes: read anew from the file.
    m_Box.m_aAnswers = {platform::MsgAnswer::Yes};
    CDocument* reloaded = App().OpenDocumentFile(path);
    settle();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(reloaded->IsModified());
    EXPECT_EQ(Scores(), 1);
}

TEST_F(Documents, NewMidiAsksBeforeClosingTheOthers)
{
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("score.vov")), nullptr);

    // Cancel of question 27: nothing closes, no MIDI document.
    m_Dialogs.AnswerNext(2);
    App().OnFileNewMidi();
    ASSERT_EQ(m_Dialogs.m_aQuestions.size(), 1u);
    EXPECT_EQ(m_Dialogs.m_aQuestions[0].text,
              "MIDI document must be the only document open at a time.\n"
              "Do you want to close all document windows ?");
    EXPECT_EQ(Scores(), 1);
    EXPECT_EQ(std::count(m_aLog.begin(), m_aLog.end(), "new midi"), 0);

    // OK with the box ticked: the score closes, and the question is off.
    m_Dialogs.AnswerNext(1, true);
    App().OnFileNewMidi();
    settle();
    EXPECT_EQ(Scores(), 0);
    EXPECT_EQ(std::count(m_aLog.begin(), m_aLog.end(), "new midi"), 1);
    EXPECT_FALSE(TestAppFlag(kAppFlagAskCloseDocuments));

    // Flag 0x1000 off: no question at all.
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("again.vov")), nullptr);
    App().OnFileNewMidi();
    settle();
    EXPECT_EQ(m_Dialogs.m_aQuestions.size(), 2u);
    EXPECT_EQ(Scores(), 0);
}

TEST_F(Documents, KindsWithoutTheirSubsystemAreRefusedWithoutClosingAnything)
{
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("score.vov")), nullptr);
    struct Row {
        const char* name;
        int message;
    };
    const Row rows[] = {{"SONG.MID", IDS_MIDI_UNAVAILABLE},
                        {"song.Rmi", IDS_MIDI_UNAVAILABLE},
                        {"song.midi", IDS_MIDI_UNAVAILABLE},
                        {"page.tif", IDS_IMAGE_UNAVAILABLE},
                        {"page", IDS_IMAGE_UNAVAILABLE}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Box.m_aShown.clear();
        EXPECT_EQ(App().OpenDocumentFile(PathOf(row.name)), nullptr);
        EXPECT_EQ(ShownIds(), std::vector<int>{row.message});
        EXPECT_EQ(Scores(), 1);
    }
    EXPECT_TRUE(m_Dialogs.m_aQuestions.empty());
}

TEST_F(Documents, FileOpenTakesTheFilterOfTheActiveViewAndOpensEveryChoice)
{
    const std::string a = ScoreFile("a.vov");
    const std::string b = ScoreFile("b.vov");
    m_Dialogs.ChooseNext({a, b}, 1);
    App().OnFileOpenImage();
    ASSERT_EQ(m_Dialogs.m_aRequests.size(), 1u);
    EXPECT_EQ(m_Dialogs.m_aRequests[0].nFilterIndex, 3);
    EXPECT_TRUE(m_Dialogs.m_aRequests[0].bMultiple);
    EXPECT_EQ(m_Dialogs.m_aRequests[0].defaultExtension, "vov");
    EXPECT_EQ(Scores(), 2);

    // A score view is active: row 1, whatever was stored.
    m_Dialogs.CancelNext();
    App().OnFileOpen();
    EXPECT_EQ(m_Dialogs.m_aRequests.back().nFilterIndex, 1);
}

// A click on the current tool's button leaves no tool: in Insert mode the
// status bar then says that a click only makes a staff the active one (the
// button up and the arrow cursor said nothing to the user), and once a tool
// is chosen again it is ready.
TEST_F(Documents, ChoosingNoToolIsSaidInTheStatusBar)
{
    constexpr int kInsertMode = 32834;
    constexpr int kNoteQuarter = 16403;
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("tools.vov")), nullptr);
    const auto message = [this] { return Frame().statusBar()->currentMessage().toStdString(); };
    const std::string ready = platform::LoadString(57345).data();
    ASSERT_TRUE(Frame().ExecuteCommand(kInsertMode));
    if (TheEditorState().GetCurrentTool() != kNoteQuarter) {
        ASSERT_TRUE(Frame().ExecuteCommand(kNoteQuarter));
    }
    ASSERT_EQ(TheEditorState().GetCurrentTool(), kNoteQuarter);
    ASSERT_TRUE(Frame().ExecuteCommand(kNoteQuarter));
    EXPECT_EQ(TheEditorState().GetCurrentTool(), 0);
    EXPECT_NE(message().find("No tool is chosen"), std::string::npos) << message();
    ASSERT_TRUE(Frame().ExecuteCommand(kNoteQuarter));
    EXPECT_EQ(message(), ready);
}

// Help > Orvanta Manual > On My Computer, with no manual installed and none
// chosen before, lets the user find it among the user's own files: not in
// the program's folder (it opened in the build folder).
TEST_F(Documents, TheManualIsLookedForAmongTheUsersFiles)
{
    m_Dialogs.CancelNext();
    App().OnManualOnComputer();
    ASSERT_EQ(m_Dialogs.m_aRequests.size(), 1u);
    const FileDialogRequest& request = m_Dialogs.m_aRequests[0];
    EXPECT_NE(request.folder, g_strProgramFolder);
    EXPECT_EQ(request.folder, platform::UserDocumentsFolder());
    EXPECT_EQ(request.defaultExtension, "pdf");
}

// A manual the desktop has no viewer for is said so: the desktop's opener
// (here one of the test's own, first on the path) answers code 3, "no
// program for it", after the menu command has returned; before, nothing
// came and nothing was said.
TEST_F(Documents, AManualNoViewerTakesIsSaidSo)
{
    const std::string manual = PathOf("Manual.pdf");
    std::ofstream(manual) << "%PDF-1.4\n";
    const std::string opener = PathOf("xdg-open");
    std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (PathOf("") + ":" + path).c_str(), 1);
    m_Dialogs.ChooseNext({manual});
    App().OnManualOnComputer();
    // The opener runs as a child of the application; its end is told as
    // it is waited for.
    for (QProcess* started : QCoreApplication::instance()->findChildren<QProcess*>())
        started->waitForFinished(-1);
    QCoreApplication::processEvents();
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(m_Box.m_aShown.size(), 1u);
    EXPECT_EQ(m_Box.m_aShown[0].textId, 46126);
    ASSERT_EQ(m_Box.m_aShown[0].args.size(), 2u);
    EXPECT_EQ(m_Box.m_aShown[0].args[0], manual);
    EXPECT_NE(m_Box.m_aShown[0].args[1].find("no program"), std::string::npos)
        << m_Box.m_aShown[0].args[1];
}

// Kinds the program cannot open yet (here without the MIDI and image
// subsystems) are offered as such in File > Open rather than refused once
// chosen, and File > Open Image is not offered.
TEST_F(Documents, FileOpenSaysWhichKindsCannotBeOpenedYet)
{
    m_Dialogs.CancelNext();
    App().OnFileOpen();
    ASSERT_EQ(m_Dialogs.m_aRequests.size(), 1u);
    const std::vector<FileFilter>& filters = m_Dialogs.m_aRequests[0].filters;
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[0].name, "Orvanta Files");
    EXPECT_EQ(filters[1].name, "MIDI Files (cannot be opened yet)");
    EXPECT_EQ(filters[2].name, "Image Files (cannot be opened yet)");
    EXPECT_EQ(filters[3].name, "All files (*.*)");
    constexpr int kIdFileOpenImage = 32915;
    EXPECT_FALSE(Frame().QueryCommand(kIdFileOpenImage).IsEnabled());
    EXPECT_TRUE(Frame().QueryCommand(57601).IsEnabled()) << "File > Open itself";
}

TEST_F(Documents, FileCloseAsksAboutChangesAndClosesTheScore)
{
    CDocument* document = App().OpenDocumentFile(ScoreFile("score.vov"));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(Frame().QueryCommand(57602).IsEnabled());
    document->SetModifiedFlag(true);
    // Cancel keeps it open.
    m_Box.m_aAnswers = {platform::MsgAnswer::Cancel};
    EXPECT_TRUE(Frame().ExecuteCommand(57602));
    QCoreApplication::sendPostedEvents();
    settle();
    EXPECT_EQ(Scores(), 1);
    // No (do not save) closes it.
    m_Box.m_aAnswers = {platform::MsgAnswer::No};
    EXPECT_TRUE(Frame().ExecuteCommand(57602));
    QCoreApplication::sendPostedEvents();
    settle();
    EXPECT_EQ(Scores(), 0);
    EXPECT_FALSE(Frame().QueryCommand(57602).IsEnabled());
}

TEST_F(Documents, GoToOpensItsDialogOverTheScoreAndCancelMovesNothing)
{
    EXPECT_FALSE(Frame().QueryCommand(ID_GO_TO).IsEnabled());
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("one.vov")), nullptr);
    EXPECT_TRUE(Frame().QueryCommand(ID_GO_TO).IsEnabled());
    QString title;
    // Answers the modal dialog from its own event loop; gone with the test.
    QObject answer;
    QTimer::singleShot(0, &answer, [&title] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr)
            return;
        title = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_TRUE(Frame().ExecuteCommand(ID_GO_TO));
    EXPECT_EQ(title.toStdString(), "Go To ...");
}

TEST_F(Documents, PageCommandsOfTheViewMenuStepThroughTheScoreAndStopAtItsEnds)
{
    EXPECT_FALSE(Frame().QueryCommand(ID_NEXT_PAGE).IsEnabled());
    ASSERT_NE(App().OpenDocumentFile(ScoreFile("three.vov", 3)), nullptr);
    // The view opens on the first page.
    EXPECT_FALSE(Frame().QueryCommand(ID_PREVIOUS_PAGE).IsEnabled());
    EXPECT_TRUE(Frame().QueryCommand(ID_NEXT_PAGE).IsEnabled());
    EXPECT_TRUE(Frame().ExecuteCommand(ID_NEXT_PAGE));
    EXPECT_TRUE(Frame().QueryCommand(ID_PREVIOUS_PAGE).IsEnabled());
    EXPECT_TRUE(Frame().ExecuteCommand(ID_NEXT_PAGE));
    // The last page: Next is refused, Previous goes back.
    EXPECT_FALSE(Frame().QueryCommand(ID_NEXT_PAGE).IsEnabled());
    EXPECT_TRUE(Frame().ExecuteCommand(ID_PREVIOUS_PAGE));
    EXPECT_TRUE(Frame().QueryCommand(ID_NEXT_PAGE).IsEnabled());
}
