// The score document's own commands: the options of the "VOVDocument"
// block, the playback options of the score-to-MIDI converter, Number First
// Measure, Undo and Redo, and Window > New Window.

#include "app/score_document.h"

#include "app/app.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/main_frame.h"
#include "app/qt_auto_save_dialog.h"
#include "app/qt_join_voices_dialog.h"
#include "dialogs/tempo/tempo_dlg.h"
#include "app/score_view.h"
#include "app/score_windows.h"
#include "editops/selection_marks.h"
#include "store/arpeggios.h"
#include "store/score_header.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "platform/vov_document_block.h"
#include "view/ui/emf_view.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/tempo_command.h"

#include <QApplication>

#include <array>
#include <cstdint>

namespace
{

// File > Save and Save As.
constexpr int kIdFileSave = 57603;
constexpr int kIdFileSaveAs = 57604;
constexpr int kIdRecognize = 32863;

// The block's fields these commands change.
constexpr std::size_t kStackingRuleByte = 36;
constexpr std::size_t kOptionWord1 = 38;
constexpr std::size_t kOptionWord2 = 44;
constexpr int kFirstStackingRule = 32772;
constexpr int kLastStackingRule = 32780;
constexpr int kFirstTupletStyle = 32781;
constexpr int kIdEditUndo = 57643;
constexpr int kIdEditRedo = 57644;
constexpr int kIdWindowNew = 57648;
constexpr int kIdEditTempo = 32889;
constexpr int kIdJoinVoices = 32856;
constexpr int kIdAutoSaveOptions = 32893;
// Edit > Join Voices' distance is asked (-1); every join it makes has flag 1.
constexpr int kAskJoinDistance = -1;
constexpr int kJoinFlag = 1;
// Byte 104 of the "VOVView" block: the graphical controllers are shown
// while its low four bits are not 0.
constexpr std::size_t kControllerPaneByte = 104;

// A bit of an option word that a menu item sets, clears or toggles, the
// mark it shows, and the redraw the change needs (-1: none).
enum class BitAction { Set, Clear, Toggle };
enum class Mark { Radio, Check };
struct OptionBitCommand {
    int id;
    std::size_t word;
    std::uint16_t bit;
    BitAction action;
    Mark mark;
    int hint;
};

constexpr std::array<OptionBitCommand, 12> kOptionBitCommands{{
    {32785, kOptionWord1, kDocOpt1DynamicsToSystem, BitAction::Set, Mark::Radio, -1},
    {32786, kOptionWord1, kDocOpt1DynamicsToSystem, BitAction::Clear, Mark::Radio, -1},
    {32787, kOptionWord1, kDocOpt1SolidVoicingLines, BitAction::Set, Mark::Radio, kHintInvalidateArea},
    {32788, kOptionWord1, kDocOpt1SolidVoicingLines, BitAction::Clear, Mark::Radio, kHintInvalidateArea},
    {32790, kOptionWord1, kDocOpt1InsertTone, BitAction::Toggle, Mark::Check, -1},
    {32796, kOptionWord1, kDocOpt1BreakBarlines, BitAction::Toggle, Mark::Check, kHintInvalidateArea},
    {32886, kOptionWord2, kDocOpt2MelismaUnderline, BitAction::Clear, Mark::Check, kHintRedrawAll},
    {32887, kOptionWord2, kDocOpt2MelismaUnderline, BitAction::Set, Mark::Check, kHintRedrawAll},
    {32916, kOptionWord2, kDocOpt2OverlapNotes, BitAction::Toggle, Mark::Check, -1},
    {33130, kOptionWord2, kDocOpt2LyricsLeft, BitAction::Toggle, Mark::Check, -1},
    {33177, kOptionWord2, kDocOpt2AlignJoinedVoices, BitAction::Toggle, Mark::Check, -1},
    {33178, kOptionWord2, kDocOpt2OverlapAccidentals, BitAction::Toggle, Mark::Check, -1},
}};

// The tuplet style bits of 32781 None, 32782 Round, 32783 Flat, 32784 Beamed.
constexpr std::array<std::uint16_t, 4> kTupletStyles{0, 1, 2, 4};

// A playback option, its menu items and its bit in the second option word.
struct PlaybackCommand {
    int id;
    PlaybackOption option;
    // The value the item gives; -1 toggles.
    int value;
    std::uint16_t bit;
};

constexpr std::array<PlaybackCommand, 6> kPlaybackCommands{{
    {32791, PlaybackOption::TrillsUp, 1, kDocOpt2TrillsUp},
    {32792, PlaybackOption::TrillsUp, 0, kDocOpt2TrillsUp},
    {32794, PlaybackOption::Swing, -1, kDocOpt2Swing},
    {32954, PlaybackOption::LockToTimeSig, -1, kDocOpt2LockToTimeSig},
    {32955, PlaybackOption::GraceBeforeBeat, 0, kDocOpt2GraceBeforeBeat},
    {32956, PlaybackOption::GraceBeforeBeat, 1, kDocOpt2GraceBeforeBeat},
}};

bool wordBit(std::size_t word, std::uint16_t bit)
{
    return (g_VovDocBlock.Word(word) & bit) != 0;
}

void setWordBit(std::size_t word, std::uint16_t bit, bool on)
{
    const std::uint16_t value = g_VovDocBlock.Word(word);
    g_VovDocBlock.SetWord(word, static_cast<std::uint16_t>(on ? value | bit : value & ~bit));
}

// The converter's value, or the stored one without a converter.
bool playbackValue(const PlaybackCommand& command)
{
    return ScoreMidiLink().GetPlaybackOption(command.option).value_or(
        wordBit(kOptionWord2, command.bit));
}

bool controllersShown()
{
    return (g_VovViewBlock.Byte(kControllerPaneByte) & 0x0F) != 0;
}

// Each level of cursor 0 that the restored version left unselected takes
// its first entry, the levels below it with it.
void selectFirstEntries(ScoreContext* context)
{
    if (GetScorePartIndex(context, 0) < 0)
        SelectScorePart(context, 0, 0);
    if (GetPageIndex(context, 0) < 0)
        SelectPage(context, 0, 0);
    if (GetSystemIndex(context, 0) < 0)
        SelectSystem(context, 0, 0);
    if (GetStaveIndex(context, 0) < 0)
        SelectStave(context, 0, 0);
}

} // namespace

void CScoreDocument::updateAllScoreViews(int hint)
{
    m_Windows.UpdateAllViews(hint, ViewHintRecord{});
}

void CScoreDocument::registerDocumentCommands()
{
    registerModeCommands();
    registerStructureCommands();
    registerStemCommands();
    registerScoreWideCommands();
    // File > Save: the score written to its file, or where Save As puts it
    // when it has none yet.
    OnCommand(kIdFileSave, [this] { m_Model.DoSave(GetPathName(), true); });
    // File > Save As: asks where, proposing the score's name; also posted
    // after a recognition or a conversion, whose score has no file yet.
    OnCommand(kIdFileSaveAs, [this] { m_Model.DoSave({}, true); });
    // File > Recognize... is the application's; a score whose own
    // recognition has not yet taken its pages does not offer it.
    OnCommand(
        kIdRecognize,
        [] {
            if (CApp* app = GetApp())
                app->OnCmdMsg(kIdRecognize, nullptr);
        },
        [this](CCmdUI& ui) {
            CCmdUI application(kIdRecognize);
            if (CApp* app = GetApp())
                app->OnCmdMsg(kIdRecognize, &application);
            ui.Enable(application.IsEnabled() && m_Model.m_pPageList == nullptr);
        });
    // Options > Accidentals Stacking Rule.
    OnCommandRange(
        kFirstStackingRule, kLastStackingRule,
        [](int id) {
            g_VovDocBlock.SetByte(kStackingRuleByte,
                                  static_cast<std::uint8_t>(id - kFirstStackingRule));
        },
        [](CCmdUI& ui) {
            ui.SetRadio(ui.GetID() == g_VovDocBlock.Byte(kStackingRuleByte) + kFirstStackingRule);
        });
    // Options > Triplet Angle.
    OnCommandRange(
        kFirstTupletStyle, kFirstTupletStyle + static_cast<int>(kTupletStyles.size()) - 1,
        [this](int id) {
            const std::uint16_t style = kTupletStyles[static_cast<std::size_t>(id - kFirstTupletStyle)];
            const std::uint16_t word = g_VovDocBlock.Word(kOptionWord1);
            g_VovDocBlock.SetWord(
                kOptionWord1,
                static_cast<std::uint16_t>((word & ~kDocOpt1TupletStyleMask) | style));
            updateAllScoreViews(kHintInvalidateArea);
        },
        [](CCmdUI& ui) {
            const std::uint16_t style =
                kTupletStyles[static_cast<std::size_t>(ui.GetID() - kFirstTupletStyle)];
            ui.SetRadio((g_VovDocBlock.Word(kOptionWord1) & kDocOpt1TupletStyleMask) == style);
        });
    for (const OptionBitCommand& command : kOptionBitCommands) {
        OnCommand(
            command.id,
            [this, command] {
                const bool on = command.action == BitAction::Set ||
                                (command.action == BitAction::Toggle &&
                                 !wordBit(command.word, command.bit));
                setWordBit(command.word, command.bit, on);
                if (command.hint >= 0)
                    updateAllScoreViews(command.hint);
            },
            [command](CCmdUI& ui) {
                const bool on = wordBit(command.word, command.bit);
                const bool marked = command.action == BitAction::Clear ? !on : on;
                if (command.mark == Mark::Radio)
                    ui.SetRadio(marked);
                else
                    ui.SetCheck(marked ? 1 : 0);
            });
    }
    for (const PlaybackCommand& command : kPlaybackCommands) {
        OnCommand(
            command.id,
            [this, command] {
                const bool on = command.value < 0 ? !playbackValue(command) : command.value != 0;
                if (m_Model.GetScore() != nullptr)
                    ScoreMidiLink().SetPlaybackOption(m_Model, command.option, on);
                setWordBit(kOptionWord2, command.bit, on);
            },
            [command](CCmdUI& ui) {
                const bool on = playbackValue(command);
                if (command.value < 0)
                    ui.SetCheck(on ? 1 : 0);
                else
                    ui.SetRadio(on == (command.value != 0));
            });
    }
    // Options > Measure Numbers > Number First Measure: the first measure
    // is numbered (offset 0) or not (-1). The offset is saved with the
    // score, so the change marks the document modified.
    OnCommand(
        32795,
        [this] {
            CScore* score = m_Model.GetScore();
            ScoreContext* context = score != nullptr ? score->GetContext() : nullptr;
            if (context == nullptr)
                return;
            context->m_nStartMeasure = context->m_nStartMeasure >= 0 ? -1 : 0;
            m_Model.SetModifiedFlag(true);
            updateAllScoreViews(kHintInvalidateArea);
        },
        [this](CCmdUI& ui) {
            CScore* score = m_Model.GetScore();
            ScoreContext* context = score != nullptr ? score->GetContext() : nullptr;
            ui.SetCheck(context != nullptr && context->m_nStartMeasure >= 0 ? 1 : 0);
        });
    OnCommand(
        kIdEditUndo, [this] { undoOrRedo(true); },
        [this](CCmdUI& ui) {
            ui.Enable(m_Model.GetHeader() != nullptr && CanUndo(m_Model.GetHeader()) != 0);
        });
    OnCommand(
        kIdEditRedo, [this] { undoOrRedo(false); },
        [this](CCmdUI& ui) {
            ui.Enable(m_Model.GetHeader() != nullptr && CanRedo(m_Model.GetHeader()) != 0);
        });
    OnCommand(
        kIdEditTempo,
        [this] {
            CTempoDlg dialog(QApplication::activeWindow());
            OnTempo(m_Model, dialog);
        },
        [this](CCmdUI& ui) { ui.Enable(m_Model.GetScore() != nullptr); });
    // Offered once the join pass is there.
    OnCommand(
        kIdJoinVoices,
        [this] {
            CQtJoinVoicesDialog dialog;
            JoinVoices(m_Model, kAskJoinDistance, kJoinFlag, &dialog);
        },
        [this](CCmdUI& ui) { ui.Enable(m_Model.GetScore() != nullptr && ScorePasses().CanJoinVoices()); });
    OnCommand(kIdAutoSaveOptions, [] {
        CQtAutoSaveDialog dialog;
        OnAutoSaveOptions(dialog);
    });
    // Window > New Window: a second notation window, while the document
    // has fewer than two.
    OnCommand(
        kIdWindowNew, [this] { OpenWindow(); },
        [this](CCmdUI& ui) {
            ui.Enable(m_Model.GetScore() != nullptr && m_Windows.m_nViewCount < kMaxScoreWindows);
        });
}

bool CScoreDocument::CanOpenWindow()
{
    CApp* app = GetApp();
    return app != nullptr && app->GetMainFrame() != nullptr && m_Model.GetScore() != nullptr &&
           m_Windows.NotifyViews() < kMaxScoreWindows;
}

CScoreView* CScoreDocument::OpenWindow()
{
    if (!CanOpenWindow())
        return nullptr;
    auto* view = new CScoreView(*this, m_Context.pModeFlags);
    GetApp()->GetMainFrame()->AddChildFrame(view);
    return view;
}

void CScoreDocument::undoOrRedo(bool undo)
{
    ScoreHeader* header = m_Model.GetHeader();
    CScore* score = m_Model.GetScore();
    if (header == nullptr || score == nullptr)
        return;
    CCurrentScoreScope current(header);
    ScoreContext* active = nullptr;
    if ((undo ? Undo(header, &active) : Redo(header, &active)) == 0)
        return;
    if (active != nullptr)
        score->AttachContext(active);
    ScoreContext* context = score->GetContext();
    // Only Undo repairs the cursor: Redo returns to a version whose cursor
    // was valid when it was left.
    if (undo)
        selectFirstEntries(context);
    RelinkAllArpeggios(score, 0);
    if (controllersShown())
        score->RefreshControllers(true);
    updateAllScoreViews(kHintRedrawAll);
    SetModifiedFlag(true);
    SetSelectionFlags(context, 32, false);
}
