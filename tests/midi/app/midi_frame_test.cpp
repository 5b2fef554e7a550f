// A MIDI file opened in the running application, offscreen: the document
// gets a frame that is active without being shown, the MIDI menu's
// commands route to its view and document, and their state follows the
// player. The timer library plays into recording outputs.

#include "app/main_frame.h"
#include "app_fixture.h"
#include "midi/app/invis_view.h"
#include "midi/app/midi_document.h"
#include "midi/app/playback_seams.h"
#include "platform/timer_clock.h"
#include "support/recording_midi_output.h"

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <vector>

#include <filesystem>

namespace
{

// Member order matters here: the recorder made for m_Playback takes m_Clock, and m_Scope is built
// from seams that point at m_Playback. Each member is therefore declared after the one it depends
// on and destroyed before it.
class MidiFrame : public AppFixture
{
protected:
    MidiFrame()
        : m_Playback([this] {
              // Only port 0 gets an output; the other entries keep their default value.
              platform::TimerOutputPorts ports;
              ports[0] = std::make_unique<CRecordingMidiOutput>(m_Clock, "Recorder");
              return ports;
          }),
          m_Scope([this] {
              // Starts from the base fixture's seams and replaces just two pointers, both with the
              // same playback object, so start-up and the document share one player.
              AppSeams seams = m_Seams.Seams();
              seams.pMidiStartup = &m_Playback;
              seams.pMidiDocument = &m_Playback;
              return seams;
          }())
    {
    }
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use App() and
    // Frame() without checking the start again.
    void SetUp() override { ASSERT_TRUE(Start()); }

    CMainFrame& Frame() { return *App().GetMainFrame(); }
    static std::string Scale()
    {
        return (std::filesystem::path(ORVANTA_FIXTURES_DIR) / "midi" / "test-c-major-scale.mid")
            .string();
    }

    platform::CSteadyTimerClock m_Clock;
    CPlaybackSeams m_Playback;
    CAppSeamsScope m_Scope;
};

// Titles are compared with their ampersand, as in "&Realtime". Only the menu's own level is
// listed, a submenu adding just its title, and an unknown title gives an empty list.
QStringList menuTexts(const QMenuBar& bar, const QString& title)
{
    QStringList texts;
    for (QAction* action : bar.actions()) {
        if (action->text() != title || action->menu() == nullptr)
            continue;
        for (QAction* item : action->menu()->actions()) {
            if (!item->isSeparator())
                texts << item->text();
        }
    }
    return texts;
}

// The command ids of the items of the menu `title` and of its submenus.
std::vector<int> menuIds(const QMenuBar& bar, const QString& title)
{
    std::vector<int> ids;
    // A std::function rather than auto, because the lambda calls itself by reference to descend
    // into submenus.
    const std::function<void(const QMenu&)> collect = [&](const QMenu& menu) {
        for (QAction* item : menu.actions()) {
            // A submenu's entry gives way to its children. Items without data are skipped, since
            // toInt() would turn the missing id into 0.
            if (item->menu() != nullptr)
                collect(*item->menu());
            else if (!item->isSeparator() && item->data().isValid())
                ids.push_back(item->data().toInt());
        }
    };
    for (QAction* action : bar.actions()) {
        if (action->text() == title && action->menu() != nullptr)
            collect(*action->menu());
    }
    return ids;
}

} // namespace

TEST_F(MidiFrame, OpeningAMidiFileShowsTheMidiMenuAndNoWindow)
{
    CDocument* document = App().OpenDocumentFile(Scale());
    // The cast of a null pointer is null, so this one check covers both a failed open and a
    // document of another kind.
    ASSERT_NE(dynamic_cast<CMidiDocument*>(document), nullptr);
    EXPECT_TRUE(Frame().GetDocumentArea()->subWindowList().isEmpty()) << "no visible window";
    CView* view = Frame().GetActiveView();
    ASSERT_NE(dynamic_cast<CInvisView*>(view), nullptr) << "the hidden frame is the active one";
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(Frame().GetActiveDocument(), document);
    EXPECT_EQ(menuTexts(*Frame().menuBar(), "&Realtime"),
              (QStringList{"&Play", "&Stop", "&Rewind", "Set Play &Range..."}));
    // Of the Options menu the MIDI document takes Midi Devices and its view
    // Instrument Settings; the score's options stay there for score
    // windows, disabled while the song is the active document.
    EXPECT_TRUE(menuTexts(*Frame().menuBar(), "&Options").contains("Midi &Devices..."));
    EXPECT_TRUE(menuTexts(*Frame().menuBar(), "&Options").contains("&Instrument Settings..."));
    // An empty id list would pass this loop unnoticed; the two text checks above at least prove
    // that the menu is there and filled.
    for (const int id : menuIds(*Frame().menuBar(), "&Options")) {
        if (id != 22433 && id != 22468) {
            EXPECT_FALSE(Frame().QueryCommand(id).IsEnabled()) << id;
        }
    }
    for (const int id : {22439, 22441, 32881, 22433, 22468})
        EXPECT_TRUE(Frame().QueryCommand(id).IsEnabled()) << id;
    EXPECT_FALSE(Frame().QueryCommand(22440).IsEnabled()) << "nothing plays: Stop is off";
}

TEST_F(MidiFrame, PlayReadsPauseWhilePlayingAndStopTurnsItBack)
{
    ASSERT_NE(App().OpenDocumentFile(Scale()), nullptr);
    EXPECT_EQ(Frame().QueryCommand(22439).GetText(), "Play");
    // Fatal on failure, because the expectations that follow make sense only once playing has
    // begun.
    ASSERT_TRUE(Frame().ExecuteCommand(22439));
    EXPECT_EQ(Frame().QueryCommand(22439).GetText(), "Pause");
    EXPECT_TRUE(Frame().QueryCommand(22440).IsEnabled());
    EXPECT_FALSE(Frame().QueryCommand(22433).IsEnabled()) << "no device change while playing";
    ASSERT_TRUE(Frame().ExecuteCommand(22440));
    EXPECT_EQ(Frame().QueryCommand(22439).GetText(), "Play");
    EXPECT_FALSE(Frame().QueryCommand(22440).IsEnabled());
}

TEST_F(MidiFrame, ClosingTheMidiDocumentLeavesNoActiveFrame)
{
    CDocument* document = App().OpenDocumentFile(Scale());
    ASSERT_NE(document, nullptr);
    // The pointer is not used after this call; the remaining checks go through the main frame.
    document->GetDocTemplate().CloseDocument(*document);
    EXPECT_EQ(Frame().GetActiveView(), nullptr);
    EXPECT_FALSE(Frame().QueryCommand(22439).IsEnabled());
}

TEST_F(MidiFrame, ConvertingClosesTheSongThroughTheSaveQuestion)
{
    auto* document = dynamic_cast<CMidiDocument*>(App().OpenDocumentFile(Scale()));
    ASSERT_NE(document, nullptr);
    // Taken while the document is open, so that the last check can ask the template without
    // touching a document that has been closed.
    CDocTemplate& midiTemplate = document->GetDocTemplate();
    document->SetModifiedFlag(true);
    // Cancel: the edited song stays open.
    m_Box.m_aAnswers = {platform::MsgAnswer::Cancel};
    // Counted beforehand so that boxes shown earlier do not matter: with two already there,
    // exactly three must follow.
    const std::size_t shown = m_Box.m_aShown.size();
    EXPECT_FALSE(document->ConvertToScore());
    // Also guards back() below, which needs a non-empty list.
    ASSERT_EQ(m_Box.m_aShown.size(), shown + 1) << "the question was asked";
    EXPECT_EQ(m_Box.m_aShown.back().textId, 61712);
    EXPECT_TRUE(midiTemplate.Holds(document));
    // No: closed without saving.
    m_Box.m_aAnswers = {platform::MsgAnswer::No};
    EXPECT_TRUE(document->ConvertToScore());
    // Looks at the template's list instead of asking Holds(document), as the conversion has closed
    // that document.
    EXPECT_TRUE(midiTemplate.GetDocuments().empty());
}
