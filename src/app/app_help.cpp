// The application's own commands: their table, the Help menu with the
// manual, the About box and the CD-writer add-on.

#include "app/app.h"
#include "app/app_mode_flags.h"
#include "app/app_seams.h"
#include "app/app_settings.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/score_document.h"
#include "app/user_dialogs.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/shell_open.h"
#include "platform/string_table.h"
#include "platform/user_folders.h"
#include "print/printer_record.h"

#include <QLibrary>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{

constexpr int IDS_HELP_CAPTION = 57344;
constexpr int IDS_HELP_ON_HELP_FILE = 1179; // "viewhlp.chm"
// The user's manual, HTML pages copied beside the program by the build.
constexpr const char* kHelpFile = "manual/index.html";
// The help file's commands.
constexpr int kHelpContext = 1;
constexpr int kHelpIndex = 3;
constexpr int kHelpHelpOnHelp = 4;
constexpr int kHelpFinder = 11;

// The web pages of the Help menu: command and the string of its address.
constexpr struct {
    int command;
    int addressId;
} kWebPages[] = {
    {331, 1178},  // Online Help
    {334, 1188},  // Manual > Online
    {336, 63042}, // Check for Updates
    {332, 1180},  // Download Utilities
};
constexpr int IDS_MANUAL_ONLINE = 1188;
// What became of a web page of the Help menu.
constexpr int IDS_OPENING_WEB_PAGE = 46107;    // "Opening %1 in your web browser..."
constexpr int IDS_WEB_PAGE_NOT_OPENED = 46108; // "The web page %1 could not be opened:\n%2. ..."
constexpr int IDS_NO_WEB_OPENER = 46115;
constexpr int IDS_NO_WEB_BROWSER = 46116;
constexpr int IDS_WEB_BROWSER_FAILED = 46117;
// What became of a help file handed to the desktop.
constexpr int IDS_HELP_FILE_NOT_SHOWN = 46126; // "The help file %1 could not be shown:\n%2. ..."
constexpr int IDS_NO_FILE_VIEWER = 46127;
constexpr int IDS_FILE_VIEWER_FAILED = 46128;
// The MIDI writer's kind of a Standard MIDI File of format 1.
constexpr int kMidiFormat1 = 2;

std::string programFile(std::string_view name)
{
    return (std::filesystem::path(g_strProgramFolder) / std::string{name}).string();
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The texts that tell of a file or page the desktop did not show: the
// message, and its reason for each way the opening failed.
struct NotShownTexts {
    int textId;
    int noOpenerId;
    int noProgramId;
    int failedId;
};

// Hands a help file or web page to the desktop and, when nothing took it,
// says so with the reason: the desktop's opener answers only once it has
// ended, so the telling waits for it.
void openWithDesktopOrTell(const std::string& target, const NotShownTexts& texts)
{
    platform::OpenWithDesktop(target, [target, texts](platform::OpenResult result) {
        if (result == platform::OpenResult::Opened)
            return;
        const int reason = result == platform::OpenResult::NoOpener    ? texts.noOpenerId
                           : result == platform::OpenResult::NoProgram ? texts.noProgramId
                                                                       : texts.failedId;
        platform::Message message;
        message.textId = texts.textId;
        message.captionId = IDS_HELP_CAPTION;
        message.icon = platform::MsgIcon::Information;
        message.args = {target, std::string{platform::LoadString(reason)}};
        platform::ShowMessage(message);
    });
}

// Hands a help file to the desktop's program for its kind, and says so when
// none took it: with no viewer set up the desktop still answers at once
// that it will open the file, and nothing would come.
void showHelpFile(const std::string& path)
{
    openWithDesktopOrTell(path, {IDS_HELP_FILE_NOT_SHOWN, IDS_NO_FILE_VIEWER, IDS_NO_FILE_VIEWER,
                                 IDS_FILE_VIEWER_FAILED});
}

// Opens a help file with the desktop, or says that it is not installed.
void openHelpFile(const std::string& path)
{
    if (fileExists(path)) {
        showHelpFile(path);
        return;
    }
    platform::Message message;
    message.textId = IDS_HELP_MISSING;
    message.captionId = IDS_HELP_CAPTION;
    message.icon = platform::MsgIcon::Information;
    message.args = {path};
    platform::ShowMessage(message);
}

// The add-on calls back into the application that runs it.
int cdWriterConvert(const char* inputPath, const char* outputPath)
{
    CApp* app = GetApp();
    if (app == nullptr || inputPath == nullptr || outputPath == nullptr)
        return 0;
    return app->CdWriterConvertCallback(inputPath, outputPath);
}

void showError(int textId, const std::string& detail)
{
    platform::Message message;
    message.textId = textId;
    message.captionId = IDS_HELP_CAPTION;
    message.icon = platform::MsgIcon::Error;
    message.detail = detail;
    platform::ShowMessage(message);
}

} // namespace

void CApp::registerCommands()
{
    const auto available = [this](int kind) {
        return [this, kind](CCmdUI& ui) {
            const CDocTemplate* docTemplate = GetDocTemplate(kind);
            ui.Enable(docTemplate != nullptr && docTemplate->IsAvailable());
        };
    };
    const auto whenScanner = [this](CCmdUI& ui) { ui.Enable((m_dwModeFlags & kModeScannerPresent) != 0); };

    OnCommand(57600, [this] { OnFileNewVov(); });
    OnCommand(57601, [this] { OnFileOpen(); });
    OnCommand(32914, [this] { OnFileOpenVov(); });
    OnCommand(
        32915, [this] { OnFileOpenImage(); }, available(kDocKindImage));
    OnCommand(32923, [this] { OnFileNewMidi(); }, available(kDocKindMidi));
    OnCommand(32913, [this] { OnFileNewMidi(); }, available(kDocKindMidi));
    OnCommand(57367, [this] { OnFileImport(); },
              [](CCmdUI& ui) { ui.Enable(NewScoreModes().CanImportNiff()); });
    OnCommand(32890, [this] { OnConvertMidiToVov(); }, [this](CCmdUI& ui) {
        ui.Enable(NewScoreModes().CanConvertMidi() && GetActiveViewKind(kDocKindMidi) != 0);
    });
    OnCommand(32863, [this] { OnRecognize(); },
              [](CCmdUI& ui) { ui.Enable(NewScoreModes().CanRecognize()); });
    OnCommand(32867, [this] { OnAcquire(); }, whenScanner);
    OnCommand(32868, [] { Scanner().SelectScanner(); }, whenScanner);
    OnCommand(
        32949, [] { g_ScannerBlock.SetByte(0, g_ScannerBlock.Byte(0) & ~kScannerOwnInterface); },
        [](CCmdUI& ui) { ui.SetCheck((g_ScannerBlock.Byte(0) & kScannerOwnInterface) == 0); });
    OnCommand(
        32950, [] { g_ScannerBlock.SetByte(0, g_ScannerBlock.Byte(0) | kScannerOwnInterface); },
        [](CCmdUI& ui) { ui.SetCheck((g_ScannerBlock.Byte(0) & kScannerOwnInterface) != 0); });
    OnCommand(34103, [this] { OnCdWriter(); });
    OnCommand(57606, [this] { RunPrintSetup(m_pMainFrame.get()); });
    OnCommand(330, [this] { OnManual(); });
    OnCommand(335, [this] { OnManualOnComputer(); });
    for (const auto& page : kWebPages) {
        const int address = page.addressId;
        OnCommand(page.command,
                  [this, address] { showWebPage(std::string{platform::LoadString(address)}); });
    }
    OnCommand(57667, [this] { WinHelp(0, kHelpFinder); });
    OnCommand(
        57664, [this] { OnAppAbout(); },
        [](CCmdUI& ui) { ui.Enable(SplashAndAbout().HasAboutBox()); });
    OnCommand(32926, [] { OnResetWarnings(); });
    OnCommand(57665, [this] {
        if (m_pMainFrame != nullptr)
            m_pMainFrame->close();
    });
}

void CApp::OnCdWriter()
{
    QLibrary library(QString::fromStdString(m_strCdWriterLibrary));
    if (!library.load()) {
        showError(IDS_CD_WRITER_MISSING, library.errorString().toStdString());
        return;
    }
    const auto run = reinterpret_cast<VivuRunFunction>(library.resolve(kCdWriterEntryPoint));
    if (run == nullptr) {
        showError(IDS_CD_WRITER_CORRUPTED, library.errorString().toStdString());
        library.unload();
        return;
    }
    const std::uintptr_t window =
        m_pMainFrame != nullptr ? static_cast<std::uintptr_t>(m_pMainFrame->winId()) : 0;
    run(window, &cdWriterConvert);
    library.unload();
}

int CApp::CdWriterConvertCallback(const std::string& inputPath, const std::string& outputPath)
{
    // The score's page images need not be found for a conversion.
    m_dwModeFlags |= kModeCdWriter;
    // A document the user had open before stays open.
    std::vector<const CDocument*> before;
    for (const auto& docTemplate : m_aTemplates) {
        for (const auto& open : docTemplate->GetDocuments())
            before.push_back(open.get());
    }
    int result = 0;
    if (CDocument* document = OpenDocumentFile(inputPath)) {
        if (auto* score = dynamic_cast<CScoreDocument*>(document))
            result = ScoreMidiLink().SaveMidiFile(score->GetModel(), outputPath, kMidiFormat1);
        if (std::find(before.begin(), before.end(), document) == before.end())
            document->GetDocTemplate().CloseDocument(*document);
    }
    m_dwModeFlags &= ~kModeCdWriter;
    return result;
}

void CApp::OnManual()
{
    if (m_bManualPresent)
        showHelpFile(programFile(platform::LoadString(IDS_MANUAL_FILE)));
    else
        showWebPage(std::string{platform::LoadString(IDS_MANUAL_ONLINE)});
}

void CApp::OnManualOnComputer()
{
    const std::string manual = programFile(platform::LoadString(IDS_MANUAL_FILE));
    if (fileExists(manual)) {
        showHelpFile(manual);
        return;
    }
    FileDialogRequest request;
    request.defaultExtension = "pdf";
    request.filters = {{"PDF", "*.pdf"}};
    if (!g_strDirManual.empty()) {
        request.folder = platform::GetDirectoryPart(g_strDirManual, false);
        request.fileName = platform::GetFileTitlePart(g_strDirManual);
    } else {
        // Not the program's folder: a manual the user fetched lies among
        // the user's own files.
        request.folder = platform::UserDocumentsFolder();
    }
    const std::optional<FileDialogAnswer> answer = Dialogs().ChooseFiles(request);
    if (!answer || answer->files.empty())
        return;
    g_strDirManual = answer->files.front();
    showHelpFile(g_strDirManual);
}

void CApp::showWebPage(const std::string& address)
{
    // The browser may take a while to come, or not come at all: the status
    // bar says what was asked for, and a page no browser took is told.
    if (m_pMainFrame != nullptr)
        m_pMainFrame->statusBar()->showMessage(
            QString::fromStdString(platform::FormatString(IDS_OPENING_WEB_PAGE, {address})));
    openWithDesktopOrTell(address, {IDS_WEB_PAGE_NOT_OPENED, IDS_NO_WEB_OPENER, IDS_NO_WEB_BROWSER,
                                    IDS_WEB_BROWSER_FAILED});
}

void CApp::WinHelp(int /*data*/, int command)
{
    switch (command) {
    case kHelpContext:
    case kHelpIndex:
    case kHelpFinder: {
        // The manual is web pages: the desktop's browser shows them.
        const std::string manual = programFile(kHelpFile);
        if (fileExists(manual))
            showWebPage(QUrl::fromLocalFile(QString::fromStdString(manual)).toString().toStdString());
        else
            openHelpFile(manual);
        break;
    }
    case kHelpHelpOnHelp:
        SplashAndAbout().ShowAboutHelp();
        openHelpFile(programFile(platform::LoadString(IDS_HELP_ON_HELP_FILE)));
        break;
    default:
        break;
    }
}

void CApp::OnAppAbout()
{
    if (shiftAndCtrlHeld())
        return;
    SplashAndAbout().ShowAboutBox(false);
}
