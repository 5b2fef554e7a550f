#include "app/app.h"

#include "app/after_first_paint.h"
#include "app/app_flags.h"
#include "app/app_mode_flags.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/auto_save_recovery.h"
#include "app/child_frame.h"
#include "app/command_bars.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/empty_score_view.h"
#include "app/key_route.h"
#include "app/main_frame.h"
#include "app/main_window.h"
#include "app/msg_box_ex.h"
#include "app/music_font_check.h"
#include "app/qt_user_dialogs.h"
#include "app/score_document.h"
#include "app/score_view.h"
#include "app/termination_signal.h"
#include "midi/playback/current_mid_doc.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "platform/settings_store.h"
#include "platform/shell_registration.h"
#include "platform/string_table.h"
#include "platform/timer_dll.h"
#include "store/text_styles.h"
#include "view/page_view.h"
#include "view/zoom_table.h"
#include "vovdoc/score_object.h"
#include "vovdoc/stave_temp_files.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{

CApp*& theApp()
{
    static CApp* app = nullptr;
    return app;
}

constexpr int IDS_APP_TITLE_CAPTION = 57344;
constexpr int IDS_VOV_TEMPLATE = 129;
constexpr int IDS_MIDI_TEMPLATE = 20753;
constexpr int IDS_IMAGE_TEMPLATE = 130;
// The icon the desktop shows for score files.
constexpr int kVovIconIndex = 1;
constexpr const char* kVovIconResource = ":/icons/application-x-vovfile.svg";
constexpr int kCongratulationsEvery = 1000;
// How soon a termination signal that found a score busy looks again (ms).
constexpr int kBusyEndRetryMs = 50;

platform::Message messageOf(int textId, platform::MsgIcon icon,
                            platform::MsgButtons buttons = platform::MsgButtons::Ok)
{
    platform::Message message;
    message.textId = textId;
    message.captionId = IDS_APP_TITLE_CAPTION;
    message.icon = icon;
    message.buttons = buttons;
    return message;
}

// Keys the step-time recorder takes while it records: the number pad, Enter,
// Left, Right and Delete.
bool isRecorderKey(const RoutedKey& key)
{
    if (key.kind == RoutedKey::Kind::Command)
        return key.command >= 310 && key.command <= 327;
    if ((key.modifiers & Qt::KeypadModifier) != 0)
        return true;
    return key.key == Qt::Key_Return || key.key == Qt::Key_Enter || key.key == Qt::Key_Left ||
           key.key == Qt::Key_Right || key.key == Qt::Key_Delete;
}

} // namespace

CApp* GetApp()
{
    return theApp();
}

CApp::CApp(int& argc, char** argv) : QApplication(argc, argv), m_dwUncountedTick(GetTickCount32())
{
    theApp() = this;
    registerCommands();
}

CApp::~CApp()
{
    SetKeyRouter({});
    m_pMainFrame.reset();
    m_aTemplates.clear();
    theApp() = nullptr;
}

IUserDialogs& CApp::Dialogs()
{
    if (m_pDialogs != nullptr)
        return *m_pDialogs;
    if (m_pQtDialogs == nullptr)
        m_pQtDialogs = std::make_unique<CQtUserDialogs>();
    return *m_pQtDialogs;
}

bool CApp::shiftAndCtrlHeld() const
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    return (held & Qt::ShiftModifier) != 0 && (held & Qt::ControlModifier) != 0;
}

bool CApp::InitInstance()
{
    SplashAndAbout().ShowSplash();
    setOrganizationName(QString::fromUtf8(platform::kSettingsOrganisation.data(),
                                          static_cast<qsizetype>(platform::kSettingsOrganisation.size())));
    setApplicationName(QString::fromUtf8(platform::LoadString(IDS_APP_TITLE_CAPTION)));
    // The score files' icon stands for the program and its windows too.
    setWindowIcon(QIcon(QString::fromLatin1(kVovIconResource)));

    // Settings of another version, or Shift and Ctrl held: start afresh.
    ResetStaleSettings(shiftAndCtrlHeld());
    CheckMusicFont();
    m_RecentFiles.Load();
    LoadSettings();
    AutoSaveFilePath() = g_strAutoSaveFile;
    // New score views start at the zoom of the last one ("ImageView" byte 1).
    LastZoomIndex() = ClampZoomIndex(g_ImageViewBlock.Byte(1));

    if (const std::optional<std::string> failure = MidiStartup().InitTimerDll()) {
        platform::Message message = messageOf(platform::kIdsErrorLoadingFile, platform::MsgIcon::Error);
        message.args = {std::string{platform::LoadString(platform::kIdsTimerLibraryName)}};
        message.detail = *failure;
        platform::ShowMessage(message);
        return false;
    }
    m_bCursorLibraryLoaded = CursorLibrary().Load();
    if (!m_bCursorLibraryLoaded)
        platform::ShowMessage(messageOf(IDS_CURSORS_MISSING, platform::MsgIcon::Warning));

    const std::uint32_t options = g_VovDocBlock.OptionWord2();
    ScoreMidiLink().SetPlaybackOptions((options & kDocOpt2LockToTimeSig) != 0,
                                       (options & kDocOpt2GraceBeforeBeat) != 0,
                                       (options & kDocOpt2Swing) != 0,
                                       (options & kDocOpt2TrillsUp) != 0);
    ScoreMidiLink().SetLinkOptionDefault(TestAppFlag(kAppFlagMidiLinkStart));
    MidiStartup().LoadInstrumentNamesSetting();
    // Made with the process's services; made again after a critical error
    // took it away.
    if (g_pTextStyles == nullptr)
        CreateTextStyles();

    createTemplates();
    if (!createMainFrame())
        return false;
    if (Scanner().IsTwainInstalled())
        m_dwModeFlags |= kModeScannerPresent;

    const std::vector<std::string> recovered = RecoverAutoSaveFiles(Dialogs());
    if (const std::string folder = PrivateTempFolder(); !folder.empty())
        RemoveStaleUndoFilesAtStartup(folder);
    if (MidiStartup().CountMidiInputDevices() > 0)
        MidiStartup().OpenMidiInputs(g_AppBlock.m_dwMidiInMask);
    else
        g_AppBlock.m_dwMidiInPresent = 0;

    for (const std::string& path : recovered)
        OpenDocumentFile(path);
    if (recovered.empty() && !openCommandLine())
        return false;

    const std::filesystem::path manual =
        std::filesystem::path(g_strProgramFolder) / std::string{platform::LoadString(IDS_MANUAL_FILE)};
    std::error_code error;
    m_bManualPresent = std::filesystem::exists(manual, error);

    SplashAndAbout().CloseSplash();
    m_pAfterFirstPaint = std::make_unique<CAfterFirstPaint>(*m_pMainFrame, [this] {
        registerFileType();
        MidiStartup().StartBackgroundLoads();
        // From here on a program that is killed or crashes has counted its
        // start (the first one's About box does not come again) and keeps
        // the files its user opens.
        storeSettings();
        m_RecentFiles.SaveEachChange();
    });
    m_pMainFrame->show();
    runCounter();
    m_bStartedUp = true;
    if (m_bEndRequestedAtStart)
        QTimer::singleShot(0, m_pMainFrame.get(), &QWidget::close);
    return true;
}

void CApp::createTemplates()
{
    ScoreDocumentContext context;
    context.pModeFlags = &m_dwModeFlags;
    context.pScanFile = &m_strScanFile;
    context.pNiffPath = &m_strNiffImportPath;
    context.pDialogs = &Dialogs();
    context.pBackupNotice = &m_BackupNotice;
    m_aTemplates.clear();
    m_aTemplates.push_back(std::make_unique<CDocTemplate>(
        kDocKindScore, IDS_VOV_TEMPLATE,
        [context](CDocTemplate& owner) { return std::make_unique<CScoreDocument>(owner, context); },
        [context](CDocument& document) -> CView* {
            auto& score = static_cast<CScoreDocument&>(document);
            if (score.GetModel().GetScore() == nullptr)
                return new CEmptyScoreView(document);
            return new CScoreView(score, context.pModeFlags);
        },
        0));
    // The MIDI and image documents come from their sides' seams; while a
    // side installs none, its files are refused with a message.
    const bool midi = MidiDocumentHandlers().DocumentTemplate() != nullptr;
    m_aTemplates.push_back(std::make_unique<CDocTemplate>(
        kDocKindMidi, IDS_MIDI_TEMPLATE,
        midi ? CDocTemplate::DocumentFactory(
                   [](CDocTemplate& docTemplate) -> std::unique_ptr<CDocument> {
                       IMidiDocumentTemplate* maker = MidiDocumentHandlers().DocumentTemplate();
                       return maker != nullptr ? maker->MakeDocument(docTemplate) : nullptr;
                   })
             : nullptr,
        midi ? CDocTemplate::ViewFactory([](CDocument& document) -> CView* {
            IMidiDocumentTemplate* maker = MidiDocumentHandlers().DocumentTemplate();
            return maker != nullptr ? maker->MakeView(document) : nullptr;
        })
             : nullptr,
        IDS_MIDI_UNAVAILABLE));
    const bool image = ImageDocuments().DocumentTemplate() != nullptr;
    m_aTemplates.push_back(std::make_unique<CDocTemplate>(
        kDocKindImage, IDS_IMAGE_TEMPLATE,
        image ? CDocTemplate::DocumentFactory(
                    [](CDocTemplate& docTemplate) -> std::unique_ptr<CDocument> {
                        IImageDocumentTemplate* maker = ImageDocuments().DocumentTemplate();
                        return maker != nullptr ? maker->MakeDocument(docTemplate) : nullptr;
                    })
              : nullptr,
        image ? CDocTemplate::ViewFactory([](CDocument& document) -> CView* {
            IImageDocumentTemplate* maker = ImageDocuments().DocumentTemplate();
            return maker != nullptr ? maker->MakeView(document) : nullptr;
        })
              : nullptr,
        IDS_IMAGE_UNAVAILABLE));
}

bool CApp::createMainFrame()
{
    // Only one copy of the program runs: a later start hands its files over
    // and ends here.
    m_Instance.SetReceiver([this](const std::vector<std::string>& files) { onFilesHandedOver(files); });
    const CSingleInstance::Claim claim = m_Instance.ClaimOrHandOver(HandOverNames(m_aCommandLine));
    if (claim == CSingleInstance::Claim::HandedOver)
        return false;

    m_pMainFrame = std::make_unique<CMainFrame>(*this, [this](const CView* view) { return KindOfView(view); });
    if (!m_pMainFrame->Create()) {
        m_pMainFrame.reset();
        return false;
    }
    std::vector<CDocTemplate*> templates;
    for (const auto& docTemplate : m_aTemplates) {
        docTemplate->SetFrameHost(m_pMainFrame.get());
        templates.push_back(docTemplate.get());
    }
    m_pMainFrame->SetTemplates(std::move(templates));
    // The running copy did not take the files: this copy opens them, and
    // says why a second window of the program came.
    if (claim == CSingleInstance::Claim::Unanswered)
        platform::ShowMessage(messageOf(IDS_INSTANCE_UNANSWERED, platform::MsgIcon::Warning));
    MidiStartup().SetTimerMessageTarget(m_pMainFrame->TimerMessageTarget());
    MidiStartup().CreatePlayBar();
    m_pMainFrame->SetFileDropHandler([this](const std::string& path) { OpenDocumentFile(path); });
    m_pMainFrame->GetCommandBars().SetRecentFiles(
        {[this] { return m_RecentFiles.Files(); }, [this](int index) { OpenRecentFile(index); }});
    SetKeyRouter([this](const RoutedKey& key) { return RouteKeyToScore(key); });
    m_pTermination = std::make_unique<CTerminationSignal>([this] { endOnSignal(); });
    return true;
}

bool CApp::openCommandLine()
{
    if (m_aCommandLine.empty())
        return true;
    // The command line fails only when none of its files opens. A file can
    // open as another document (a PDF opens as the TIFF file its pages are
    // turned into, and its own document never opens): a new document counts.
    bool opened = false;
    for (const std::string& name : HandOverNames(m_aCommandLine)) {
        const int before = CountDocuments(kDocKindAll);
        opened = OpenDocumentFile(name) != nullptr || CountDocuments(kDocKindAll) > before || opened;
    }
    return opened;
}

void CApp::endOnSignal()
{
    if (!m_bStartedUp) {
        m_bEndRequestedAtStart = true;
        SplashAndAbout().CloseAboutBox();
        // A notice shown while the program starts (a file of the command
        // line) waits only for its OK, and the start for it; a question
        // stays for its answer, which may decide over kept work.
        auto* notice = dynamic_cast<CMsgBoxEx*>(QApplication::activeModalWidget());
        if (notice != nullptr && notice->IsNotice()) {
            notice->CloseAtEnd();
            QTimer::singleShot(kBusyEndRetryMs, this, [this] { endOnSignal(); });
        }
        return;
    }
    if (m_pMainFrame == nullptr)
        return;
    // A command waiting on its question still works on its document: the
    // question is closed as if cancelled (a notice with its one button), and
    // the end comes once the command has returned, never with the documents
    // closed under it.
    if (QWidget* question = QApplication::activeModalWidget()) {
        if (auto* box = dynamic_cast<CMsgBoxEx*>(question))
            box->CloseAtEnd();
        else if (auto* dialog = qobject_cast<QDialog*>(question))
            dialog->reject();
        else
            question->close();
        QTimer::singleShot(kBusyEndRetryMs, m_pMainFrame.get(), [this] { endOnSignal(); });
        return;
    }
    // The end waits for an operation under a progress display (its input
    // blocker would take the main window's close for the user's and drop
    // it), and for a score busy with its file.
    const CDocTemplate* scores = GetDocTemplate(kDocKindScore);
    const auto busy = [](const auto& open) {
        auto* score = dynamic_cast<CScoreDocument*>(open.get());
        return score != nullptr && score->GetModel().IsFileBusy();
    };
    if (platform::GetProgressState().open ||
        (scores != nullptr &&
         std::any_of(scores->GetDocuments().begin(), scores->GetDocuments().end(), busy)))
        QTimer::singleShot(kBusyEndRetryMs, m_pMainFrame.get(), [this] { endOnSignal(); });
    else
        m_pMainFrame->close();
}

void CApp::registerFileType()
{
    if (m_pRegistration != nullptr)
        return;
    QFile icon(QString::fromLatin1(kVovIconResource));
    const QByteArray svg = icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
    m_pRegistration = std::make_unique<platform::CBackgroundRegistration>(
        IDS_VOV_TEMPLATE, kVovIconIndex,
        std::string(svg.constData(), static_cast<std::size_t>(svg.size())));
}

void CApp::runCounter()
{
    const bool firstRun = g_AppBlock.m_wRunCount == 0;
    ++g_AppBlock.m_wRunCount;
    const int count = g_AppBlock.m_wRunCount;
    // A counter that wrapped to 0 counts no thousandth start.
    if (count != 0 && count % kCongratulationsEvery == 0) {
        platform::Message message = messageOf(IDS_CONGRATULATIONS, platform::MsgIcon::Information);
        message.args = {std::to_string(count)};
        platform::ShowMessage(message);
        SplashAndAbout().ShowAboutBox(true);
    } else if (firstRun) {
        SplashAndAbout().ShowAboutBox(true);
    }
}

void CApp::storeSettings()
{
    platform::CSettingsBatch batch;
    g_ImageViewBlock.SetByte(1, static_cast<std::uint8_t>(LastZoomIndex()));
    SaveSettings(m_dwUncountedTick, GetTickCount32());
    m_RecentFiles.Save();
    batch.Commit();
}

int CApp::ExitInstance()
{
    // A later start from here on opens its files itself: this copy would
    // take them only to end.
    m_Instance.StopListening();
    if (m_bCursorLibraryLoaded)
        CursorLibrary().Free();
    m_bCursorLibraryLoaded = false;
    // A start that ended before its main frame (a second copy, above all)
    // leaves the settings of the copy that runs alone.
    if (m_pMainFrame != nullptr)
        storeSettings();
    // The documents go while the timer library, the text styles and the
    // MIDI inputs they use are there: a playing song stops its clock.
    for (const auto& docTemplate : m_aTemplates)
        docTemplate->CloseAllDocuments();
    MidiStartup().CloseTimerDll();
    DestroyTextStyles();
    MidiStartup().CloseMidiInputs();
    SetKeyRouter({});
    m_pTermination.reset();
    // A program ended right after its first paint registers all the same.
    if (m_pAfterFirstPaint != nullptr && m_pAfterFirstPaint->Painted())
        registerFileType();
    m_pAfterFirstPaint.reset();
    m_pMainFrame.reset();
    m_aTemplates.clear();
    // The desktop's caches, waited for within a bound.
    m_pRegistration.reset();
    return 0;
}

bool CApp::notify(QObject* receiver, QEvent* event)
{
    try {
        // Before a key is matched against the shortcuts, the commands bound
        // to it are brought up to date.
        if (event->type() == QEvent::ShortcutOverride && m_pMainFrame != nullptr)
            m_pMainFrame->GetCommandBars().UpdateShortcut(
                QKeySequence(static_cast<const QKeyEvent*>(event)->keyCombination()));
        return QApplication::notify(receiver, event);
    } catch (...) {
        OnCriticalError();
        return true;
    }
}

void CApp::OnCriticalError()
{
    MidiStartup().CloseTimerDll();
    DestroyTextStyles();
    MidiStartup().CloseMidiInputs();
    platform::ShowMessage(messageOf(IDS_CRITICAL_ERROR, platform::MsgIcon::Error));
}

bool CApp::RouteKeyToScore(const RoutedKey& key)
{
    if (key.kind == RoutedKey::Kind::KeyDown && m_pMainFrame != nullptr) {
        const QKeySequence pressed(key.key | key.modifiers);
        m_pMainFrame->GetCommandBars().UpdateShortcut(pressed);
        for (QAction* action : m_pMainFrame->findChildren<QAction*>()) {
            if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
                action->trigger();
                return true;
            }
        }
    }
    CMidDoc* midi = GetCurrentMidiDoc();
    IMidiDocumentHandlers& handlers = MidiDocumentHandlers();
    if (midi != nullptr && isRecorderKey(key) && handlers.IsStepRecording(*midi)) {
        handlers.SendToRecorder(*midi, key);
        return true;
    }
    if (key.kind != RoutedKey::Kind::KeyDown)
        return false;
    if (key.key == Qt::Key_Comma && midi != nullptr) {
        handlers.Rewind(*midi);
        return true;
    }
    if (key.key == Qt::Key_Space && midi != nullptr) {
        handlers.PlayPause(*midi);
        return true;
    }
    CView* view = GetActiveView();
    if (view == nullptr || KindOfView(view) != kDocKindScore)
        return false;
    QKeyEvent forwarded(QEvent::KeyPress, key.key, Qt::KeyboardModifiers(key.modifiers));
    QCoreApplication::sendEvent(view, &forwarded);
    return true;
}

void CApp::onFilesHandedOver(const std::vector<std::string>& files)
{
    if (m_pMainFrame == nullptr)
        return;
    m_pMainFrame->BringToFront();
    for (const std::string& file : files)
        OpenDocumentFile(file);
}
