// The Orvanta toolbar's Voice Color: the voice mode on, and a menu of the
// four voices in their colours below the toolbar, whose choice becomes
// the score's current voice, or, with stems selected, their voice; the
// palettes' tools, which the editor state takes; and the Line button.

#include "app/score_view.h"

#include "app/app.h"
#include "app/main_frame.h"
#include "app/progress_dialog.h"
#include "app/score_document.h"
#include "app/voice_buttons.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_cursor_ids.h"
#include "editing/tool_table.h"
#include "editops/selection_marks.h"
#include "platform/string_table.h"
#include "store/score_header.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "view/ui/voice_items.h"
#include "vovdoc/score_object.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWidgetAction>

namespace
{

constexpr int kIdVoiceColour = 32839;
constexpr int kIdDefineVoiceColours = 32933;
constexpr int kIdFirstVoiceItem = 300;
constexpr int kIdAllVoicesItem = 304;
// The Orvanta toolbar, below which the menu opens.
constexpr int kOrvantaBar = 134;
// A menu bar's height when the main window has none to measure.
constexpr int kDefaultMenuBarHeight = 22;
constexpr int kVoices = 4;
// "No tool is chosen: ..."
constexpr int IDS_NO_TOOL_CHOSEN = 46118;
// The modes in which a click applies the current tool.
constexpr std::uint32_t kToolModes = kModeInsert | kModeChange | kModeDeleteGroup;
// The Line button of the text and controllers' toolbar.
constexpr int kIdLine = 98;

// Whether a stem is selected anywhere in the score part of cursor 0.
bool stemsSelected(CScoreDocument& document)
{
    CEMFDoc& model = document.GetModel();
    const CCurrentScoreScope current(model.GetHeader());
    return SelectionHasStems(model.GetScore()->GetContext());
}

// A click on the current tool's button leaves no tool, and in the tools'
// modes a click then only makes the staff under it the active one: beside
// the button shown up and the arrow cursor, the status bar says so, until
// a tool is chosen again.
void showToolHint(const CEditorState& editor)
{
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr)
        return;
    const bool noTool = editor.GetCurrentTool() == 0 && (editor.ModeWord() & kToolModes) != 0;
    frame->statusBar()->showMessage(
        QString::fromUtf8(platform::LoadString(noTool ? IDS_NO_TOOL_CHOSEN : IDS_READY)));
}

} // namespace

void CScoreView::chooseVoiceItem(int id)
{
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    if (score == nullptr || id < kIdFirstVoiceItem || id > kIdAllVoicesItem)
        return;
    // Selected stems take the voice through the document, in one undoable
    // edit; "all voices" is no voice a stem can have.
    if (stemsSelected(*document)) {
        if (id != kIdAllVoicesItem)
            RouteCommand(id, {document});
        return;
    }
    score->ChooseVoice(id - (kIdFirstVoiceItem - 1));
    updateVoiceButtons();
}

void CScoreView::updateVoiceButtons()
{
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (score == nullptr || frame == nullptr || m_pWindow == nullptr)
        return;
    const ViewDrawOptions& options = m_pWindow->Staves().m_Options;
    UpdateVoiceButtons(frame->GetCommandBars(), score->ChosenVoice(), options.ColourMode() != 0,
                       options);
}

void CScoreView::voiceColour()
{
    // With Ctrl held the command is Define Voice Colors.
    if ((QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0) {
        RouteCommand(kIdDefineVoiceColours, {this, GetDocument()});
        return;
    }
    CScoreDocument* document = scoreDocument();
    CScore* score = document != nullptr ? document->GetModel().GetScore() : nullptr;
    if (score == nullptr || m_pWindow == nullptr)
        return;
    CEditorState& editor = TheEditorState();
    // With stems selected the menu gives them a voice: the mode stays.
    if ((editor.ModeWord() & kModeVoice) == 0 && !stemsSelected(*document)) {
        editor.SetModeWord(editor.ModeWord() | kModeVoice);
        editor.RefreshToolCursor(0);
    }
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    QToolBar* bar = frame != nullptr ? frame->GetControlBar(kOrvantaBar) : nullptr;
    // Voice Color shows checked while its menu is open.
    if (frame != nullptr)
        frame->RequestCommandUpdate();
    const int barHeight = frame != nullptr && frame->menuBar() != nullptr
                              ? frame->menuBar()->height()
                              : kDefaultMenuBarHeight;
    QMenu menu(m_pWindow);
    const ViewDrawOptions& options = m_pWindow->Staves().m_Options;
    for (int voice = 1; voice <= kVoices; ++voice) {
        const COLORREF colour = options.m_acrVoice[static_cast<std::size_t>(voice - 1)];
        QWidgetAction* item = MakeVoiceItem(&menu, voice,
                                            QColor(GetRValue(colour), GetGValue(colour),
                                                   GetBValue(colour)),
                                            score->ChosenVoice() == voice, barHeight);
        item->setData(kIdFirstVoiceItem + voice - 1);
        menu.addAction(item);
    }
    // Right-aligned at the toolbar's bottom-right corner.
    const QPoint corner = bar != nullptr ? bar->mapToGlobal(bar->rect().bottomRight())
                                         : m_pWindow->mapToGlobal(QPoint(m_pWindow->width(), 0));
    const QAction* chosen = menu.exec(corner - QPoint(menu.sizeHint().width(), 0));
    if (chosen != nullptr)
        chooseVoiceItem(chosen->data().toInt());
}

void CScoreView::registerVoiceCommands()
{
    OnCommand(
        kIdVoiceColour, [this] { voiceColour(); },
        [this](CCmdUI& ui) {
            ui.Enable(m_pWindow != nullptr &&
                      m_pWindow->Staves().m_Options.ColourMode() == kColourByVoice);
            ui.SetCheck((TheEditorState().ModeWord() & kModeVoice) != 0 ? 1 : 0);
        });
    OnCommandRange(kIdFirstVoiceItem, kIdAllVoicesItem, [this](int id) { chooseVoiceItem(id); });
    // Line only shows the cross, the select cursor's shape, until the next
    // cursor refresh.
    OnCommand(kIdLine, [] { TheEditorState().Host().ShowCursor(cursor_id::kSelect); });
    // A palette button or a key of the score view makes its tool current
    // (or toggles a modifier), ends the typing of a text, and the notation
    // takes the keys again; a button is checked while its tool is checked
    // and enabled.
    OnCommandRange(
        kFirstTool, kLastTool,
        [this](int id) {
            CEditorState& editor = TheEditorState();
            editor.SelectTool(id);
            showToolHint(editor);
            if (m_pWindow != nullptr) {
                m_pWindow->setFocus();
                m_pWindow->EndTypedText();
            }
        },
        [this](CCmdUI& ui) {
            const CToolTable& tools = TheEditorState().Tools();
            const bool enabled = tools.IsEnabled(ui.GetID());
            const bool checked = enabled && tools.IsChecked(ui.GetID());
            ui.Enable(enabled);
            ui.SetCheck(checked ? 1 : 0);
            // A text is typed only while the Text tool is in charge in
            // Change mode; once it is not, the typing ends.
            const bool changing = (TheEditorState().ModeWord() & kModeMask) == kModeChange;
            if (ui.GetID() == kTextToolId && !(checked && changing) && m_pWindow != nullptr)
                m_pWindow->EndTypedText();
        });
}
