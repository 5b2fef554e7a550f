// The score view's playback commands through the score's binding to its
// MIDI document (IScoreMidiLink): Play-Pause, Stop, Rewind, the consoles,
// Set Play Range, Lock to Time Signature and MIDI Devices; and the graphical
// controllers' display, content and heights, kept in the "VOVView" block.

#include "app/score_view.h"

#include "app/app.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/emf_splitter.h"
#include "app/main_frame.h"
#include "app/score_document.h"
#include "app/score_view_dialogs.h"
#include "app/timer_messages.h"
#include "app/view_options_block.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "store/score_cursor.h"
#include "view/measure_target.h"
#include "view/ui/emf_view.h"
#include "vovdoc/score_object.h"

#include <QApplication>
#include <QToolBar>

namespace
{

constexpr int kIdPlayPause = 32869;
constexpr int kIdSpaceBar = 32922;
constexpr int kIdStop = 32870;
constexpr int kIdRewind = 22441;
constexpr int kIdConsole = 32872;
constexpr int kIdMiniConsole = 32873;
constexpr int kIdSetPlayRange = 32881;
constexpr int kIdMidiDevices = 22433;
constexpr int kIdInstrumentSettings = 22468;
constexpr int kIdLockToTimeSignature = 32954;
// The display commands have consecutive ids, and the distance from this one is the display value:
// 32982 gives 2, the filled view. The ids and the four display constants must therefore keep the
// same order.
constexpr int kIdDisplayInvisible = 32980;
constexpr int kIdDisplayLine = 32983;
constexpr int kIdVelocity = 32988;
constexpr int kIdTempo = 32989;
constexpr int kIdHeightUp = 32968;
constexpr int kIdHeightDown = 32969;
constexpr int kIdUpdateControllers = 32990;
// The tempo points' diagnostic text; no menu or key offers it.
constexpr int kIdDumpTempoPoints = 32993;
// "%1", the text of that dump.
constexpr int kIdsTempoPointsDump = 49109;
constexpr int kIdsPlay = 24614;
constexpr int kIdsPause = 24615;
// The "Text and Controllers" toolbar.
constexpr int kTextAndControllersBar = 131;

// The controllers' byte of the block: content in the high four bits,
// display in the low four; and their heights, velocity low, tempo high.
constexpr std::size_t kControllerDisplayByte = kVovViewControllerDisplay;
// A byte of 0x52 here means height 2 for velocity and height 5 for tempo.
constexpr std::size_t kControllerHeights = 105;
constexpr int kDisplayInvisible = 0;
constexpr int kDisplayBackground = 1;
constexpr int kDisplayFilled = 2;
constexpr int kDisplayLine = 3;
// The content values already stand in the high four bits, so they combine with a display without a
// shift: tempo in line view is 0x20 | 3, or 0x23.
constexpr int kContentVelocity = 0x10;
constexpr int kContentTempo = 0x20;
constexpr int kMaxControllerHeight = 6;

// How the score pane plays (CScoreView::m_nPlayPaneMode).
constexpr int kPlayPaneAlone = 1;
// Records that the image row was removed for playback and has to come back afterwards. A mode of 0
// means that playback has not claimed the pane.
constexpr int kPlayPaneForImage = 2;

int controllerDisplay()
{
    return g_VovViewBlock.Byte(kControllerDisplayByte) & 0x0F;
}

int controllerContent()
{
    return g_VovViewBlock.Byte(kControllerDisplayByte) & 0xF0;
}

// Writes both halves at once, so a caller that changes one must pass the other as it was read.
// Nothing is masked: a display above 15 would spill into the content bits.
void storeControllers(int content, int display)
{
    g_VovViewBlock.SetByte(kControllerDisplayByte, static_cast<std::uint8_t>(content | display));
}

// The filled and line views lie over the staves and take the mouse.
bool takesMouse(int display)
{
    return display == kDisplayFilled || display == kDisplayLine;
}

// Any content other than tempo, including none at all, reads the velocity height.
int shownHeight()
{
    const int heights = g_VovViewBlock.Byte(kControllerHeights);
    return controllerContent() == kContentTempo ? heights >> 4 : heights & 0x0F;
}

// Replaces the height of the content shown and keeps the other one: with tempo shown, 0x34 and a
// new height of 5 give 0x54. The height must fit four bits, which the height commands ensure by
// their limit of 6.
void setShownHeight(int height)
{
    const int heights = g_VovViewBlock.Byte(kControllerHeights);
    const int changed = controllerContent() == kContentTempo ? (heights & 0x0F) | height << 4
                                                             : (heights & 0xF0) | height;
    g_VovViewBlock.SetByte(kControllerHeights, static_cast<std::uint8_t>(changed));
}

} // namespace

// Changes the display and hands the mouse over between the editing tools and the controllers.
// Choosing the display already shown does nothing.
void CScoreView::setControllerDisplay(int display)
{
    const int before = controllerDisplay();
    if (display == before)
        return;
    CEditorState& editor = TheEditorState();
    if (takesMouse(display)) {
        // The tools are remembered only when coming from a view that leaves them the mouse. Going
        // from filled to line would otherwise overwrite the remembered tools with the cleared
        // state set below.
        if (!takesMouse(before))
            editor.RememberTools();
        editor.SetModeBits(kModeMask, 0);
        editor.ClearToolChecks(true);
    } else if (takesMouse(before)) {
        editor.RestoreTools();
    }
    // The calls below are not given the new display, so it has to be in the block before they run.
    storeControllers(controllerContent(), display);
    applyControllerSettings();
    ApplyViewOptionsToAllWindows(kHintInvalidateArea, GetDocument());
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    QToolBar* bar = frame != nullptr ? frame->GetControlBar(kTextAndControllersBar) : nullptr;
    // The toolbar is brought up with the views that take the mouse; leaving them does not hide it
    // here.
    if (takesMouse(display) && bar != nullptr && bar->isHidden())
        bar->show();
}

void CScoreView::chooseControllerContent(int content)
{
    const int display = controllerDisplay();
    // The content shown switches the display between line view and none.
    if (content == controllerContent()) {
        // From the background or filled display this goes to the line view first, and a second
        // choice of the same content then hides it.
        setControllerDisplay(display == kDisplayLine ? kDisplayInvisible : kDisplayLine);
        return;
    }
    // The new content must be stored before setControllerDisplay(), which reads the content back
    // from the block. Choosing tempo over hidden velocity turns 0x10 into 0x20 here and into 0x23
    // below.
    storeControllers(content, display);
    applyControllerSettings();
    // setControllerDisplay() refreshes the windows itself, so the other branch does so only for a
    // display that stays as it is.
    if (display == kDisplayInvisible)
        setControllerDisplay(kDisplayLine);
    else
        ApplyViewOptionsToAllWindows(kHintInvalidateArea, GetDocument());
}

void CScoreView::applyControllerSettings()
{
    CScoreDocument* document = scoreDocument();
    if (document != nullptr && document->GetModel().GetScore() != nullptr)
        document->GetModel().GetScore()->ApplyControllerSettings();
}

// Pauses when the score is playing, and otherwise prepares the panes and starts. fromStart counts
// only for the start, and without a bound MIDI document nothing happens.
void CScoreView::playPause(bool fromStart)
{
    CScoreDocument* document = scoreDocument();
    if (m_pWindow == nullptr || document == nullptr)
        return;
    CEMFDoc& model = document->GetModel();
    IScoreMidiLink& link = ScoreMidiLink();
    if (!link.IsBound(model))
        return;
    if (link.IsPlaying(model)) {
        link.PlayPause(model, false);
        return;
    }
    // The score pane plays, whichever pane had the command, and takes the
    // image row's place until playback ends: the notifications go to it.
    if (m_pSplitter->GetRowCount() == 2) {
        // The mode is noted as the row goes, because a single row no longer tells whether an image
        // was shown.
        m_nPlayPaneMode = kPlayPaneForImage;
        m_pSplitter->DeleteView(0);
    } else if (m_nPlayPaneMode == 0) {
        m_nPlayPaneMode = kPlayPaneAlone;
    }
    // Set before playback starts, so that its first messages already go to this view.
    setNotifyWindow(m_pNotifyTarget.get());
    link.PlayPause(model, fromStart);
}

// Switches the panes on a note, passes the message to the window, and brings the image row back
// once playback has ended.
void CScoreView::onPlaybackMessage(std::uint32_t message, std::uint32_t wParam,
                                   std::int32_t lParam)
{
    if (m_pWindow == nullptr)
        return;
    // Makes the same switch as playPause() for notes that arrive while the image row is still
    // shown, whatever started them. Later notes change nothing, as there is then one row and the
    // mode is no longer 0.
    if (message == kMsgNoteOn && m_pSplitter != nullptr) {
        if (m_pSplitter->GetRowCount() == 2) {
            m_nPlayPaneMode = kPlayPaneForImage;
            m_pSplitter->DeleteView(0);
        } else if (m_nPlayPaneMode == 0) {
            m_nPlayPaneMode = kPlayPaneAlone;
        }
    }
    m_pWindow->OnPlaybackMessage(message, wParam, lParam);
    CScoreDocument* document = scoreDocument();
    // The image row returns only if playback removed it, it is still absent and the link no longer
    // plays. A flush that comes while the score still plays leaves the panes alone.
    if (message != kMsgFlushPlayed || m_nPlayPaneMode != kPlayPaneForImage ||
        m_pSplitter == nullptr || m_pSplitter->GetRowCount() != 1 || document == nullptr ||
        ScoreMidiLink().IsPlaying(document->GetModel()))
        return;
    // Cleared so that the next start decides afresh from the panes it finds.
    m_nPlayPaneMode = 0;
    m_pSplitter->OnShowImageRow(m_pSplitter->height() / 2);
}

void CScoreView::rewind()
{
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    if (m_pWindow == nullptr || score == nullptr)
        return;
    ScoreContext* context = score->GetContext();
    constexpr int kMainCursor = 0;
    // Goes from the page down to the stave, so the cursor ends on the first stave of the first
    // system of the first page.
    SelectPage(context, kMainCursor, 0);
    SelectSystem(context, kMainCursor, 0);
    SelectStave(context, kMainCursor, 0);
    m_pWindow->OnUpdate(0);
    ScoreMidiLink().Rewind(document->GetModel());
}

// The view keeps its range in the score's internal count and the dialog works in displayed
// numbers, so the offset is added on the way in and subtracted on the way out. With an offset of
// 10, a kept range of 5 to 8 is shown as 15 to 18.
void CScoreView::setPlayRange()
{
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    if (m_pWindow == nullptr || score == nullptr)
        return;
    CEMFDoc& model = document->GetModel();
    IScoreMidiLink& link = ScoreMidiLink();
    // The dialog shows measures as the score numbers them.
    const int offset = score->ToDisplayMeasureNumber(0);
    // Without a span to show, the dialog is limited to the single measure 1, in displayed
    // numbering.
    const MeasureSpan span = DisplayMeasureSpan(*score, m_pWindow->PageView().m_nCursor)
                                 .value_or(MeasureSpan{1 + offset, 1 + offset});
    PlayRangeChoice start;
    start.nLowest = span.m_nFirst;
    start.nHighest = span.m_nLast;
    // A start before the first displayed measure stands for the whole score. With offset 0 and a
    // first measure of 1, a kept 0 means play all, while a kept 5 is shown as 5.
    start.bPlayAll = m_nPlayFrom + offset < span.m_nFirst;
    start.nFrom = start.bPlayAll ? span.m_nFirst : m_nPlayFrom + offset;
    // An end before the start means that no end was set, and the last measure is shown: a kept 5
    // and 0 in a score of 40 measures gives 5 to 40.
    start.nTo = start.bPlayAll || m_nPlayTo < m_nPlayFrom ? span.m_nLast : m_nPlayTo + offset;
    start.bLoop = link.GetLoop(model);
    const std::optional<PlayRangeChoice> choice =
        ScoreViewDialogs().ChoosePlayRange(start, m_pWindow);
    if (!choice)
        return;
    if (choice->bPlayAll) {
        // Zero for both is the form that play all is kept in, and the link is sent the same pair.
        m_nPlayFrom = 0;
        m_nPlayTo = 0;
    } else {
        m_nPlayFrom = choice->nFrom - offset;
        m_nPlayTo = choice->nTo - offset;
    }
    link.SetPlayRange(model, m_nPlayFrom, m_nPlayTo);
    link.SetLoop(model, choice->bLoop);
}

void CScoreView::registerPlaybackCommands()
{
    // Looks the document up at each call, since the window or document may change after
    // registration. The handlers copy this lambda because the local one ends with the method.
    const auto model = [this]() -> CEMFDoc* {
        CScoreDocument* document = scoreDocument();
        return m_pWindow != nullptr && document != nullptr ? &document->GetModel() : nullptr;
    };
    const auto whenBound = [model](CCmdUI& ui) {
        ui.Enable(model() != nullptr && ScoreMidiLink().IsBound(*model()));
    };
    // The command asks for a start from the beginning; while the score plays, playPause() pauses
    // instead. The label follows the same playing state, even when the command is disabled.
    OnCommand(
        kIdPlayPause, [this] { playPause(true); },
        [model](CCmdUI& ui) {
            CEMFDoc* doc = model();
            const bool playing = doc != nullptr && ScoreMidiLink().IsPlaying(*doc);
            ui.SetText(std::string(platform::LoadString(playing ? kIdsPause : kIdsPlay)));
            ui.Enable(doc != nullptr && ScoreMidiLink().CanPlayPause(*doc));
        });
    // The space bar starts from the beginning only in the main window's
    // active score window.
    OnCommand(kIdSpaceBar, [this] { playPause(isActiveWindow()); });
    OnCommand(
        kIdStop,
        [model] {
            if (CEMFDoc* doc = model())
                ScoreMidiLink().Stop(*doc);
        },
        [model](CCmdUI& ui) { ui.Enable(model() != nullptr && ScoreMidiLink().CanStop(*model())); });
    OnCommand(kIdRewind, [this] { rewind(); }, whenBound);
    for (const int id : {kIdConsole, kIdMiniConsole}) {
        const int window = id == kIdConsole ? 0 : 1;
        OnCommand(
            id,
            [this, model, window] {
                CEMFDoc* doc = model();
                if (doc == nullptr)
                    return;
                // With Shift and Ctrl held, the command rebuilds the MIDI document from the score,
                // with a beep, and leaves the console as it is.
                if (TheEditorState().Host().ShiftAndCtrlHeld()) {
                    QApplication::beep();
                    ScoreMidiLink().RebuildFromScore(*doc);
                    return;
                }
                // As in playPause(), this view is made the receiver of messages before the link
                // acts.
                setNotifyWindow(m_pNotifyTarget.get());
                ScoreMidiLink().ToggleConsole(*doc, window);
            },
            [model, window](CCmdUI& ui) {
                CEMFDoc* doc = model();
                const bool bound = doc != nullptr && ScoreMidiLink().IsBound(*doc);
                ui.Enable(bound);
                ui.SetCheck(bound && ScoreMidiLink().IsConsoleShown(*doc, window) ? 1 : 0);
            });
    }
    OnCommand(kIdSetPlayRange, [this] { setPlayRange(); }, whenBound);
    // The document's option, whose new MIDI image plays this window's range
    // again; its state is the document's.
    OnCommand(
        kIdLockToTimeSignature,
        [this, model] {
            // The document's command runs first, because a range sent before it would go to the
            // MIDI image about to be replaced.
            RouteCommand(kIdLockToTimeSignature, {GetDocument()});
            if (CEMFDoc* doc = model(); doc != nullptr && ScoreMidiLink().IsBound(*doc))
                ScoreMidiLink().SetPlayRange(*doc, m_nPlayFrom, m_nPlayTo);
        },
        [this](CCmdUI& ui) {
            // Asks the document for its own state of the command and copies it, so the menu of
            // each view agrees with the document.
            const CCmdUI document = UpdateCommand(kIdLockToTimeSignature, {GetDocument()});
            ui.Enable(document.IsEnabled());
            ui.SetCheck(document.GetCheck());
        });
    OnCommand(
        kIdMidiDevices,
        [model] {
            if (CEMFDoc* doc = model())
                ScoreMidiLink().ChooseDevices(*doc);
        },
        [model](CCmdUI& ui) {
            ui.Enable(model() != nullptr && ScoreMidiLink().CanChooseDevices(*model()));
        });
    OnCommand(kIdInstrumentSettings, [model] {
        if (CEMFDoc* doc = model())
            ScoreMidiLink().InstrumentSettings(*doc);
    });

    // The graphical controllers.
    OnCommandRange(
        kIdDisplayInvisible, kIdDisplayLine,
        [this](int id) { setControllerDisplay(id - kIdDisplayInvisible); },
        [](CCmdUI& ui) { ui.SetRadio(controllerDisplay() == ui.GetID() - kIdDisplayInvisible); });
    // The two ids are adjacent, so the range holds just velocity and tempo. Neither is marked
    // while the controllers are invisible, although the block still keeps the content.
    OnCommandRange(
        kIdVelocity, kIdTempo,
        [this](int id) { chooseControllerContent(id == kIdVelocity ? kContentVelocity : kContentTempo); },
        [](CCmdUI& ui) {
            const int content = ui.GetID() == kIdVelocity ? kContentVelocity : kContentTempo;
            ui.SetRadio(controllerContent() == content && controllerDisplay() != kDisplayInvisible);
        });
    for (const int id : {kIdHeightUp, kIdHeightDown}) {
        const int step = id == kIdHeightUp ? 1 : -1;
        OnCommand(
            id,
            [this, step] {
                if (controllerDisplay() == kDisplayInvisible)
                    return;
                const int height = shownHeight() + step;
                // Tested here as well as in the update handler, so the limits hold however the
                // command arrives. A height of -1 would set every bit it is combined with and so
                // overwrite the other content's height too.
                if (height < 0 || height > kMaxControllerHeight)
                    return;
                setShownHeight(height);
                ApplyViewOptionsToAllWindows(kHintInvalidateArea, GetDocument());
            },
            [step](CCmdUI& ui) {
                // Tests the height the step would lead to, so up is disabled at 6 and down at 0.
                const int height = shownHeight() + step;
                ui.Enable(controllerDisplay() != kDisplayInvisible && height >= 0 &&
                          height <= kMaxControllerHeight);
            });
    }
    OnCommand(
        kIdUpdateControllers,
        [this] {
            CScoreDocument* document = scoreDocument();
            if (m_pWindow == nullptr || document == nullptr || document->GetModel().GetScore() == nullptr)
                return;
            // The controllers are refreshed before the window is updated, so that it draws their
            // new state.
            document->GetModel().GetScore()->RefreshControllers(true);
            m_pWindow->OnUpdate(0);
        },
        [](CCmdUI& ui) {
            ui.Enable(controllerContent() == kContentTempo && controllerDisplay() == kDisplayBackground);
        });
    OnCommand(
        kIdDumpTempoPoints,
        [this] {
            CScoreDocument* document = scoreDocument();
            CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
            // A score can be without controllers, so they are tested apart from the score; the
            // update handler enables the command on the same condition.
            if (score == nullptr || score->GetControllers() == nullptr)
                return;
            platform::Message message;
            message.textId = kIdsTempoPointsDump;
            message.args = {score->GetControllers()->DumpText()};
            platform::ShowMessage(message);
        },
        [this](CCmdUI& ui) {
            CScoreDocument* document = scoreDocument();
            const CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
            ui.Enable(score != nullptr && score->GetControllers() != nullptr);
        });
}
