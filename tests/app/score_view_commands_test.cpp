// The score view's commands through the router, headless: the transport
// and controller commands' states and effects through a scripted binding,
// Set Play Range in the score's numbering, the options kept in the
// "VOVView" block for every window, the colour and chord-font dialogs, and
// the clipboard: a score selection copied, pastes armed and disarmed, and
// a tracker rectangle copied as a black-and-white picture.

#include "app/app_flags.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/score_view.h"
#include "app/score_view_dialogs.h"
#include "app/view_options_block.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "score_document_fixture.h"
#include "selection/mouse_action_flags.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/recording_midi_link.h"
#include "tools/tool_services.h"
#include "view/measure_target.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "vovdoc/default_tables.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// A binding whose state the test sets, recording what it is asked.
class ScriptedTransport : public IScoreMidiLink
{
public:
    bool IsBound(CEMFDoc&) override { return m_bBound; }
    bool IsPlaying(CEMFDoc&) override { return m_bPlaying; }
    bool CanPlayPause(CEMFDoc&) override { return m_bBound; }
    void PlayPause(CEMFDoc&, bool fromStart) override { m_aPlayPause.push_back(fromStart); }
    bool CanStop(CEMFDoc&) override { return m_bPlaying; }
    void Stop(CEMFDoc&) override { ++m_nStops; }
    void Rewind(CEMFDoc&) override { ++m_nRewinds; }
    void SetPlayRange(CEMFDoc&, int first, int last) override { m_aRanges.emplace_back(first, last); }
    bool GetLoop(CEMFDoc&) override { return m_bLoop; }
    void SetLoop(CEMFDoc&, bool loop) override { m_bLoop = loop; }
    void ToggleConsole(CEMFDoc&, int window) override { m_aConsoles.push_back(window); }
    bool IsConsoleShown(CEMFDoc&, int window) override { return window == 0 && m_bConsole; }
    bool CanChooseDevices(CEMFDoc&) override { return m_bBound && !m_bPlaying; }
    void SetNotifyWindow(CEMFDoc&, platform::IMessageTarget* window) override
    {
        m_pNotify = window;
    }

    bool m_bBound = true;
    bool m_bPlaying = false;
    bool m_bLoop = false;
    bool m_bConsole = false;
    std::vector<bool> m_aPlayPause;
    int m_nStops = 0;
    int m_nRewinds = 0;
    std::vector<std::pair<int, int>> m_aRanges;
    std::vector<int> m_aConsoles;
    platform::IMessageTarget* m_pNotify = nullptr;
};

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
        m_FontShown = start;
        return m_Font;
    }
    std::optional<PlayRangeChoice> ChoosePlayRange(const PlayRangeChoice& start, QWidget*) override
    {
        m_aRangesShown.push_back(start);
        return m_Range;
    }

    std::optional<COLORREF> m_Colour;
    std::vector<COLORREF> m_aColoursShown;
    std::optional<ChordFontChoice> m_Font;
    ChordFontChoice m_FontShown;
    std::optional<PlayRangeChoice> m_Range;
    std::vector<PlayRangeChoice> m_aRangesShown;
};

// One score window over the document fixture, its binding and dialogs
// scripted, the view block and the editor's mode as a fresh start has them.
class ScoreViewCommands : public ::testing::Test
{
protected:
    ScoreViewCommands()
        : m_Seams(sealed()), m_pPreviousDialogs(SetScoreViewDialogs(&m_Dialogs)),
          m_dwFlags(GetAppFlags())
    {
        g_VovViewBlock = builtInViewBlock();
        TheEditorState().SetModeBits(kModeMask, kModeInsert);
        m_pWindow = std::make_unique<CScoreView>(m_Document.doc, &m_Document.modes);
        m_pWindow->resize(900, 700);
    }
    ~ScoreViewCommands() override
    {
        m_pWindow.reset();
        SetScoreViewDialogs(m_pPreviousDialogs);
        g_VovViewBlock = builtInViewBlock();
        SetAppFlags(m_dwFlags);
        TheEditorState().SetModeBits(kModeMask, kModeInsert);
    }

    static VovViewBlock builtInViewBlock()
    {
        VovViewBlock block;
        ViewDrawOptions().Encode({block.Data(), VovViewBlock::kSize});
        SetChordFontOfBlockIn(block);
        return block;
    }
    static void SetChordFontOfBlockIn(VovViewBlock& block)
    {
        const VovViewBlock saved = g_VovViewBlock;
        g_VovViewBlock = block;
        SetChordFontOfBlock(ChordFontChoice{LogFont{-16, 0, 400, false, false, "Times New Roman"},
                                            RGB(0, 0, 0)});
        block = g_VovViewBlock;
        g_VovViewBlock = saved;
    }
    AppSeams sealed()
    {
        AppSeams seams;
        seams.pScoreMidiLink = &m_Transport;
        return seams;
    }

    bool Run(int id) { return RouteCommand(id, {m_pWindow.get(), &m_Document.doc}); }
    CCmdUI State(int id) { return UpdateCommand(id, {m_pWindow.get(), &m_Document.doc}); }
    CEMFView& View() { return *m_pWindow->Window(); }

    ScriptedTransport m_Transport;
    CAppSeamsScope m_Seams;
    ScriptedViewDialogs m_Dialogs;
    IScoreViewDialogs* m_pPreviousDialogs;
    std::uint32_t m_dwFlags;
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

} // namespace

TEST_F(ScoreViewCommands, TransportStatesFollowTheBinding)
{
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
    m_Transport.m_bPlaying = true;
    ASSERT_TRUE(Run(kPlayPause));
    EXPECT_EQ(m_Transport.m_aPlayPause, (std::vector<bool>{true, false}));
    ASSERT_TRUE(Run(kStop));
    EXPECT_EQ(m_Transport.m_nStops, 1);
    m_Transport.m_bBound = false;
    m_Transport.m_bPlaying = false;
    ASSERT_TRUE(Run(kPlayPause));
    EXPECT_EQ(m_Transport.m_aPlayPause.size(), 2u) << "nothing plays without a binding";
}

TEST_F(ScoreViewCommands, RewindGoesBackToTheFirstPage)
{
    ScoreContext* context = m_Document.Context();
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
    const MeasureSpan plain = DisplayMeasureSpan(score, 1).value_or(MeasureSpan{1, 1});
    m_Document.Context()->m_nStartMeasure = 10;
    PlayRangeChoice chosen;
    chosen.nLowest = 11;
    chosen.nHighest = plain.m_nLast + 10;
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
    m_Dialogs.m_Range = chosen;
    ASSERT_TRUE(Run(kSetPlayRange));
    EXPECT_FALSE(m_Dialogs.m_aRangesShown.back().bPlayAll);
    EXPECT_EQ(m_Dialogs.m_aRangesShown.back().nFrom, 12);
    EXPECT_EQ(m_Transport.m_aRanges.back(), (std::pair<int, int>{0, 0}));

    // Cancel leaves the range.
    m_Dialogs.m_Range.reset();
    ASSERT_TRUE(Run(kSetPlayRange));
    EXPECT_EQ(m_Transport.m_aRanges.size(), 2u);
}

TEST_F(ScoreViewCommands, ControllerDisplayAndContent)
{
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
        g_VovViewBlock.SetByte(104, row.before);
        ASSERT_TRUE(Run(row.id));
        EXPECT_EQ(g_VovViewBlock.Byte(104), row.after);
        if (row.after != row.before) {
            EXPECT_EQ(View().Staves().m_Options.m_bControllers, row.after)
                << "the window shows the new display";
        }
    }
    g_VovViewBlock.SetByte(104, 0x13);
    EXPECT_TRUE(State(kVelocity).IsRadio());
    EXPECT_EQ(State(kVelocity).GetCheck(), 1);
    EXPECT_EQ(State(kTempo).GetCheck(), 0);
    EXPECT_EQ(State(kLineView).GetCheck(), 1);
}

TEST_F(ScoreViewCommands, ControllerHeightsStayWithinZeroToSix)
{
    g_VovViewBlock.SetByte(104, 0x23);
    g_VovViewBlock.SetByte(105, 0x66);
    EXPECT_FALSE(State(kHeightUp).IsEnabled());
    ASSERT_TRUE(Run(kHeightDown));
    EXPECT_EQ(g_VovViewBlock.Byte(105), 0x56) << "tempo's height is the high four bits";
    EXPECT_TRUE(State(kHeightUp).IsEnabled());
    g_VovViewBlock.SetByte(104, 0x20);
    EXPECT_FALSE(State(kHeightDown).IsEnabled()) << "nothing to size while invisible";
    ASSERT_TRUE(Run(kHeightDown));
    EXPECT_EQ(g_VovViewBlock.Byte(105), 0x56);
}

TEST_F(ScoreViewCommands, OptionsLiveInTheViewBlock)
{
    // A window opens with the block's options.
    g_VovViewBlock.SetWord(0, static_cast<std::uint16_t>((g_VovViewBlock.Word(0) & ~3) | 2));
    CScoreView second(m_Document.doc, &m_Document.modes);
    EXPECT_EQ(second.Window()->Staves().m_Options.ColourMode(), kColourByPart);

    const int rebuilds = m_MidiLink.m_nRebuilds;
    ASSERT_TRUE(Run(116));
    EXPECT_EQ(g_VovViewBlock.Word(0) & 3, kColourByVoice);
    EXPECT_EQ(second.Window()->Staves().m_Options.ColourMode(), kColourByVoice)
        << "every window of the score follows";
    EXPECT_EQ(m_MidiLink.m_nRebuilds, rebuilds + 1) << "playback follows the colours";

    ASSERT_TRUE(Run(339));
    EXPECT_EQ(g_VovViewBlock.Byte(kVovViewRehearsalLetters) & 1, 1);
    EXPECT_TRUE(second.Window()->Staves().m_bRehearsalLetters);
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
    EXPECT_EQ(m_Dialogs.m_aColoursShown.front(), RGB(255, 255, 255));
    EXPECT_EQ(g_VovViewBlock.Dword(kVovViewScoreBackground), RGB(10, 20, 30));
    EXPECT_EQ(g_VovViewBlock.Dword(kVovViewControllerBackground), RGB(10, 20, 30));
    EXPECT_EQ(View().Staves().m_Options.m_crPageBackground, RGB(10, 20, 30));
    ASSERT_TRUE(Run(32931));
    EXPECT_EQ(g_VovViewBlock.Dword(kVovViewImageBackground), RGB(10, 20, 30));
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
    EXPECT_EQ(ChordFontOfBlock().m_Font.lfFaceName, std::string(31, 'x'));
}

TEST_F(ScoreViewCommands, PasteArmsAndDisarmsBackToTheModeBefore)
{
    // A whole score part copied puts a score block on the clipboard and
    // clears the marks.
    CScore& score = *m_Document.doc.GetModel().GetScore();
    EXPECT_FALSE(State(kCopy).IsEnabled()) << "nothing marked, no tracker";
    SelectScorePart(m_Document.Context(), 1, 0);
    ASSERT_EQ(score.SelectWholeScorePart(1, true), 1);
    EXPECT_TRUE(State(kCopy).IsEnabled());
    EXPECT_TRUE(State(kCut).IsEnabled());
    ASSERT_TRUE(Run(kCopy));
    EXPECT_EQ(score.IsScorePartSelected(1), 0) << "the marks go once copied";
    ASSERT_TRUE(State(kPaste).IsEnabled()) << "the clipboard holds a score block";

    ASSERT_TRUE(Run(kPaste));
    EXPECT_EQ(TheEditorState().ModeWord() & kModeMask, kModePaste);
    EXPECT_EQ(State(kPaste).GetCheck(), 1);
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
    ResetCursor(context, 2);
    SelectScorePart(context, 2, 0);
    SelectPage(context, 2, 0);
    SelectSystem(context, 2, 0);
    SelectStave(context, 2, 0);
    const SRect stave = *GetStaveRect(context, 2);
    const CScaleRatio ratio = view.PageView().Ratio();
    // Across the first staff, from above its top line to below its bottom,
    // in view points (the page's pixels at the view's zoom).
    const LRect tracker{ratio.Scale(stave.left + 200), ratio.Scale(stave.top - 40),
                        ratio.Scale(stave.left + 800), ratio.Scale(stave.bottom + 40)};
    EXPECT_FALSE(State(kCopy).IsEnabled());
    view.PageView().m_rcTracker = tracker;
    view.m_nMouseAction = kMouseLiveSelect;
    EXPECT_FALSE(State(kCopy).IsEnabled()) << "a rectangle that selected as it went";
    view.m_nMouseAction = 0;
    ASSERT_TRUE(State(kCopy).IsEnabled()) << "a plain tracker rectangle is enough";
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Run(kCopy));
    const QImage picture = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), tracker.right - tracker.left);
    EXPECT_EQ(picture.height(), tracker.bottom - tracker.top);
    const QImage mono = picture.convertToFormat(QImage::Format_Mono);
    EXPECT_EQ(QImage(mono).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32))
        << "black and white only";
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
        EXPECT_GT(best, 0.8);
    }
    EXPECT_LT(inkShare(ratio.Scale(stave.top - 20) - top), 0.05) << "white above the staff";
}

TEST_F(ScoreViewCommands, VoiceColorInColourByVoiceAndItsItems)
{
    constexpr int kVoiceColour = 32839;
    EXPECT_FALSE(State(kVoiceColour).IsEnabled()) << "black: no voice colours to choose";
    ASSERT_TRUE(Run(116));
    EXPECT_TRUE(State(kVoiceColour).IsEnabled());
    EXPECT_EQ(State(kVoiceColour).GetCheck(), 0);
    CScore& score = *m_Document.doc.GetModel().GetScore();
    ASSERT_TRUE(Run(302));
    EXPECT_EQ(score.m_nVoiceSelect, 3);
    ASSERT_TRUE(Run(304));
    EXPECT_EQ(score.m_nVoiceSelect, 5) << "all voices";
}

TEST_F(ScoreViewCommands, APaletteToolBecomesTheCurrentTool)
{
    constexpr int kQuarterNote = 16404;
    constexpr int kHalfNote = 16403;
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
    ASSERT_NE(view.m_pToolServices, nullptr);
    const std::unique_ptr<ITempoDialog> tempo = view.m_pToolServices->CreateTempoDialog();
    ASSERT_NE(tempo, nullptr);
    EXPECT_NE(tempo->Record(), nullptr);
    EXPECT_NE(view.m_pRepeatsQuestion, nullptr);
    EXPECT_NE(view.m_pfnDrumClefNotice, nullptr);
}
