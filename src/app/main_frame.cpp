#include "app/main_frame.h"

#include "app/app.h"
#include "app/app_seams.h"
#include "app/app_flags.h"
#include "app/app_settings.h"
#include "app/child_frame.h"
#include "app/command_bars.h"
#include "app/document_window_places.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/msg_box_ex.h"
#include "app/progress_dialog.h"
#include "app/status_bar_ex.h"
#include "app/voice_buttons.h"
#include "app/view.h"
#include "app/window_rect.h"
#include "platform/menu_search.h"
#include "platform/message_target.h"
#include "platform/settings_store.h"
#include "platform/string_table.h"
#include "view/view_options.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace
{

constexpr int IDS_MINI_CONSOLE_CAPTION = 110;
// Re-use the palettes' buttons: bit 0x10 of the VOVView block's first word.
constexpr std::uint16_t kVovViewRecyclePalettes = 0x10;

// String ids of the status panes' sample texts, in pane order.
constexpr std::array<int, 4> kPaneTexts = {22, 17, 18, 16};

QEvent::Type timerMessageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// One message of the timer library, queued to the frame.
class CTimerMessageEvent : public QEvent
{
public:
    CTimerMessageEvent(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
        : QEvent(timerMessageEventType()), m_nMessage(message), m_nWParam(wParam),
          m_nLParam(lParam)
    {
    }
    std::uint32_t m_nMessage;
    std::uint32_t m_nWParam;
    std::int32_t m_nLParam;
};

// Posts from any thread; the event is handled on the frame's.
class CFrameMessageTarget : public platform::IMessageTarget
{
public:
    explicit CFrameMessageTarget(QObject& frame) : m_Frame(frame) {}
    void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) override
    {
        QCoreApplication::postEvent(&m_Frame, new CTimerMessageEvent(message, wParam, lParam));
    }

private:
    QObject& m_Frame;
};

} // namespace

CMainFrame::CMainFrame(CCmdTarget& application, std::function<int(const CView*)> activeKind)
    : m_Application(application), m_fnViewKind(std::move(activeKind)),
      m_pTimerTarget(std::make_unique<CFrameMessageTarget>(*this))
{
    setWindowTitle(QString::fromUtf8(platform::LoadString(IDS_APP_TITLE)));
}

CMainFrame::~CMainFrame()
{
    if (GetMainWindow() == this)
        SetMainWindow(nullptr);
}

bool CMainFrame::Create()
{
    // Placement: the work area, less a strip at its left.
    const QRect work = GetDesktopWorkArea();
    const int left = work.left() + kFrameLeftInset;
    setGeometry(left, work.top(), work.right() + 1 - left, work.height());

    m_pDocumentArea = new QMdiArea(this);
    // Only the first score window opens maximised: a later one opens at its
    // own size in front, so the windows behind it still show and paint.
    m_pDocumentArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_pDocumentArea);
    connect(m_pDocumentArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        updateTitle();
        if (auto* child = dynamic_cast<CChildFrame*>(window); child != nullptr) {
            m_pHiddenActive = nullptr;
            ActivateDocType(m_fnViewKind(child->GetView()));
            if (CView* view = child->GetView(); view != nullptr)
                view->OnActivateView();
        }
        RequestCommandUpdate();
    });

    RestoreWindowRect(IDS_SETTING_WINDOWRECT, this);
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);

    m_pBars = std::make_unique<CCommandBars>([this](int id) { ExecuteCommand(id); },
                                             [this](int id) { return QueryCommand(id); });
    m_pBars->BuildMenuBar(*menuBar(), GetCommandTable());
    if (!createBars())
        return false;
    createStatusBar();
    registerCommands();
    // The voice buttons start with voice 1 in the stored colours.
    ViewDrawOptions options;
    options.Decode({g_VovViewBlock.Data(), VovViewBlock::kSize});
    UpdateVoiceButtons(*m_pBars, 1, options.ColourMode() != 0, options);

    // The arrangement just built is the default that Reset Tools and
    // Palettes returns to.
    platform::WriteProfileBinary(platform::LoadString(IDS_DEFAULT_TOOLBAR_PROFILE), "State",
                                 saveState().constData(),
                                 static_cast<std::size_t>(saveState().size()));
    loadLayouts();
    m_nCurrentLayout = -1;
    recordLayout();
    m_nCurrentLayout = kLayoutNone;
    applyLayout(kLayoutNone);

    PaletteBars().Create(*this);
    ActivateDocType(0);
    SetMainWindow(this);
    return true;
}

bool CMainFrame::createBars()
{
    const CommandTable& table = GetCommandTable();
    const bool flat = TestAppFlag(kAppFlagFlatToolbars);
    const auto build = [&](int id, Qt::ToolBarArea area) -> QToolBar* {
        const ToolbarEntry* entry = FindToolbar(table, id);
        if (entry == nullptr)
            return nullptr;
        QToolBar* bar = m_pBars->BuildToolBar(*this, *entry, flat);
        addToolBar(area, bar);
        m_aBars[id] = bar;
        return bar;
    };
    QToolBar* main = build(IDR_MAINFRAME, Qt::TopToolBarArea);
    QToolBar* orvanta = build(IDR_ORVANTA_TOOLBAR, Qt::TopToolBarArea);
    QToolBar* text = build(IDR_TEXT_CONTROLLERS, Qt::TopToolBarArea);
    QToolBar* image = build(IDR_IMAGE_TOOLBAR, Qt::TopToolBarArea);
    QToolBar* preview = build(IDR_PRINT_PREVIEW, Qt::TopToolBarArea);
    QToolBar* navigator = build(IDR_NAVIGATOR, Qt::LeftToolBarArea);
    if (main == nullptr || orvanta == nullptr || text == nullptr || image == nullptr ||
        preview == nullptr || navigator == nullptr)
        return false;

    // The main toolbar never shows Select; the Text and Controllers toolbar
    // leaves its text tools to the palettes; the Navigator keeps the MIDI
    // input, New View and Karaoke buttons for later.
    const auto hide = [this](QToolBar* bar, int id) {
        for (QAction* action : m_pBars->Actions(id)) {
            if (bar->actions().contains(action))
                action->setVisible(false);
        }
    };
    hide(main, 32855);
    TrimToolbarSeparators(*main);
    hide(text, 16529);
    hide(text, 16530);
    hide(text, 33159);
    hide(navigator, 32913);
    hide(navigator, 22411);
    hide(navigator, 33134);
    TrimToolbarSeparators(*navigator);

    // The Mini Console: its controls come with the playback console. It
    // goes beside the other bars where there is room, so that showing it
    // does not take a row from the documents.
    auto* console =
        new QToolBar(QString::fromUtf8(platform::LoadString(IDS_MINI_CONSOLE_CAPTION)), this);
    console->setObjectName(QStringLiteral("ToolBar%1").arg(IDR_MINI_CONSOLE));
    console->hide();
    addToolBar(Qt::TopToolBarArea, console);
    m_aBars[IDR_MINI_CONSOLE] = console;
    return true;
}

void TrimToolbarSeparators(QToolBar& bar)
{
    // From the last button to the first, hidden ones skipped: a separator
    // goes when what follows it is a separator or the end of the bar, and a
    // separator that ends up first goes too.
    bool followedBySeparator = true;
    QAction* firstVisible = nullptr;
    const QList<QAction*> actions = bar.actions();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        QAction* action = *it;
        if (!action->isVisible())
            continue;
        if (action->isSeparator() && followedBySeparator) {
            bar.removeAction(action);
            action->deleteLater();
            continue;
        }
        followedBySeparator = action->isSeparator();
        firstVisible = action;
    }
    if (firstVisible != nullptr && firstVisible->isSeparator()) {
        bar.removeAction(firstVisible);
        firstVisible->deleteLater();
    }
}

void CMainFrame::createStatusBar()
{
    auto* bar = new CStatusBarEx(this);
    setStatusBar(bar);
    for (std::size_t i = 0; i < kPaneTexts.size(); ++i) {
        const QString sample = QString::fromUtf8(platform::LoadString(kPaneTexts[i]));
        auto* pane = new QLabel(sample, bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sample) + 8);
        pane->setEnabled(false);
        bar->AddPane(kPaneTexts[i], pane);
        m_apPanes[i] = pane;
    }
    bar->m_onSetModeBits = [](std::uint32_t bits) {
        if (CApp* app = GetApp())
            app->m_dwModeFlags |= bits;
    };
    bar->m_onPostCommand = [this](int id) {
        QTimer::singleShot(0, this, [this, id] { ExecuteCommand(id); });
    };
    bar->m_onSendCommand = [this](int id) { return ExecuteCommand(id); };
    bar->m_onFindZoomMenu = [this]() -> QMenu* {
        for (QAction* action : menuBar()->actions())
            if (QMenu* zoom = platform::FindMenuContaining(action->menu(), ID_ZOOM_FIRST))
                return zoom;
        return nullptr;
    };
    bar->showMessage(QString::fromUtf8(platform::LoadString(IDS_READY)));
}

QToolBar* CMainFrame::GetControlBar(int id) const
{
    const auto found = m_aBars.find(id);
    return found != m_aBars.end() ? found->second : nullptr;
}

QLabel* CMainFrame::GetStatusPane(int index) const
{
    return index >= 0 && index < static_cast<int>(m_apPanes.size())
               ? m_apPanes[static_cast<std::size_t>(index)]
               : nullptr;
}

CChildFrame* CMainFrame::GetActiveChild() const
{
    if (m_pHiddenActive != nullptr)
        return m_pHiddenActive;
    // The current window, not Qt's active one: while a modeless window of
    // the program (the Error Check) has the keyboard, no document window is
    // active, yet the document in front is still the one commands act on.
    return m_pDocumentArea != nullptr
               ? dynamic_cast<CChildFrame*>(m_pDocumentArea->currentSubWindow())
               : nullptr;
}

CView* CMainFrame::GetActiveView() const
{
    const CChildFrame* child = GetActiveChild();
    return child != nullptr ? child->GetView() : nullptr;
}

CDocument* CMainFrame::GetActiveDocument() const
{
    const CView* view = GetActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

CChildFrame* CMainFrame::AddChildFrame(CView* view)
{
    CChildFrame* child = view->CreateFrame();
    if (!view->HasVisibleFrame()) {
        // Active without being shown: the menus and commands are the
        // document's, and no window appears in the document area.
        child->setParent(this, child->windowFlags() & ~Qt::WindowType_Mask);
        child->hide();
        m_pHiddenActive = child;
        ActivateDocType(m_fnViewKind(view));
        RequestCommandUpdate();
        return child;
    }
    m_pDocumentArea->addSubWindow(child);
    // A document renamed (Save As) renames its windows.
    connect(child, &QWidget::windowTitleChanged, this, [this] { updateTitle(); });
    // A new window takes a good part of the document area, cascaded from
    // the windows before it.
    child->setGeometry(CascadedWindowRect(
        static_cast<int>(m_pDocumentArea->subWindowList().size()) - 1, documentAreaSize()));
    if (m_pDocumentArea->activeSubWindow() == nullptr && child->OpensMaximised())
        child->showMaximized();
    else
        child->show();
    m_pDocumentArea->setActiveSubWindow(child);
    view->OnInitialUpdate();
    RequestCommandUpdate();
    return child;
}

void CMainFrame::RemoveChildFrame(CChildFrame* frame)
{
    frame->hide();
    if (frame == m_pHiddenActive)
        m_pHiddenActive = nullptr;
    if (m_pDocumentArea->subWindowList().contains(frame))
        m_pDocumentArea->removeSubWindow(frame);
    // The frame may be in its own close handler: it goes later, and stays a
    // child of this window until then, so that it goes with the window
    // should the event loop have ended.
    frame->setParent(this, frame->windowFlags() & ~Qt::WindowType_Mask);
    frame->hide();
    frame->deleteLater();
}

void CMainFrame::OnDocumentClosed()
{
    onLastViewClosed();
    RequestCommandUpdate();
}

std::vector<CCmdTarget*> CMainFrame::CommandRoute() const
{
    std::vector<CCmdTarget*> route;
    CChildFrame* child = GetActiveChild();
    if (child != nullptr) {
        CView* view = child->GetView();
        route.push_back(view);
        route.push_back(view != nullptr ? view->GetDocument() : nullptr);
        route.push_back(child);
    }
    route.push_back(const_cast<CMainFrame*>(this));
    route.push_back(&m_Application);
    return route;
}

bool CMainFrame::ExecuteCommand(int id)
{
    if (!QueryCommand(id).IsEnabled())
        return false;
    const bool handled = RouteCommand(id, CommandRoute());
    RequestCommandUpdate();
    return handled;
}

CCmdUI CMainFrame::QueryCommand(int id) const
{
    return UpdateCommand(id, CommandRoute());
}

void CMainFrame::RequestCommandUpdate()
{
    if (m_bUpdatePending || m_pBars == nullptr)
        return;
    m_bUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_bUpdatePending = false;
        m_pBars->UpdateAll();
        updateStatusPanes();
    });
}

void CMainFrame::updateStatusPanes()
{
    // The page pane with any view; the coordinates, size and zoom panes with
    // a score or image view.
    const CView* view = GetActiveView();
    const int kind = view != nullptr ? m_fnViewKind(view) : 0;
    for (std::size_t i = 0; i < m_apPanes.size(); ++i) {
        const bool shown = i == 0 ? view != nullptr : kind == 1 || kind == 4;
        m_apPanes[i]->setEnabled(shown);
        // A pane no view fills goes back to its blank sample, as at the
        // start, rather than keep what the last window showed.
        if (!shown)
            m_apPanes[i]->setText(QString::fromUtf8(platform::LoadString(kPaneTexts[i])));
    }
    updateTitle();
}

void CMainFrame::updateTitle()
{
    QString title = QString::fromUtf8(platform::LoadString(IDS_APP_TITLE));
    if (const CChildFrame* child = GetActiveChild();
        child != nullptr && !child->windowTitle().isEmpty())
        title += QStringLiteral(" - [%1]").arg(child->windowTitle());
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CMainFrame::registerCommands()
{
    const struct {
        int command;
        int bar;
    } toggles[] = {
        {32912, IDR_NAVIGATOR},       {32799, IDR_IMAGE_TOOLBAR},  {32838, IDR_ORVANTA_TOOLBAR},
        {32930, IDR_TEXT_CONTROLLERS}, {32935, IDR_MINI_CONSOLE},
    };
    for (const auto& toggle : toggles) {
        const int bar = toggle.bar;
        OnCommand(toggle.command, [this, bar] { toggleBar(bar); },
                  [this, bar](CCmdUI& ui) { ui.SetCheck(GetControlBar(bar)->isVisible() ? 1 : 0); });
    }
    OnCommand(
        34108, [this] { toggleBar(IDR_PRINT_PREVIEW); },
        [this](CCmdUI& ui) {
            ui.Enable(m_nCurrentLayout == kLayoutPreview);
            ui.SetCheck(GetControlBar(IDR_PRINT_PREVIEW)->isVisible() ? 1 : 0);
        });

    OnCommandRange(
        kPaletteFirstId, kPaletteFirstId + kPaletteCount - 1,
        [](int id) { PaletteBars().Toggle(id - kPaletteFirstId); },
        [](CCmdUI& ui) { ui.SetCheck(PaletteBars().IsVisible(ui.GetID() - kPaletteFirstId)); });
    OnCommand(32897, [] {
        PaletteBars().ForgetRemembered();
        PaletteBars().ShowAll(true);
    });
    OnCommand(32898, [] {
        PaletteBars().ForgetRemembered();
        PaletteBars().ShowAll(false);
    });
    OnCommand(
        99,
        [] {
            PaletteBars().ForgetRemembered();
            g_VovViewBlock.SetWord(0, g_VovViewBlock.Word(0) ^ kVovViewRecyclePalettes);
        },
        [](CCmdUI& ui) { ui.SetCheck((g_VovViewBlock.Word(0) & kVovViewRecyclePalettes) != 0); });
    OnCommand(32877, [this] { resetPalettes(); });
    OnCommand(32928, [this] { resetToolsAndPalettes(); });
    OnCommand(
        33172, [] { PaletteBars().SetOpenAtStartup(!PaletteBars().IsOpenAtStartup()); },
        [](CCmdUI& ui) { ui.SetCheck(PaletteBars().IsOpenAtStartup() ? 1 : 0); });
    OnCommand(57650, [this] { cascadeWindows(); });
    OnCommand(57651, [this] { m_pDocumentArea->tileSubWindows(); });
}

QSize CMainFrame::documentAreaSize() const
{
    // Before the frame is first shown (the files of the command line) the
    // area has no size yet: the frame's own stands in for it.
    return m_pDocumentArea->isVisible() ? m_pDocumentArea->viewport()->size() : size();
}

void CMainFrame::cascadeWindows()
{
    // The area's own cascade sizes each window by what its view asks for,
    // a few hundred pixels: each gets the place a new window gets instead,
    // in their order front to back, the active one in front as before.
    QMdiSubWindow* active = m_pDocumentArea->activeSubWindow();
    QList<QMdiSubWindow*> windows = m_pDocumentArea->subWindowList(QMdiArea::StackingOrder);
    if (active != nullptr && windows.removeOne(active))
        windows.append(active);
    // A maximised window is shown normal first: that puts it in front.
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized())
            window->showNormal();
    }
    int index = 0;
    for (QMdiSubWindow* window : windows) {
        if (window->isHidden() || window->isMinimized())
            continue;
        window->setGeometry(CascadedWindowRect(index++, documentAreaSize()));
        window->raise();
    }
    // A maximised window shown normal takes the activation: it goes back.
    if (active != nullptr)
        m_pDocumentArea->setActiveSubWindow(active);
}

void CMainFrame::toggleBar(int id)
{
    if (QToolBar* bar = GetControlBar(id); bar != nullptr)
        bar->setVisible(!bar->isVisible());
}

void CMainFrame::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange) {
        // The document area puts the title of its maximised window into
        // this one's, whichever window is active: the title names the
        // active document instead.
        const bool handled = QMainWindow::event(event);
        updateTitle();
        return handled;
    }
    if (event->type() != timerMessageEventType())
        return QMainWindow::event(event);
    const auto* message = static_cast<CTimerMessageEvent*>(event);
    m_nLastTimerResult =
        m_TimerRouter.Dispatch(message->m_nMessage, message->m_nWParam, message->m_nLParam);
    return true;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && m_fnOpenDropped)
            m_fnOpenDropped(QFile::encodeName(url.toLocalFile()).toStdString());
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    saveLayouts();
    SaveWindowRect(IDS_SETTING_WINDOWRECT, this);
    const bool scoresOpen =
        !m_aTemplates.empty() && m_aTemplates.front() != nullptr &&
        !m_aTemplates.front()->GetDocuments().empty();
    PaletteBars().SaveLayout(scoresOpen);

    for (CDocTemplate* docTemplate : m_aTemplates) {
        if (!docTemplate->SaveAllModified()) {
            event->ignore();
            return;
        }
    }
    for (CDocTemplate* docTemplate : m_aTemplates)
        docTemplate->CloseAllDocuments();
    event->accept();
    QCoreApplication::quit();
}
