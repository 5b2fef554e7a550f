#include "app/score_view.h"

#include "app/app.h"
#include "app/app_seams.h"
#include "app/app_tool_services.h"
#include "app/chord_symbol_dialogs.h"
#include "app/emf_frame.h"
#include "app/emf_splitter.h"
#include "app/empty_score_view.h"
#include "app/main_frame.h"
#include "app/score_document.h"
#include "app/view_command_queue.h"
#include "app/view_message_target.h"
#include "app/view_options_block.h"
#include "editing/editor_state.h"
#include "images/image_strings.h"
#include "layout/ui/repeats_question.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/playback/midi_thru.h"
#include "platform/progress.h"
#include "print/preview_layout.h"
#include "print/print_commands.h"
#include "print/score_printing.h"
#include "store/score_cursor.h"
#include "vovdoc/score_object.h"
#include "view/ui/emf_view.h"
#include "view/ui/emf_view_commands.h"
#include "view/ui/zoom_wnd.h"
#include "view/zoom_table.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace
{

// Height in pixels of the scan's row asked for when a window opens.
constexpr int kOpeningImageRowHeight = 64;

// Pane n (1..4) of the main frame's status bar, after the message pane.
void setStatusPane(int pane, const QString& text)
{
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    QLabel* label = frame != nullptr ? frame->GetStatusPane(pane - 1) : nullptr;
    if (label == nullptr)
        return;
    label->setText(text);
    label->repaint();
}

// The main frame, which runs a command along the active view's route.
CMainFrame* mainFrame()
{
    CApp* app = GetApp();
    return app != nullptr ? app->GetMainFrame() : nullptr;
}

} // namespace

CScoreView::CScoreView(CScoreDocument& document, std::uint32_t* modeFlags)
    : CView(document), m_pToolServices(std::make_unique<CAppToolServices>(document.GetModel())),
      m_pRepeatsQuestion(std::make_unique<CRepeatsDialogQuestion>(this)),
      m_pSplitter(std::make_unique<CEMFSplitter>(document.GetModel(), modeFlags,
                                                 ScoreMidiLink(), notationServices(document),
                                                 this)),
      m_pWindow(&m_pSplitter->NotationView()),
      m_pNotifyTarget(std::make_unique<CViewMessageTarget>(
          *m_pWindow->viewport(),
          [this](std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
              onPlaybackMessage(message, wParam, lParam);
          }))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplitter.get());
    setMinimumSize(120, 120);
    // The commands the notation view posts run before its next key or
    // click; the queue goes with the view.
    m_pCommands = new CViewCommandQueue(*m_pWindow, m_pWindow->viewport(), [](int id) {
        if (CMainFrame* frame = mainFrame(); frame != nullptr)
            frame->ExecuteCommand(id);
    });
    LoadViewOptions(*m_pWindow);
    m_pSplitter->m_onPanesChanged = [this](CEMFView&) {
        if (CEMFView* image = m_pSplitter->ImageView(); image != nullptr)
            LoadViewOptions(*image);
        setNotifyWindow(m_pNotifyTarget.get());
    };
    registerCommands();
    // The window's number names the score cursor it shows the score
    // through; a second window starts where the score's cursor 0 stands.
    CEMFDoc& model = document.GetModel();
    model.SetViews(&document.Windows());
    m_nWindowNumber = document.Windows().GetFreeViewNumber(this);
    if (m_nWindowNumber > 1 && model.GetScore() != nullptr) {
        CopyCursorPath(model.GetScore()->GetContext(), 0, m_nWindowNumber);
        m_pWindow->PageView().m_nCursor = m_nWindowNumber;
    }
    document.Windows().NotifyViews();
}

CEMFViewServices CScoreView::notationServices(CScoreDocument& document)
{
    CEMFDoc& model = document.GetModel();
    CEMFViewServices services;
    services.onFirstPaint = [this] { ReportFirstPaint(GetDocument()); };
    services.onStatusPane = setStatusPane;
    services.onActivate = [this](CEMFView&) { setNotifyWindow(m_pNotifyTarget.get()); };
    // Go To may open its target in a new window of the document.
    services.canOpenNewView = [&document] { return document.CanOpenWindow(); };
    services.onOpenNewView = [&document]() -> CEMFView* {
        CScoreView* view = document.OpenWindow();
        return view != nullptr ? view->Window() : nullptr;
    };
    // Commands go along the route of the main frame as a menu posts them,
    // and the system popup asks it what is enabled.
    services.onCommand = [this](int id) {
        if (m_pCommands != nullptr)
            m_pCommands->Post(id);
    };
    services.isCommandEnabled = [](int id) {
        const CMainFrame* frame = mainFrame();
        return frame != nullptr && frame->QueryCommand(id).IsEnabled();
    };
    services.onEditPausesPlayback = [&model] {
        if (CScore* score = model.GetScore(); score != nullptr)
            MidiLinkPauseForEdit(score->GetHeader(), score->GetContext());
    };
    services.onMidiThruTarget = [](int port, int channel) { MidiThruSetTarget(port, channel); };
    services.pToolServices = m_pToolServices.get();
    services.pRepeatsQuestion = m_pRepeatsQuestion.get();
    static CChordSymbolDialogs chordDialogs;
    services.pChordDialogs = &chordDialogs;
    services.pfnDrumClefNotice = ShowDrumClefNotice;
    services.pfnTempoNotice = WarnTempoControllerUpdate;
    services.onPlaybackAck = [&model](std::uint32_t message) {
        if (CScore* score = model.GetScore(); score != nullptr)
            MidiLinkAckNotification(score->GetHeader(), score->GetContext(), message);
    };
    return services;
}

CScoreView::~CScoreView()
{
    setNotifyWindow(nullptr);
    if (auto* document = dynamic_cast<CScoreDocument*>(GetDocument()); document != nullptr)
        document->Windows().NotifyViews(this);
}

void CScoreView::DetachDocument()
{
    setNotifyWindow(nullptr);
    CView::DetachDocument();
    m_pWindow = nullptr;
    m_pPreview.reset();
    m_pSplitter.reset();
}

CChildFrame* CScoreView::CreateFrame()
{
    return new CEMFFrame(this);
}

void CScoreView::setNotifyWindow(CViewMessageTarget* target)
{
    auto* document = dynamic_cast<CScoreDocument*>(GetDocument());
    if (document != nullptr && document->GetModel().GetScore() != nullptr)
        ScoreMidiLink().SetNotifyWindow(document->GetModel(), target);
}

bool CScoreView::isActiveWindow() const
{
    const CApp* app = GetApp();
    return app != nullptr && app->GetActiveView() == this;
}

void CScoreView::OnActivateView()
{
    if (m_pWindow != nullptr)
        m_pWindow->OnActivateView();
}

void CScoreView::OnInitialUpdate()
{
    auto* document = dynamic_cast<CScoreDocument*>(GetDocument());
    if (m_pWindow == nullptr || m_pSplitter == nullptr || document == nullptr ||
        document->GetModel().GetScore() == nullptr || m_pSplitter->GetRowCount() != 1)
        return;
    // A score opens ready for note entry: with no tool chosen yet, the
    // quarter note is; a tool already chosen keeps its cursor over the new
    // view.
    CEditorState& editor = TheEditorState();
    if (editor.GetCurrentTool() == 0)
        editor.SelectTool(tool_id::kNoteQuarter);
    else
        editor.RefreshToolCursor(0);
    // The notation view lays itself out first: its cursor then stands on
    // cursor 0's page, whose scan the splitter looks for. The splitter
    // refuses the row when the page has none or the score is playing, and
    // fits the row to its ideal height as the window resizes.
    m_pWindow->OnUpdate(kHintRedrawAll);
    if (!m_pSplitter->CanSplit())
        return;
    // The scan is read while the window is still being made, inside the
    // command that opens it. Its read steps nest into a display without
    // cancel, which runs no events: what is queued meanwhile (the
    // recognition's questions, keys, the end of the session) comes once the
    // window stands, never inside its making.
    const CProgressScope reading(IDS_PROGRESS_READING_PAGES, false);
    m_pSplitter->SplitRow(kOpeningImageRowHeight);
}

void CScoreView::registerCommands()
{
    // File > Print and Save as PDF take the pages of the notation view's score.
    const auto print = [this](int id) {
        auto* document = dynamic_cast<CScoreDocument*>(GetDocument());
        if (m_pWindow == nullptr || document == nullptr)
            return;
        RunPrintCommand(id, document->GetModel(), *m_pWindow, document->GetPathName(),
                        document->GetTitle());
        // The print option printing keeps is the program's.
        StoreViewOptions(*m_pWindow);
    };
    OnCommand(ID_FILE_PRINT, [print] { print(ID_FILE_PRINT); });
    OnCommand(ID_SAVE_AS_PDF, [print] { print(ID_SAVE_AS_PDF); });
    // Print Preview lays the pages out side by side until Main View.
    PreviewHooks hooks;
    hooks.m_RemoveImageRow = [this] {
        if (m_pSplitter == nullptr || m_pSplitter->GetRowCount() < 2)
            return 0;
        const int height = m_pSplitter->sizes().value(0);
        m_pSplitter->DeleteView(0);
        return height;
    };
    hooks.m_ShowImageRow = [this](int height) {
        if (m_pSplitter != nullptr)
            m_pSplitter->OnShowImageRow(height);
    };
    hooks.m_SetBarLayout = [](int layout, bool force) {
        CApp* app = GetApp();
        if (app != nullptr && app->GetMainFrame() != nullptr)
            app->GetMainFrame()->SetBarLayout(layout, force);
    };
    hooks.m_MaximiseFrame = [this] {
        for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(widget)) {
                frame->showMaximized();
                return;
            }
    };
    m_pPreview = std::make_unique<CPreviewLayout>(*m_pWindow, std::move(hooks));
    OnCommand(
        ID_PRINT_PREVIEW,
        [this] {
            if (m_pPreview != nullptr)
                m_pPreview->OnPrintPreview();
        },
        [this](CCmdUI& ui) { ui.Enable(m_pPreview != nullptr && !m_pPreview->IsShown()); });
    OnCommand(ID_MAIN_VIEW, [this] {
        if (m_pPreview != nullptr)
            m_pPreview->OnMainView();
    });
    OnCommand(ID_SELECT_ALL, [this] {
        auto* document = dynamic_cast<CScoreDocument*>(GetDocument());
        if (m_pWindow != nullptr && document != nullptr && document->GetModel().GetScore() != nullptr)
            OnSelectAll(*m_pWindow, *document->GetModel().GetScore());
    });
    registerOptionCommands();
    registerPlaybackCommands();
    registerClipboardCommands();
    registerVoiceCommands();
    registerImageCommands();
    OnCommandRange(
        kZoomCommandFirst, kZoomCommandFirst + static_cast<int>(g_zoomTable.size()) - 1,
        [this](int id) {
            if (m_pWindow != nullptr)
                m_pWindow->OnZoomCommand(id);
        },
        [this](CCmdUI& ui) {
            ui.Enable(m_pWindow != nullptr);
            ui.SetRadio(m_pWindow != nullptr &&
                        m_pWindow->PageView().ZoomIndex() == ui.GetID() - kZoomCommandFirst);
        });
    // The page commands of the View menu, enabled while there is a page to
    // go to in their direction; the buttons below the scroll bar do the same.
    OnCommand(
        ID_PREVIOUS_PAGE,
        [this] {
            if (m_pWindow != nullptr)
                m_pWindow->OnPreviousPage();
        },
        [this](CCmdUI& ui) {
            ui.Enable(m_pWindow != nullptr && !m_pWindow->PageView().IsFirstPage());
        });
    OnCommand(
        ID_NEXT_PAGE,
        [this] {
            if (m_pWindow != nullptr)
                m_pWindow->OnNextPage();
        },
        [this](CCmdUI& ui) {
            ui.Enable(m_pWindow != nullptr && !m_pWindow->PageView().IsLastPage());
        });
    OnCommand(
        ID_GO_TO,
        [this] {
            if (m_pWindow != nullptr)
                m_pWindow->OnGoTo();
        },
        [this](CCmdUI& ui) { ui.Enable(m_pWindow != nullptr); });
    OnCommandRange(
        ID_ZOOM_NONE, ID_ZOOM_WINDOW,
        [this](int id) {
            if (m_pWindow != nullptr)
                m_pWindow->OnZoomWindowCommand(id);
        },
        [this](CCmdUI& ui) {
            const bool enabled = m_pWindow != nullptr && m_pWindow->ZoomCommandEnabled();
            ui.Enable(enabled);
            const bool on = enabled && m_pWindow->ZoomCommandChecked(ui.GetID());
            if (ui.GetID() == ID_ZOOM_WINDOW)
                ui.SetCheck(on ? 1 : 0);
            else
                ui.SetRadio(on);
        });
}
