// The score view's commands through the router, headless: the transport
// and controller commands' states and effects through a scripted binding,
// Set Play Range in the score's numbering, the options kept in the
// "VOVView" block for every window, the colour and chord-font dialogs, and
// the clipboard: a score selection copied, pastes armed and disarmed, and
// a tracker rectangle copied as a black-and-white picture.

#include "app/app_flags.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/emf_splitter.h"
#include "app/score_view.h"
#include "app/score_view_dialogs.h"
#include "app/view_options_block.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "platform/message_target.h"
#include "score_document_fixture.h"
#include "selection/mouse_action_flags.h"
#include "store/beam_groups.h"
#include "store/score_access.h"
#include "store/records/chord_records.h"
#include "store/records/span_records.h"
#include "store/score_cursor.h"
#include "store/text_cursor.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "notation_tools/tool_services.h"
#include "view/measure_target.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "view/view_options.h"
#include "vovdoc/default_tables.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Lets every queued message, and the work it queues in turn, run.
void settle()
{
    // Posted events are delivered first. The second call then runs timers and whatever those
    // deliveries queued, so one call covers a message whose handler posts another.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A binding whose state the test sets, recording what it is asked.
class ScriptedTransport : public IScoreMidiLink
{
public:
    bool IsBound(CEMFDoc&) override { return m_bBound; }
    bool IsPlaying(CEMFDoc&) override { return m_bPlaying; }
    // Play-Pause needs only a binding, whether or not the score plays, while Stop also needs
    // m_bPlaying.
    bool CanPlayPause(CEMFDoc&) override { return m_bBound; }
    void PlayPause(CEMFDoc&, bool fromStart) override { m_aPlayPause.push_back(fromStart); }
    bool CanStop(CEMFDoc&) override { return m_bPlaying; }
    void Stop(CEMFDoc&) override { ++m_nStops; }
    void Rewind(CEMFDoc&) override { ++m_nRewinds; }
    void SetPlayRange(CEMFDoc&, int first, int last) override { m_aRanges.emplace_back(first, last); }
    bool GetLoop(CEMFDoc&) override { return m_bLoop; }
    // Written to the field GetLoop reads, so a loop chosen through a command is the one reported
    // the next time the state is asked.
    void SetLoop(CEMFDoc&, bool loop) override { m_bLoop = loop; }
    void ToggleConsole(CEMFDoc&, int window) override { m_aConsoles.push_back(window); }
    // Just window 0 can be shown; any other window number reads as hidden whatever m_bConsole
    // says.
    bool IsConsoleShown(CEMFDoc&, int window) override { return window == 0 && m_bConsole; }
    bool CanChooseDevices(CEMFDoc&) override { return m_bBound && !m_bPlaying; }
    void SetPlaybackOption(CEMFDoc&, PlaybackOption option, bool on) override
    {
        // Logs the option, then a (0, 0) range in m_aRanges. A caller that wants to keep its own
        // range must send it again after this call, and the order of the log shows whether it did.
        m_aOptions.emplace_back(option, on);
        // A new MIDI image plays the whole score.
        m_aRanges.emplace_back(0, 0);
    }
    void SetNotifyWindow(CEMFDoc&, platform::IMessageTarget* window) override
    {
        // Held without ownership. Tests post playback messages through it, as a player would, and
        // it stays null until a command hands over a window.
        m_pNotify = window;
    }

    // Starts bound and stopped, the state in which Play is offered and Stop is not.
    bool m_bBound = true;
    bool m_bPlaying = false;
    bool m_bLoop = false;
    bool m_bConsole = false;
    std::vector<bool> m_aPlayPause;
    int m_nStops = 0;
    int m_nRewinds = 0;
    // Holds the ranges of SetPlayRange and of SetPlaybackOption in call order; (0, 0) stands for
    // the whole score.
    std::vector<std::pair<int, int>> m_aRanges;
    std::vector<int> m_aConsoles;
    std::vector<std::pair<PlaybackOption, bool>> m_aOptions;
    platform::IMessageTarget* m_pNotify = nullptr;
};

// Answers the score view's dialogs without opening a window. Each method records the values it was
// started with, so a test can check what the user would have seen, and returns the scripted
// answer. An empty answer is Cancel.
class ScriptedViewDialogs : public IScoreViewDialogs
{
public:
    std::optional<COLORREF> ChooseColour(COLORREF initial, QWidget*) override
    {
        m_aColoursShown.push_back(initial);
        return m_Colour;
    }
    std::optional<ChordFontChoice> ChooseChordFont(const ChordFontChoice& start, QWidget*) override
    {
        // Just the latest start is kept here, unlike the colour and range dialogs, which append to
        // a list.
        m_FontShown = start;
        return m_Font;
    }
    std::optional<VoiceColourChoice> ChooseVoiceColours(int templateId,
                                                        const VoiceColourChoice& start,
                                                        QWidget*) override
    {
        m_aVoiceColoursShown.emplace_back(templateId, start);
        return m_VoiceColours;
    }
    std::optional<AssociateImagesChoice> AssociateImageFiles(const std::vector<PageImageItem>& pages,
                                                             int scoreParts, bool preview,
                                                             QWidget*) override
    {
        // A copy, so a test can take the pages shown, change them and hand them back as the next
        // answer.
        m_aPagesShown = pages;
        m_nPartsShown = scoreParts;
        m_bPreviewShown = preview;
        return m_Association;
    }
    std::optional<PlayRangeChoice> ChoosePlayRange(const PlayRangeChoice& start, QWidget*) override
    {
        m_aRangesShown.push_back(start);
        return m_Range;
    }

    // The answers start empty: a dialog that a test has not scripted behaves as cancelled.
    std::optional<COLORREF> m_Colour;
    std::vector<COLORREF> m_aColoursShown;
    std::optional<ChordFontChoice> m_Font;
    ChordFontChoice m_FontShown;
    std::optional<PlayRangeChoice> m_Range;
    std::vector<PlayRangeChoice> m_aRangesShown;
    std::optional<AssociateImagesChoice> m_Association;
    std::vector<PageImageItem> m_aPagesShown;
    int m_nPartsShown = 0;
    bool m_bPreviewShown = false;
    std::optional<VoiceColourChoice> m_VoiceColours;
    std::vector<std::pair<int, VoiceColourChoice>> m_aVoiceColoursShown;
};

// One score window over the document fixture, its binding and dialogs
// scripted, the view block and the editor's mode as a fresh start has them.
class ScoreViewCommands : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, not the order written here. The transport
    // exists before the seams that point at it, and m_Dialogs before its address is handed out.
    // Moving a declaration in the class can break this.
    ScoreViewCommands()
        : m_Seams(sealed()), m_pPreviousDialogs(SetScoreViewDialogs(&m_Dialogs)),
          m_dwFlags(GetAppFlags())
    {
        // The block and the mode are global and outlive a test, so they are set before the window
        // is made: a window takes its options from the block as it opens.
        g_VovViewBlock = builtInViewBlock();
        TheEditorState().SetModeBits(kModeMask, kModeInsert);
        m_pWindow = std::make_unique<CScoreView>(m_Document.doc, &m_Document.modes);
        m_pWindow->resize(900, 700);
    }
    ~ScoreViewCommands() override
    {
        // The window goes first, while the dialogs, the seams and the document it was made over
        // still exist. The dialogs are then put back, because m_Dialogs is destroyed with the
        // fixture.
        m_pWindow.reset();
        SetScoreViewDialogs(m_pPreviousDialogs);
        g_VovViewBlock = builtInViewBlock();
        // The flags return to what they were at construction, since a test here flips the Hint Box
        // flag, which belongs to the application and not to the window.
        SetAppFlags(m_dwFlags);
        TheEditorState().SetModeBits(kModeMask, kModeInsert);
    }

    static VovViewBlock builtInViewBlock()
    {
        VovViewBlock block;
        // Encodes default-constructed options, so a test can compare the block or a dialog's start
        // with a fresh ViewDrawOptions and need no copied constants.
        ViewDrawOptions().Encode({block.Data(), VovViewBlock::kSize});
        SetChordFontOfBlockIn(block);
        return block;
    }
    static void SetChordFontOfBlockIn(VovViewBlock& block)
    {
        // SetChordFontOfBlock works on the global block alone. The global is saved, replaced by
        // the caller's block, written, copied back out and restored, so the caller's block changes
        // and the global ends as it began.
        const VovViewBlock saved = g_VovViewBlock;
        g_VovViewBlock = block;
        // The chord font dialog is expected to open with this face, height and weight, so
        // ChordFontKeepsItsDescriptionAndColour must change along with them.
        SetChordFontOfBlock(ChordFontChoice{LogFont{-16, 0, 400, false, false, "Times New Roman"},
                                            RGB(0, 0, 0)});
        block = g_VovViewBlock;
        g_VovViewBlock = saved;
    }
    AppSeams sealed()
    {
        // The MIDI link is the one seam replaced; the others keep the values a new AppSeams has.
        AppSeams seams;
        seams.pScoreMidiLink = &m_Transport;
        return seams;
    }

    // The first page has its scan, which the shown window puts above the
    // score as the image pane, 300 pixels high.
    void ShowTheScanAbove()
    {
        // An ASSERT that fails in here leaves this helper and not the test, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ScoreContext* context = m_Document.Context();
        ASSERT_NE(SelectPage(context, 0, 0), 0);
        char* name = GetPageName(context, 0);
        ASSERT_NE(name, nullptr);
        std::strncpy(name, ORVANTA_IMAGE_PAGES "/melody.tif", 255);
        // The name and the tag are both set before the window is shown, because showing it is what
        // reads the page and adds the image pane.
        SetPageTag(context, 0, 1);
        m_pWindow->show();
        ASSERT_EQ(m_pWindow->Splitter()->SplitRow(kImageRowHeight), 2);
        // Row 0 is the image pane. value(0) yields 0 for an empty list, so a splitter without rows
        // fails the check and does not crash.
        ASSERT_EQ(m_pWindow->Splitter()->sizes().value(0), kImageRowHeight);
    }
    static constexpr int kImageRowHeight = 300;

    // Run and State pass the same targets, window then document, so a command's state and its
    // effect are looked up in the same places.
    bool Run(int id) { return RouteCommand(id, {m_pWindow.get(), &m_Document.doc}); }
    CCmdUI State(int id) { return UpdateCommand(id, {m_pWindow.get(), &m_Document.doc}); }
    CEMFView& View() { return *m_pWindow->Window(); }

    ScriptedTransport m_Transport;
    // Declared after m_Transport, whose address it is given, and before the document and the
    // window, so the scripted link is in force while those are built and destroyed.
    CAppSeamsScope m_Seams;
    ScriptedViewDialogs m_Dialogs;
    IScoreViewDialogs* m_pPreviousDialogs;
    std::uint32_t m_dwFlags;
    // Stands before the document so that it is there for the document's whole life; its rebuild
    // count tells whether a command made playback follow a change.
    RecordingMidiLink m_MidiLink;
    ScoreDocumentFixture m_Document;
    std::unique_ptr<CScoreView> m_pWindow;
};

constexpr int kPlayPause = 32869;
constexpr int kStop = 32870;
constexpr int kRewind = 22441;
constexpr int kConsole = 32872;
constexpr int kSetPlayRange = 32881;
constexpr int kMidiDevices = 22433;
constexpr int kLockToTimeSignature = 32954;
constexpr int kVelocity = 32988;
constexpr int kTempo = 32989;
constexpr int kLineView = 32983;
constexpr int kInvisible = 32980;
constexpr int kHeightUp = 32968;
constexpr int kHeightDown = 32969;
constexpr int kCopy = 57634;
constexpr int kCut = 57635;
constexpr int kPaste = 57637;
constexpr int kPasteReplace = 57639;
constexpr int kDefaultVoices = 32892;
constexpr int kAssociateImageFiles = 32814;
// Playback's notifications: a note starts; draw what is queued.
constexpr std::uint32_t kNoteOn = 0x601;
constexpr std::uint32_t kDrawQueued = 0x605;
constexpr int kVoiceColour = 32839;
constexpr int kDefineVoiceColours = 32933;
constexpr int kDefineHiddenColours = 32944;

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    // Qt drops an event filter when the filter object is destroyed, so the counter may go out of
    // scope before the widget does.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_nPaints += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to the widget: the paint is counted and still happens.
        return false;
    }
};

// Closes any menu that pops up, noting that one did; it looks every few
// milliseconds while it lives, so a menu's own event loop cannot hang a
// test.
class MenuWatcher
{
public:
    // The timer is a member, so its connection ends with the watcher and the captured this is not
    // used afterwards. Create the watcher before running the command, since a menu may not return
    // control until it is closed.
    MenuWatcher()
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // The visibility test matters because a menu that has been closed can stay among
                // the top-level widgets; without it, an old hidden menu would count as one just
                // shown.
                if (qobject_cast<QMenu*>(widget) != nullptr && widget->isVisible()) {
                    m_bShown = true;
                    widget->close();
                }
            }
        });
        m_Timer.start(5);
    }
    bool m_bShown = false;

private:
    QTimer m_Timer;
};

} // namespace

TEST_F(ScoreViewCommands, TransportStatesFollowTheBinding)
{
    // Each row is a binding state, a command and the button state expected from it. The text is
    // empty for the commands that set none; Play-Pause is the one here that rewrites its label.
    struct Row {
        const char* name;
        bool bound;
        bool playing;
        int id;
        bool enabled;
        int check;
        const char* text;
    } const rows[] = {
        {"Play-Pause reads Play while stopped", true, false, kPlayPause, true, 0, "Play"},
        {"Play-Pause reads Pause while playing", true, true, kPlayPause, true, 0, "Pause"},
        {"Play-Pause needs a binding", false, false, kPlayPause, false, 0, "Play"},
        {"Stop while playing", true, true, kStop, true, 0, ""},
        {"no Stop while stopped", true, false, kStop, false, 0, ""},
        {"Rewind with a binding", true, false, kRewind, true, 0, ""},
        {"no Rewind without one", false, false, kRewind, false, 0, ""},
        {"Set Play Range with a binding", true, false, kSetPlayRange, true, 0, ""},
        {"Midi Devices while stopped", true, false, kMidiDevices, true, 0, ""},
        {"no Midi Devices while playing", true, true, kMidiDevices, false, 0, ""},
        {"Console unchecked while hidden", true, false, kConsole, true, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The binding changes directly, with no message to the window, so a correct result shows
        // that the state is asked for afresh at each update.
        m_Transport.m_bBound = row.bound;
        m_Transport.m_bPlaying = row.playing;
        const CCmdUI state = State(row.id);
        EXPECT_EQ(state.IsEnabled(), row.enabled);
        EXPECT_EQ(state.GetCheck(), row.check);
        EXPECT_EQ(state.GetText(), row.text);
    }
    m_Transport.m_bConsole = true;
    EXPECT_EQ(State(kConsole).GetCheck(), 1) << "checked while the console shows";
}

TEST_F(ScoreViewCommands, PlayPauseStartsFromTheBeginningAndPausesWhilePlaying)
{
    ASSERT_TRUE(Run(kPlayPause));
    EXPECT_NE(m_Transport.m_pNotify, nullptr) << "the score pane hears the playback";
    // The scripted binding does not start playing by itself. With this set, the second Play-Pause
    // must arrive with false, a pause, where the first arrived with true, a start from the
    // beginning.
    m_Transport.m_bPlaying = true;
    ASSERT_TRUE(Run(kPlayPause));
    EXPECT_EQ(m_Transport.m_aPlayPause, (std::vector<bool>{true, false}));
    ASSERT_TRUE(Run(kStop));
    EXPECT_EQ(m_Transport.m_nStops, 1);
    m_Transport.m_bBound = false;
    m_Transport.m_bPlaying = false;
    // The command is still handled without a binding, so Run returns true, but no third call
    // reaches the transport.
    ASSERT_TRUE(Run(kPlayPause));
    EXPECT_EQ(m_Transport.m_aPlayPause.size(), 2u) << "nothing plays without a binding";
}

TEST_F(ScoreViewCommands, RewindGoesBackToTheFirstPage)
{
    ScoreContext* context = m_Document.Context();
    // Moves the main cursor away from the first system, so that the checks after Rewind cannot
    // pass merely because nothing had moved.
    SelectSystem(context, 0, 2);
    ASSERT_TRUE(Run(kRewind));
    EXPECT_EQ(GetPageIndex(context, 0), 0);
    EXPECT_EQ(GetSystemIndex(context, 0), 0);
    EXPECT_EQ(GetStaveIndex(context, 0), 0);
    EXPECT_EQ(m_Transport.m_nRewinds, 1);
}

TEST_F(ScoreViewCommands, SetPlayRangeCountsAsTheScoreNumbersItsMeasures)
{
    CScore& score = *m_Document.doc.GetModel().GetScore();
    // Taken before the start measure is set, so it holds the plain numbering to compare with. The
    // fallback of 1 to 1 serves a score that gives no span.
    const MeasureSpan plain = DisplayMeasureSpan(score, 1).value_or(MeasureSpan{1, 1});
    // A start measure of 10 shifts the shown numbers by ten: plain measure 1 is shown as 11, and
    // the last one as plain.m_nLast + 10.
    m_Document.Context()->m_nStartMeasure = 10;
    PlayRangeChoice chosen;
    chosen.nLowest = 11;
    chosen.nHighest = plain.m_nLast + 10;
    // In the score's numbering, measure 12 is plain measure 12 - 10 = 2. The binding counts
    // plainly, so the range it must receive is (2, 2).
    chosen.nFrom = 12;
    chosen.nTo = 12;
    chosen.bLoop = true;
    m_Dialogs.m_Range = chosen;
    ASSERT_TRUE(Run(kSetPlayRange));
    ASSERT_EQ(m_Dialogs.m_aRangesShown.size(), 1u);
    const PlayRangeChoice& first = m_Dialogs.m_aRangesShown.front();
    EXPECT_EQ(first.nLowest, 11);
    EXPECT_EQ(first.nHighest, plain.m_nLast + 10);
    EXPECT_TRUE(first.bPlayAll) << "no range yet: the whole score";
    EXPECT_EQ(m_Transport.m_aRanges, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_TRUE(m_Transport.m_bLoop);

    // The range is shown again as it was chosen; Play All opens it.
    chosen.bPlayAll = true;
    // nFrom and nTo still say 12, but Play All outranks them and the binding is sent (0, 0).
    m_Dialogs.m_Range = chosen;
    ASSERT_TRUE(Run(kSetPlayRange));
    // The dialog records its start before it answers, so this is the range of the first run, not
    // the Play All just returned.
    EXPECT_FALSE(m_Dialogs.m_aRangesShown.back().bPlayAll);
    EXPECT_EQ(m_Dialogs.m_aRangesShown.back().nFrom, 12);
    EXPECT_EQ(m_Transport.m_aRanges.back(), (std::pair<int, int>{0, 0}));

    // Cancel leaves the range.
    m_Dialogs.m_Range.reset();
    ASSERT_TRUE(Run(kSetPlayRange));
    // Still the two ranges sent before: a cancelled dialog sends nothing, not even the old range
    // again.
    EXPECT_EQ(m_Transport.m_aRanges.size(), 2u);
}

TEST_F(ScoreViewCommands, LockToTimeSignatureKeepsThePlayRange)
{
    PlayRangeChoice chosen;
    // No start measure is set in this test, so the shown and the plain numbers agree and the range
    // goes out as (2, 3).
    chosen.nFrom = 2;
    chosen.nTo = 3;
    m_Dialogs.m_Range = chosen;
    ASSERT_TRUE(Run(kSetPlayRange));
    // The starting state is read from the document's block and not assumed, so the test holds
    // whether the default is locked or not.
    const bool locked = (g_VovDocBlock.Word(44) & kDocOpt2LockToTimeSig) != 0;
    EXPECT_EQ(State(kLockToTimeSignature).GetCheck(), locked ? 1 : 0);
    ASSERT_TRUE(Run(kLockToTimeSignature));
    ASSERT_EQ(m_Transport.m_aOptions.size(), 1u) << "the document's option";
    EXPECT_EQ(m_Transport.m_aOptions.front().second, !locked);
    EXPECT_EQ(State(kLockToTimeSignature).GetCheck(), locked ? 0 : 1);
    // The scripted SetPlaybackOption logs (0, 0) itself. Finding (2, 3) last therefore proves that
    // the command sent the chosen range after the option and not before it.
    EXPECT_EQ(m_Transport.m_aRanges.back(), (std::pair<int, int>{2, 3}))
        << "the new MIDI image plays the range chosen";
}

TEST_F(ScoreViewCommands, ControllerDisplayAndContent)
{
    // Byte 104 holds two values: the high four bits are the content, 1 for velocity and 2 for
    // tempo, and the low four the display, 0 invisible, 2 filled and 3 line. So 0x10 with Tempo
    // chosen becomes 0x23: new content, and the hidden display raised to a line.
    struct Row {
        const char* name;
        std::uint8_t before;
        int id;
        std::uint8_t after;
    } const rows[] = {
        {"Velocity shown as a line hides it", 0x13, kVelocity, 0x10},
        {"Velocity again shows it as a line", 0x10, kVelocity, 0x13},
        {"Tempo while invisible shows the line view", 0x10, kTempo, 0x23},
        {"Tempo while velocity shows filled keeps the display", 0x12, kTempo, 0x22},
        {"the current display mode does nothing", 0x13, kLineView, 0x13},
        {"Invisible", 0x13, kInvisible, 0x10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sets the block behind the window's back, so the window's own options keep the value of
        // an earlier row until a command passes the change on.
        g_VovViewBlock.SetByte(104, row.before);
        ASSERT_TRUE(Run(row.id));
        EXPECT_EQ(g_VovViewBlock.Byte(104), row.after);
        // A command that changes nothing need not tell the window. In the fifth row the block
        // holds 0x13 while the window may still have 0x22 from the row before, so comparing the
        // two would fail without a fault.
        if (row.after != row.before) {
            EXPECT_EQ(View().Staves().m_Options.m_bControllers, row.after)
                << "the window shows the new display";
        }
    }
    g_VovViewBlock.SetByte(104, 0x13);
    // The state is read from the block: 0x13 checks Velocity as the content and Line as the
    // display, and leaves Tempo unchecked.
    EXPECT_TRUE(State(kVelocity).IsRadio());
    EXPECT_EQ(State(kVelocity).GetCheck(), 1);
    EXPECT_EQ(State(kTempo).GetCheck(), 0);
    EXPECT_EQ(State(kLineView).GetCheck(), 1);
}

TEST_F(ScoreViewCommands, ControllerHeightsStayWithinZeroToSix)
{
    g_VovViewBlock.SetByte(104, 0x23);
    // Both heights stand at 6, the top of the range, so Height Up is off. Byte 104 has tempo as
    // its content, so one step down turns 0x66 into 0x56 and leaves the low half alone.
    g_VovViewBlock.SetByte(105, 0x66);
    EXPECT_FALSE(State(kHeightUp).IsEnabled());
    ASSERT_TRUE(Run(kHeightDown));
    EXPECT_EQ(g_VovViewBlock.Byte(105), 0x56) << "tempo's height is the high four bits";
    EXPECT_TRUE(State(kHeightUp).IsEnabled());
    // Tempo is still the content, but its display is 0. The command then leaves the byte at 0x56
    // even when it is run without its state being asked first.
    g_VovViewBlock.SetByte(104, 0x20);
    EXPECT_FALSE(State(kHeightDown).IsEnabled()) << "nothing to size while invisible";
    ASSERT_TRUE(Run(kHeightDown));
    EXPECT_EQ(g_VovViewBlock.Byte(105), 0x56);
}

TEST_F(ScoreViewCommands, OptionsLiveInTheViewBlock)
{
    // A window opens with the block's options.
    g_VovViewBlock.SetWord(0, static_cast<std::uint16_t>((g_VovViewBlock.Word(0) & ~3) | 2));
    // Opened after the block changed, while the fixture's own window opened before it. The pair
    // shows both ways an option reaches a window: at opening, and by a command run in another
    // window.
    CScoreView second(m_Document.doc, &m_Document.modes);
    EXPECT_EQ(second.Window()->Staves().m_Options.ColourMode(), kColourByPart);

    const int rebuilds = m_MidiLink.m_nRebuilds;
    ASSERT_TRUE(Run(116));
    EXPECT_EQ(g_VovViewBlock.Word(0) & 3, kColourByVoice);
    EXPECT_EQ(second.Window()->Staves().m_Options.ColourMode(), kColourByVoice)
        << "every window of the score follows";
    // One rebuild, although two windows follow the change: playback is updated for the score and
    // not for each window.
    EXPECT_EQ(m_MidiLink.m_nRebuilds, rebuilds + 1) << "playback follows the colours";

    ASSERT_TRUE(Run(339));
    EXPECT_EQ(g_VovViewBlock.Byte(kVovViewRehearsalLetters) & 1, 1);
    EXPECT_TRUE(second.Window()->Staves().m_bRehearsalLetters);
    // Read first, because the flag comes from the application and can start either way; the
    // fixture puts it back afterwards.
    const bool hintBox = TestAppFlag(kAppFlagHintBox);
    EXPECT_EQ(second.Window()->m_bHintBoxOption, hintBox);
    ASSERT_TRUE(Run(337));
    EXPECT_EQ(TestAppFlag(kAppFlagHintBox), !hintBox) << "the Hint Box is an Application flag";
    EXPECT_EQ(second.Window()->m_bHintBoxOption, !hintBox);
}

TEST_F(ScoreViewCommands, ColourDialogsStoreTheirColours)
{
    m_Dialogs.m_Colour = RGB(10, 20, 30);
    ASSERT_TRUE(Run(32932));
    ASSERT_EQ(m_Dialogs.m_aColoursShown.size(), 1u);
    // The dialog opens with the colour now in the block, which is white at a fresh start.
    EXPECT_EQ(m_Dialogs.m_aColoursShown.front(), RGB(255, 255, 255));
    EXPECT_EQ(g_VovViewBlock.Dword(kVovViewScoreBackground), RGB(10, 20, 30));
    // One choice is written to two places: the controllers' background follows the score's. The
    // image pane's background has its own command below.
    EXPECT_EQ(g_VovViewBlock.Dword(kVovViewControllerBackground), RGB(10, 20, 30));
    EXPECT_EQ(View().Staves().m_Options.m_crPageBackground, RGB(10, 20, 30));
    ASSERT_TRUE(Run(32931));
    EXPECT_EQ(g_VovViewBlock.Dword(kVovViewImageBackground), RGB(10, 20, 30));
    // The emptied answer makes the next dialog a cancelled one.
    m_Dialogs.m_Colour.reset();
    ASSERT_TRUE(Run(32932));
    EXPECT_EQ(g_VovViewBlock.Dword(kVovViewScoreBackground), RGB(10, 20, 30))
        << "Cancel keeps the colour";
}

TEST_F(ScoreViewCommands, ChordFontKeepsItsDescriptionAndColour)
{
    m_Dialogs.m_Font = ChordFontChoice{LogFont{-21, 0, 700, true, false, "Liberation Serif"},
                                       RGB(0, 0, 160)};
    ASSERT_TRUE(Run(63003));
    // The dialog must start from the font held in the block, which the fixture wrote; the checks
    // after these then read back the new choice.
    EXPECT_EQ(m_Dialogs.m_FontShown.m_Font.lfFaceName, "Times New Roman");
    EXPECT_EQ(m_Dialogs.m_FontShown.m_Font.lfHeight, -16);
    EXPECT_EQ(m_Dialogs.m_FontShown.m_Font.lfWeight, 400);
    const ChordFontChoice stored = ChordFontOfBlock();
    EXPECT_EQ(stored.m_Font.lfFaceName, "Liberation Serif");
    EXPECT_EQ(stored.m_Font.lfHeight, -21);
    EXPECT_EQ(stored.m_Font.lfWeight, 700);
    EXPECT_TRUE(stored.m_Font.lfItalic);
    EXPECT_EQ(stored.m_crColour, RGB(0, 0, 160));
    // A face longer than the description holds keeps its ending zero.
    SetChordFontOfBlock(ChordFontChoice{LogFont{-16, 0, 400, false, false, std::string(40, 'x')}, 0});
    // Forty characters go in and 31 come back: the face name has 32 places, and the last is kept
    // for the zero.
    EXPECT_EQ(ChordFontOfBlock().m_Font.lfFaceName, std::string(31, 'x'));
}

TEST_F(ScoreViewCommands, PasteArmsAndDisarmsBackToTheModeBefore)
{
    // A whole score part copied puts a score block on the clipboard and
    // clears the marks.
    CScore& score = *m_Document.doc.GetModel().GetScore();
    EXPECT_FALSE(State(kCopy).IsEnabled()) << "nothing marked, no tracker";
    // Puts cursor 1 on the score part before the marking call below, which works through that same
    // cursor.
    SelectScorePart(m_Document.Context(), 1, 0);
    ASSERT_EQ(score.SelectWholeScorePart(1, true), 1);
    EXPECT_TRUE(State(kCopy).IsEnabled());
    EXPECT_TRUE(State(kCut).IsEnabled());
    ASSERT_TRUE(Run(kCopy));
    EXPECT_EQ(score.IsScorePartSelected(1), 0) << "the marks go once copied";
    ASSERT_TRUE(State(kPaste).IsEnabled()) << "the clipboard holds a score block";

    ASSERT_TRUE(Run(kPaste));
    // The mode word carries other bits as well, such as the voice mode, so the mask is needed
    // before comparing.
    EXPECT_EQ(TheEditorState().ModeWord() & kModeMask, kModePaste);
    EXPECT_EQ(State(kPaste).GetCheck(), 1);
    // The same command run while armed disarms it and returns to the mode that was in force when
    // Paste was armed, here Insert.
    ASSERT_TRUE(Run(kPaste));
    EXPECT_EQ(TheEditorState().ModeWord() & kModeMask, kModeInsert) << "back to the mode before";
    EXPECT_EQ(State(kPaste).GetCheck(), 0);
    ASSERT_TRUE(Run(kPasteReplace));
    EXPECT_EQ(TheEditorState().ModeWord() & kModeMask, kModePasteReplace);
    EXPECT_EQ(State(kPasteReplace).GetCheck(), 1);
}

TEST_F(ScoreViewCommands, CopyWithATrackerPutsABlackAndWhitePictureOnTheClipboard)
{
    CEMFView& view = View();
    view.show();
    view.OnUpdate(0);
    ScoreContext* context = m_Document.Context();
    // Cursor 2 is placed level by level, from score part to stave, because each selection is made
    // within the one above it. GetStaveRect then gives the rectangle of that stave.
    ResetCursor(context, 2);
    SelectScorePart(context, 2, 0);
    SelectPage(context, 2, 0);
    SelectSystem(context, 2, 0);
    SelectStave(context, 2, 0);
    // Copied out of the pointer, so the later steps do not depend on where the cursor stands.
    const SRect stave = *GetStaveRect(context, 2);
    const CScaleRatio ratio = view.PageView().Ratio();
    // Across the first staff, from above its top line to below its bottom,
    // in view points (the page's pixels at the view's zoom).
    const LRect tracker{ratio.Scale(stave.left + 200), ratio.Scale(stave.top - 40),
                        ratio.Scale(stave.left + 800), ratio.Scale(stave.bottom + 40)};
    EXPECT_FALSE(State(kCopy).IsEnabled());
    // The rectangle is set directly in place of a mouse drag. It alone makes Copy available, since
    // nothing in the score is marked.
    view.PageView().m_rcTracker = tracker;
    view.m_nMouseAction = kMouseLiveSelect;
    EXPECT_FALSE(State(kCopy).IsEnabled()) << "a rectangle that selected as it went";
    view.m_nMouseAction = 0;
    ASSERT_TRUE(State(kCopy).IsEnabled()) << "a plain tracker rectangle is enough";
    // Emptied first, so that a picture left by something else cannot satisfy the checks below.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Run(kCopy));
    const QImage picture = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    // One picture pixel to one view point, so rows of the picture can be found by subtracting the
    // tracker's top from a scaled page position.
    EXPECT_EQ(picture.width(), tracker.right - tracker.left);
    EXPECT_EQ(picture.height(), tracker.bottom - tracker.top);
    // Going to one bit a pixel and back must change nothing. A grey pixel would come back black or
    // white and so differ from the original.
    const QImage mono = picture.convertToFormat(QImage::Format_Mono);
    EXPECT_EQ(QImage(mono).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32))
        << "black and white only";
    // The share of dark pixels in one row of the picture, from 0 for a blank row to 1 for a solid
    // line.
    const auto inkShare = [&picture](int row) {
        int ink = 0;
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, row)) < 128 ? 1 : 0;
        return static_cast<double>(ink) / picture.width();
    };
    const int top = tracker.top;
    for (int line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        const int row = ratio.Scale(stave.top + (stave.bottom - stave.top) * line / 4) - top;
        // A staff line is a pixel or two thick: the row or its neighbour.
        const double best = std::max({inkShare(row), inkShare(std::max(row - 1, 0)),
                                      inkShare(std::min(row + 1, picture.height() - 1))});
        // A row of notes or text falls well short of this share, while a staff line crosses the
        // whole picture. The margin below 1 allows for small gaps.
        EXPECT_GT(best, 0.8);
    }
    // Twenty units above the stave is halfway between the picture's top edge, 40 above, and the
    // first staff line.
    EXPECT_LT(inkShare(ratio.Scale(stave.top - 20) - top), 0.05) << "white above the staff";
}

TEST_F(ScoreViewCommands, VoiceColorInColourByVoiceAndItsItems)
{
    constexpr int kVoiceColour = 32839;
    EXPECT_FALSE(State(kVoiceColour).IsEnabled()) << "black: no voice colours to choose";
    // Turns on colouring by voice, the mode in which Voice Color has something to choose.
    ASSERT_TRUE(Run(116));
    EXPECT_TRUE(State(kVoiceColour).IsEnabled());
    EXPECT_EQ(State(kVoiceColour).GetCheck(), 0);
    CScore& score = *m_Document.doc.GetModel().GetScore();
    // For these items the voice is the command's number less 299: 302 gives voice 3, and 304 gives
    // 5, the value for all voices.
    ASSERT_TRUE(Run(302));
    EXPECT_EQ(score.ChosenVoice(), 3);
    ASSERT_TRUE(Run(304));
    EXPECT_EQ(score.ChosenVoice(), 5) << "all voices";
}

TEST_F(ScoreViewCommands, APaletteToolBecomesTheCurrentTool)
{
    constexpr int kQuarterNote = 16404;
    constexpr int kHalfNote = 16403;
    // A palette command's number is also the tool's number, so the value routed here is the one
    // read back as the current tool.
    ASSERT_TRUE(Run(kQuarterNote));
    EXPECT_EQ(TheEditorState().GetCurrentTool(), kQuarterNote);
    EXPECT_EQ(State(kQuarterNote).GetCheck(), 1) << "its button shows it chosen";
    ASSERT_TRUE(Run(kHalfNote));
    EXPECT_EQ(State(kQuarterNote).GetCheck(), 0) << "one note tool at a time";
    EXPECT_EQ(State(kHalfNote).GetCheck(), 1);
}

// The tools a click runs get their dialogs from the window: without them
// metronome marks, line symbols and endings would do nothing in the program.
TEST_F(ScoreViewCommands, AScoreWindowLendsItsToolsTheirDialogs)
{
    CEMFView& view = View();
    // Checked with ASSERT because the next line goes through this pointer.
    ASSERT_NE(view.Services().pToolServices, nullptr);
    const std::unique_ptr<ITempoDialog> tempo = view.Services().pToolServices->CreateTempoDialog();
    ASSERT_NE(tempo, nullptr);
    // A dialog without a record would leave the tool nothing to read the tempo from, so a dialog
    // that merely exists is not enough.
    EXPECT_NE(tempo->Record(), nullptr);
    EXPECT_NE(view.Services().pRepeatsQuestion, nullptr);
    EXPECT_NE(view.Services().pfnDrumClefNotice, nullptr);
}

// The voice items and Default Voices with stems selected change those stems
// through the document, as one edit each; with nothing selected an item
// only chooses the voice of the notes to come.
TEST_F(ScoreViewCommands, WithStemsSelectedTheVoiceItemsAndDefaultVoicesChangeThem)
{
    ScoreContext* context = m_Document.Context();
    CScore& score = *m_Document.doc.GetModel().GetScore();
    // Puts the main cursor back on the first stave of the first system. It is called before each
    // read because a command may have left the cursor elsewhere.
    const auto firstStave = [context] {
        ASSERT_NE(SelectPage(context, 0, 0), 0);
        ASSERT_NE(SelectSystem(context, 0, 0), 0);
        ASSERT_NE(SelectStave(context, 0, 0), 0);
    };
    firstStave();
    StemPlan upper;
    upper.box = {600, 0, 612, 30};
    StemPlan lower;
    lower.box = {620, 60, 630, 100};
    lower.direction = kStemDown;
    // One chord at position 600 with two stems, the second pointing down, so the tests below can
    // see that a command reaches every stem of the chord. The result is the chord's offset in the
    // stave.
    const int chord = StaveWriter(context, 0).Chord(600, {upper, lower});
    const auto stem = [&](int n) {
        firstStave();
        // The stems follow the chord's 24 bytes, 36 + 18 = 54 bytes apart: stem 0 is at chord + 24
        // and stem 1 at chord + 78. The address is worked out anew on each call, so no pointer is
        // kept across an edit.
        return reinterpret_cast<StemRecord*>(StaveWriter(context, 0).At(chord + 24 + n * (36 + 18)));
    };
    // The first system marked, as a click on its margin marks it.
    const auto markSystem = [&] {
        firstStave();
        ScoreCursor* cursor = GetScoreCursor(context, 0);
        // A mark has three parts that must agree: the system is selected, its page says that it
        // holds a selection, and the score counts one marked item.
        cursor->m_pSystem->m_abKept[0] |= kNodeSelected;
        cursor->m_pPage->m_abKept[0] |= kHoldsSelection;
        score.SetMarkedCount(1);
    };

    EXPECT_FALSE(State(kDefaultVoices).IsEnabled()) << "as Copy: nothing marked";
    markSystem();
    EXPECT_TRUE(State(kDefaultVoices).IsEnabled());
    ASSERT_TRUE(Run(304));
    EXPECT_EQ(score.ChosenVoice(), 1) << "all voices is no voice a stem can take";
    EXPECT_EQ(stem(0)->m_bVoice, 0);
    // Marked again before each command, so no step depends on whether the command before it kept
    // the mark.
    markSystem();
    ASSERT_TRUE(Run(302));
    // The low bits count voices from zero, so the third voice is 2, and 0x40 is the user's mark:
    // 0x40 + 2 = 0x42.
    EXPECT_EQ(stem(0)->m_bVoice, 0x42) << "the third voice, marked as the user's";
    EXPECT_EQ(stem(1)->m_bVoice, 0x42);
    EXPECT_EQ(score.ChosenVoice(), 1) << "the voice of the notes to come stays";

    markSystem();
    ASSERT_TRUE(Run(kDefaultVoices));
    // Only the mark bit is tested: the voice that is worked out for the stem may be any.
    EXPECT_EQ(stem(0)->m_bVoice & 0x40, 0) << "the user's voice mark goes";
    EXPECT_EQ(stem(1)->m_bVoice & 0x40, 0);
}

// View > Cross-measure Beams > Do Not Break: off cuts a beam over a barline
// into the groups of its measures, on joins them again.
TEST_F(ScoreViewCommands, DoNotBreakCutsAndJoinsTheBeamsOverBarlines)
{
    constexpr int kCrossMeasureBeams = 63002;
    ScoreContext* context = m_Document.Context();
    const auto firstStave = [context] {
        ASSERT_NE(SelectPage(context, 0, 0), 0);
        ASSERT_NE(SelectSystem(context, 0, 0), 0);
        ASSERT_NE(SelectStave(context, 0, 0), 0);
    };
    firstStave();
    StaveWriter writer(context, 0);
    std::vector<int> beamRecords;
    // Three beamed sixteenths at 600, 700 and 800, with a barline at 650 after the first. A cut at
    // the barline therefore leaves one stem on the left and two on the right.
    for (int i = 0; i < 3; ++i) {
        StemPlan sixteenth;
        sixteenth.value = 6;
        // The first stem carries the beam's head record and the others carry parts of it, so one
        // whole beam has exactly one head.
        sixteenth.attachments = {i == 0 ? OT_BEAM : OT_BEAM_PART};
        const int chord = writer.Chord(600 + 100 * i, {sixteenth});
        auto* stem = reinterpret_cast<StemRecord*>(writer.At(chord + sizeof(ChordRecord)));
        stem->m_bShape = static_cast<std::uint8_t>(stem->m_bShape | kStemBeamed);
        // The low four bits are the beams to the right and the high four those to the left, two
        // for a sixteenth. The first stem has 0x02, the middle one 0x22 and the last 0x20.
        stem->m_bBeams = i == 0 ? 0x02 : i == 2 ? 0x20 : 0x22;
        // The attachment lies right after the chord and stem records, so this is the offset of
        // each stem's beam record; the first is that of the head.
        beamRecords.push_back(chord + sizeof(ChordRecord) + sizeof(StemRecord));
        if (i == 0)
            writer.Barline(650);
    }
    // The head holds the number of stems in its group. It is set once all three are written,
    // before the group is renumbered from the head.
    reinterpret_cast<BeamRecord*>(writer.At(beamRecords[0]))->m_bStems = 3;
    ASSERT_TRUE(RenumberBeamGroup(context, 0, beamRecords[0]));
    const auto groups = [&] {
        firstStave();
        int heads = 0;
        const StaveHeader* stave = GetStaveHeader(context, 0);
        // Steps from record to record by the length in byte 4 of each, and counts the heads. One
        // head is one joined beam, so cutting and joining show up as 2 and 1.
        for (int at = 0; at < stave->m_nLastObject; at += writer.At(at)[4])
            heads += HasTag(writer.At(at), "beam") ? 1 : 0;
        return heads;
    };

    EXPECT_TRUE(State(kCrossMeasureBeams).IsEnabled());
    ASSERT_TRUE(Run(kCrossMeasureBeams));
    // The option is on at a fresh start, so the first run turns it off and cuts, and the second
    // turns it on and joins.
    EXPECT_EQ(View().Staves().m_Options.m_wOptions & kViewBeamsCrossBarlines, 0);
    EXPECT_EQ(groups(), 2) << "cut at the barline";
    ASSERT_TRUE(Run(kCrossMeasureBeams));
    EXPECT_EQ(groups(), 1) << "joined again";
}

TEST_F(ScoreViewCommands, VoiceColorWithCtrlHeldOpensDefineVoiceColorsAndNoMenu)
{
    ASSERT_TRUE(Run(116));
    CEMFView& view = View();
    m_pWindow->show();
    {
        // Made before the command, so that its timer is already running when the menu opens and
        // can close it from within the menu's own loop.
        const MenuWatcher menu;
        ASSERT_TRUE(Run(kVoiceColour));
        EXPECT_TRUE(menu.m_bShown) << "the menu of the four voices";
    }
    // The menu was closed with no voice picked, yet the command has already switched the voice
    // mode on.
    EXPECT_NE(TheEditorState().ModeWord() & kModeVoice, 0u) << "the voice mode is on";
    EXPECT_TRUE(m_Dialogs.m_aVoiceColoursShown.empty());

    // The command carries no key state, so Ctrl is given to the score pane as a key event first
    // and released afterwards, to keep it from affecting later steps.
    QTest::keyPress(&view, Qt::Key_Control, Qt::ControlModifier);
    {
        const MenuWatcher menu;
        ASSERT_TRUE(Run(kVoiceColour));
        // A menu or dialog that the command had only queued would appear here, so the check for no
        // menu covers it too.
        settle();
        EXPECT_FALSE(menu.m_bShown);
    }
    QTest::keyRelease(&view, Qt::Key_Control, Qt::NoModifier);
    ASSERT_EQ(m_Dialogs.m_aVoiceColoursShown.size(), 1u) << "Define Voice Colors instead";
    // The same dialog template that Define Voice Colors opens from its own command.
    EXPECT_EQ(m_Dialogs.m_aVoiceColoursShown.front().first, 216);
}

TEST_F(ScoreViewCommands, VoiceAndHiddenColoursAreKeptInTheViewBlock)
{
    // The fixture's block was encoded from the same defaults, so both dialogs must start with
    // these colours.
    const ViewDrawOptions builtIn;
    m_Dialogs.m_VoiceColours =
        VoiceColourChoice{{RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)}, RGB(5, 0, 0)};
    ASSERT_TRUE(Run(kDefineVoiceColours));
    ASSERT_EQ(m_Dialogs.m_aVoiceColoursShown.size(), 1u);
    EXPECT_EQ(m_Dialogs.m_aVoiceColoursShown[0].first, 216);
    EXPECT_EQ(m_Dialogs.m_aVoiceColoursShown[0].second.m_acrVoices, builtIn.m_acrVoice);
    EXPECT_EQ(m_Dialogs.m_aVoiceColoursShown[0].second.m_crCommon, builtIn.m_crNoVoice);
    // The four voice colours begin at byte 72, four bytes each, so the second is at 76. They end
    // at 72 + 16 = 88, where the hidden voices' colours begin. The colour common to all voices
    // stands just before them, at 68.
    EXPECT_EQ(g_VovViewBlock.Dword(72 + 4), RGB(2, 0, 0));
    EXPECT_EQ(g_VovViewBlock.Dword(68), RGB(5, 0, 0)) << "all voices";
    EXPECT_EQ(View().Staves().m_Options.m_acrVoice[3], RGB(4, 0, 0)) << "the window draws with them";

    // The same scripted answer serves again, now stored in the hidden colours: the voices from
    // byte 88 and the common one at byte 60.
    ASSERT_TRUE(Run(kDefineHiddenColours));
    ASSERT_EQ(m_Dialogs.m_aVoiceColoursShown.size(), 2u);
    EXPECT_EQ(m_Dialogs.m_aVoiceColoursShown[1].first, 20781);
    EXPECT_EQ(m_Dialogs.m_aVoiceColoursShown[1].second.m_acrVoices, builtIn.m_acrHiddenVoice);
    EXPECT_EQ(m_Dialogs.m_aVoiceColoursShown[1].second.m_crCommon, builtIn.m_crHidden);
    EXPECT_EQ(g_VovViewBlock.Dword(88), RGB(1, 0, 0));
    EXPECT_EQ(g_VovViewBlock.Dword(60), RGB(5, 0, 0)) << "the general hidden colour";
    EXPECT_EQ(View().Staves().m_Options.m_crHidden, RGB(5, 0, 0));

    const VovViewBlock before = g_VovViewBlock;
    m_Dialogs.m_VoiceColours.reset();
    ASSERT_TRUE(Run(kDefineVoiceColours));
    // The whole block is compared, so a cancelled dialog that rewrote some other option would be
    // caught as well.
    EXPECT_TRUE(std::memcmp(before.Data(), g_VovViewBlock.Data(), VovViewBlock::kSize) == 0)
        << "Cancel stores nothing";
}

// Play in the image pane plays the score pane, which takes the image row's
// place while the score plays; the scan comes back once playback has
// stopped.
TEST_F(ScoreViewCommands, PlayInTheImagePaneStartsInTheScorePane)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheScanAbove());
    CEMFSplitter& splitter = *m_pWindow->Splitter();
    // Makes the image pane the active one, so that Play really is given from there and has to move
    // to the score pane.
    splitter.ImageView()->OnActivateView();

    ASSERT_TRUE(Run(kPlayPause));
    EXPECT_EQ(m_Transport.m_aPlayPause, (std::vector<bool>{true})) << "from the start";
    EXPECT_EQ(splitter.GetRowCount(), 1) << "the score alone while it plays";
    m_Transport.m_bPlaying = true;
    ASSERT_NE(m_Transport.m_pNotify, nullptr);
    // Runs the paints still due from the change of layout, so that those counted from here on come
    // from the messages posted below.
    QCoreApplication::processEvents();
    // Watches the viewport and not the view, because a scrolling view draws its contents there.
    PaintCounter score(*View().viewport());
    // A note message naming no note head is ignored.
    m_Transport.m_pNotify->Post(kNoteOn, 0, 0);

    // Paused or stopped, the player tells the window to draw what it has
    // queued: the scan comes back then, not while the score plays.
    m_Transport.m_pNotify->Post(kDrawQueued, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return score.m_nPaints > 0; }))
        << "what playback reports repaints the score pane";
    // Gives a pane that was wrongly put back time to appear before the row count is checked.
    settle();
    EXPECT_EQ(splitter.GetRowCount(), 1) << "still playing";
    m_Transport.m_bPlaying = false;
    m_Transport.m_pNotify->Post(kDrawQueued, 0, 0);
    // The message is posted and not handled at once, so the row returns some time after the call;
    // hence the wait and not a plain check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return splitter.GetRowCount() == 2; }))
        << "stopped: the scan is back";
    // The pane had 300 pixels before playing but comes back at half the height. The two pixels
    // allowed cover rounding and the splitter's handle.
    EXPECT_NEAR(splitter.sizes().value(0), splitter.height() / 2, 2) << "in half the window";
    // Sent again with nothing left to restore: the first message used up the note that a row was
    // owed.
    m_Transport.m_pNotify->Post(kDrawQueued, 0, 0);
    settle();
    EXPECT_EQ(splitter.GetRowCount(), 2) << "once";

    // A window of one row plays as it is.
    splitter.DeleteView(0);
    ASSERT_TRUE(Run(kPlayPause));
    m_Transport.m_pNotify->Post(kDrawQueued, 0, 0);
    settle();
    EXPECT_EQ(splitter.GetRowCount(), 1) << "no row to give back";
}

TEST_F(ScoreViewCommands, PrintPreviewOnASplitWindowHidesTheImagePaneUntilMainView)
{
    constexpr int kPrintPreview = 57609;
    constexpr int kMainView = 33199;
    ASSERT_NO_FATAL_FAILURE(ShowTheScanAbove());
    CEMFSplitter& splitter = *m_pWindow->Splitter();
    EXPECT_TRUE(State(kPrintPreview).IsEnabled());
    ASSERT_TRUE(Run(kPrintPreview));
    EXPECT_EQ(splitter.GetRowCount(), 1) << "the pages alone, side by side";
    EXPECT_FALSE(State(kPrintPreview).IsEnabled()) << "while the preview shows";
    ASSERT_TRUE(Run(kMainView));
    ASSERT_EQ(splitter.GetRowCount(), 2);
    // The exact height returns here, unlike after playback, where the pane comes back at half the
    // window.
    EXPECT_EQ(splitter.sizes().value(0), kImageRowHeight) << "back at its height";
    EXPECT_TRUE(State(kPrintPreview).IsEnabled());
}

// While a text is typed in place, Cut and Paste work on the typed text and
// the page's record follows at once; a palette tool, or the Text tool no
// longer in charge, ends the typing with the record keeping the text.
TEST_F(ScoreViewCommands, TheTypedTextTakesTheClipboardAndAPaletteToolEndsIt)
{
    CEMFView& view = View();
    m_pWindow->show();
    view.OnUpdate(0);
    ScoreContext* context = m_Document.Context();
    CScore& score = *m_Document.doc.GetModel().GetScore();
    CTextEditor& editor = score.Interaction().TextEditor();
    // The view draws through a cursor of its own, separate from main cursor 0, so the stave's
    // rectangle is read through that one.
    const int cursor = view.PageView().m_nCursor;
    ASSERT_NE(SelectSystem(context, cursor, 0), 0);
    ASSERT_NE(SelectStave(context, cursor, 0), 0);
    const SRect stave = *GetStaveRect(context, cursor);
    // Opens a text above the stave and types into it. It sets the mode and the tool itself, so it
    // can be called again after an earlier part of the test has changed them.
    const auto typeAText = [&] {
        // The text goes to the stave of the main cursor.
        ASSERT_NE(SelectPage(context, 0, 0), 0);
        ASSERT_NE(SelectSystem(context, 0, 0), 0);
        ASSERT_NE(SelectStave(context, 0, 0), 0);
        TheEditorState().SetModeBits(kModeMask, kModeInsert);
        TheEditorState().SelectTool(kTextToolId);
        // A point 300 units into the stave and 40 above it, scaled to the view's zoom. The scroll
        // position is taken off at the click, because a click counts from the viewport's corner
        // and not the page's.
        const SPoint at = view.PageView().Ratio().ScalePoint(stave.left + 300, stave.top - 40);
        const SPoint scroll = view.PageView().Scroll().PixelPos();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(at.x - scroll.x, at.y - scroll.y));
        ASSERT_TRUE(editor.IsEditing()) << "the text tool opened a text";
        // Keys go to the view, while the click above goes to its viewport, as Qt delivers them in
        // a scrolling view.
        QTest::keyClicks(&view, "Allegro");
    };
    // The text of the record being typed, as the page draws it.
    const auto recordText = [&] {
        // Moves the main cursor to the place the editor notes for its text. Without it, the object
        // number could be read against another stave.
        EXPECT_NE(score.SelectScorePos(0, editor.m_dwStavePos), kPosRefused);
        return std::string(CTextCursor(&score, 0, editor.m_nObject).GetText());
    };
    ASSERT_NO_FATAL_FAILURE(typeAText());
    ASSERT_EQ(recordText(), "Allegro");

    // The caret stands at the end after typing, so three steps left with Shift select "gro" and
    // the cut leaves "Alle".
    for (int n = 0; n < 3; ++n)
        QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(State(kCut).IsEnabled()) << "typed text selected";
    ASSERT_TRUE(Run(kCut));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("gro"));
    EXPECT_EQ(recordText(), "Alle") << "the page shows the cut at once";
    EXPECT_FALSE(State(kPasteReplace).IsEnabled()) << "no Paste Replace into a text";
    ASSERT_TRUE(State(kPaste).IsEnabled());
    // The caret is still where the cut was made, so pasting there restores the word.
    ASSERT_TRUE(Run(kPaste));
    EXPECT_EQ(recordText(), "Allegro");

    EXPECT_EQ(State(kTextToolId).GetCheck(), 1);
    EXPECT_TRUE(editor.IsEditing()) << "the Text tool in charge in Change mode keeps typing";
    // Kept before the tool changes, because the editor's fields need not describe this text once
    // typing has ended.
    const int text = editor.m_nObject;
    const ScorePos where = editor.m_dwStavePos;
    constexpr int kQuarterNote = 16404;
    ASSERT_TRUE(Run(kQuarterNote));
    EXPECT_FALSE(editor.IsEditing()) << "a palette tool ends the typing";
    ASSERT_NE(score.SelectScorePos(0, where), kPosRefused);
    EXPECT_STREQ(CTextCursor(&score, 0, text).GetText(), "Allegro") << "the record keeps the text";

    ASSERT_NO_FATAL_FAILURE(typeAText());
    // Typing had moved the editor to Change mode. Going back to Insert takes the Text tool out of
    // charge without choosing another tool.
    TheEditorState().SetModeBits(kModeMask, kModeInsert);
    // The result is not used: asking for the tool's state is itself what notices the change and
    // ends the typing.
    State(kTextToolId);
    EXPECT_FALSE(editor.IsEditing()) << "the Text tool no longer in charge";
}

TEST_F(ScoreViewCommands, AssociateImageFilesGivesThePagesTheirScans)
{
    m_pWindow->show();
    CEMFSplitter& splitter = *m_pWindow->Splitter();
    ASSERT_EQ(splitter.GetRowCount(), 1) << "no scan yet";
    AssociateImagesChoice choice;
    // An answer with no pages: just the Preview setting comes back, so the document must stay
    // unmodified.
    choice.m_bPreview = true;
    m_Dialogs.m_Association = choice;
    ASSERT_TRUE(Run(kAssociateImageFiles));
    ASSERT_EQ(m_Dialogs.m_aPagesShown.size(), 1u) << "one page of one score part";
    EXPECT_EQ(m_Dialogs.m_nPartsShown, 1);
    EXPECT_EQ(m_Dialogs.m_aPagesShown[0].m_nFilePages, 0);
    // The dialog was started with Preview off; the true in the answer shows up as the start of the
    // next run.
    EXPECT_FALSE(m_Dialogs.m_bPreviewShown);
    EXPECT_FALSE(m_Document.doc.IsModified()) << "nothing associated";

    // The page takes the scan; the window shows it above the score.
    choice.m_aPages = m_Dialogs.m_aPagesShown;
    choice.m_aPages[0].m_strName = ORVANTA_IMAGE_PAGES "/melody.tif";
    choice.m_aPages[0].m_nTag = 1;
    choice.m_aPages[0].m_nFilePages = 1;
    // One flag for each page, in the same order as m_aPages.
    choice.m_abChanged = {true};
    m_Dialogs.m_Association = choice;
    ASSERT_TRUE(Run(kAssociateImageFiles));
    EXPECT_TRUE(m_Dialogs.m_bPreviewShown) << "Preview is kept";
    ScoreContext* context = m_Document.Context();
    ASSERT_NE(SelectPage(context, 0, 0), 0);
    EXPECT_STREQ(GetPageName(context, 0), ORVANTA_IMAGE_PAGES "/melody.tif");
    EXPECT_TRUE(m_Document.doc.IsModified());
    EXPECT_EQ(splitter.GetRowCount(), 2);

    // Cancel changes nothing.
    m_Document.doc.SetModifiedFlag(false);
    m_Dialogs.m_Association.reset();
    ASSERT_TRUE(Run(kAssociateImageFiles));
    EXPECT_FALSE(m_Document.doc.IsModified());
}
