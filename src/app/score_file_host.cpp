/*
 * Answers what opening, saving and auto-saving a score ask of the program by passing each request
 * on to global settings, the message boxes, the document or the main frame. The host keeps little
 * of its own: it holds pointers to the run mode, the dialogs and the backup notice, and reads them
 * again at each call. Where one of these or the application is absent, the method falls back to a
 * quiet answer, so saving code needs no checks. The two auto-save callbacks share the backup
 * notice, which decides what the user is told after a success or a failure.
 */
#include "app/score_file_host.h"

#include "app/app.h"
#include "app/app_flags.h"
#include "app/app_mode_flags.h"
#include "app/app_settings.h"
#include "app/backup_notice.h"
#include "app/document.h"
#include "app/file_filters.h"
#include "app/main_frame.h"
#include "app/msg_box_ex.h"
#include "app/settings_blocks.h"
#include "app/user_dialogs.h"
#include "dialogs/score_editing_dialogs.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "platform/settings_store.h"
#include "platform/string_table.h"

#include <QStatusBar>
#include <QTimer>

namespace
{

// The saving questions' texts and buttons.
constexpr int IDS_ASK_ARTICULATIONS = 303;
constexpr int IDS_REMOVE_ARTICULATIONS = 304;
constexpr int IDS_LEAVE_ARTICULATIONS = 305;
constexpr int IDS_NIFF_WARNING_CAPTION = 63046;
constexpr int IDS_NIFF_WARNING_TEXT = 63047;
constexpr int IDS_NIFF_EXPORT = 63048;
constexpr int IDS_NIFF_ERROR_CHECK = 63049;
constexpr int IDS_DONT_SHOW_WINDOW_AGAIN = 63051;

// The low four bits of the edit-mode word.
constexpr std::uint32_t kEditModeBits = 0xF;

} // namespace

// Only the reference and the pointers are stored, and nothing is freed here, so what they refer to
// must outlive the host.
CScoreFileHost::CScoreFileHost(CDocument& document, const std::uint32_t* modeFlags,
                               IUserDialogs* dialogs, CBackupNotice* backups)
    : m_Document(document), m_pModeFlags(modeFlags), m_pDialogs(dialogs), m_pBackups(backups)
{
}

std::string CScoreFileHost::SaveFolder() const
{
    return g_strDirSaveEMF;
}

void CScoreFileHost::SetSaveFolder(const std::string& folder)
{
    g_strDirSaveEMF = folder;
}

std::uint32_t CScoreFileHost::AppFlags() const
{
    return GetAppFlags();
}

// The leading :: in the body is needed: without it the name would resolve to this member, which
// would call itself without end.
void CScoreFileHost::SetAppFlag(std::uint32_t bit, bool on)
{
    ::SetAppFlag(bit, on);
}

// Read through the pointer each time, so a mode bit set after construction still counts; a null
// pointer means no.
bool CScoreFileHost::OpeningForCdWriter() const
{
    return m_pModeFlags != nullptr && (*m_pModeFlags & kModeCdWriter) != 0;
}

std::optional<SaveAsChoice> CScoreFileHost::ChooseSaveAs(const SaveAsRequest& request)
{
    if (m_pDialogs == nullptr)
        return std::nullopt;
    FileDialogRequest dialog;
    dialog.bSave = true;
    dialog.filters = LoadFileFilters(IDR_FILTER_SAVE_SCORE);
    dialog.defaultExtension = "vov";
    dialog.folder = request.m_strFolder;
    dialog.fileName = request.m_strFileName;
    const std::optional<FileDialogAnswer> answer = m_pDialogs->ChooseFiles(dialog);
    // Cancelling and an accepted dialog with no file count alike, which also keeps front() below
    // valid.
    if (!answer || answer->files.empty())
        return std::nullopt;
    return SaveAsChoice{answer->files.front(), answer->nFilterIndex};
}

ArticulationAnswer CScoreFileHost::AskArticulations(bool& dontAsk)
{
    CMsgBoxEx box;
    const int answer = box.ShowCustomIds(IDS_APP_TITLE, IDS_ASK_ARTICULATIONS, IDS_DONT_SHOW_DIALOG_AGAIN,
                                         IDS_REMOVE_ARTICULATIONS, IDS_LEAVE_ARTICULATIONS, 0,
                                         MB_YESNO | MB_ICONQUESTION);
    dontAsk = box.m_nCheck != 0;
    // Any result other than Yes leaves the articulations in place, while the check box is reported
    // whichever button was chosen.
    return answer == IDYES ? ArticulationAnswer::Remove : ArticulationAnswer::Leave;
}

NiffWarningAnswer CScoreFileHost::AskNiffExportWarning(bool& dontShow)
{
    CMsgBoxEx box;
    const int answer =
        box.ShowCustomIds(IDS_NIFF_WARNING_CAPTION, IDS_NIFF_WARNING_TEXT, IDS_DONT_SHOW_WINDOW_AGAIN,
                          IDS_NIFF_EXPORT, IDS_NIFF_ERROR_CHECK, IDS_BUTTON_CANCEL,
                          MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    dontShow = box.m_nCheck != 0;
    // The standard Yes and No results stand for the relabelled Export and Error Check buttons; any
    // other result cancels.
    if (answer == IDYES)
        return NiffWarningAnswer::Export;
    return answer == IDNO ? NiffWarningAnswer::ErrorCheck : NiffWarningAnswer::Cancel;
}

void CScoreFileHost::ShowErrorCheck(CEMFDoc& doc)
{
    if (IErrorCheckWindow* window = GetErrorCheckWindow())
        window->ShowErrorCheck(doc);
}

int CScoreFileHost::EditMode() const
{
    // Higher bits of the word are dropped, so the result is 0 to 15: a word of 0x35 gives 5.
    return static_cast<int>(EditModeWord() & kEditModeBits);
}

void CScoreFileHost::SetEditorModeBits(std::uint32_t mask, std::uint32_t bits)
{
    // The bits change first, so the cursor refresh runs with the new mode already in place.
    TheEditorState().SetModeBits(mask, bits);
    TheEditorState().RefreshToolCursor(0);
}

std::string CScoreFileHost::Title() const
{
    return m_Document.GetTitle();
}

void CScoreFileHost::SetPathName(const std::string& path)
{
    m_Document.SetPathName(path);
    if (CApp* app = GetApp())
        app->GetRecentFiles().Add(path);
}

void CScoreFileHost::OnAutoSaved(const std::string& documentPath)
{
    g_strLastAutoSavedFile = documentPath;
    platform::WriteSettingString(IDS_SETTING_LASTAUTOSAVEDFILE, documentPath);
    // Flushed at once, so the path can still be found if the program ends abnormally later.
    platform::FlushSettings();
    const bool resumed = m_pBackups != nullptr && m_pBackups->OnWritten();
    showStatus(resumed ? IDS_BACKUPS_WORK_AGAIN : IDS_BACKUP_CREATED);
}

void CScoreFileHost::OnAutoSaveFailed(const std::string& folder, const std::string& reason)
{
    const std::optional<platform::Message> notice =
        m_pBackups != nullptr ? m_pBackups->OnFailed(folder, reason) : std::nullopt;
    // Without a backup notice the failure is only logged. With one that returns nothing, this
    // failure passes silently, which keeps repeated failures from raising a box each time.
    if (!notice) {
        if (m_pBackups == nullptr) {
            platform::Message message;
            message.textId = IDS_BACKUPS_FAILING;
            message.args = {folder, reason};
            platform::LogMessage(message);
        }
        return;
    }
    // The delayed box below captures its own copy of the message and nothing of the host, since
    // the local notice is gone by then.
    showStatus(IDS_BACKUPS_FAILING_STATUS);
    // The box comes once the change that made the backup due is complete:
    // the change goes on, as the editing after it does.
    QTimer::singleShot(0, [message = *notice] { platform::ShowMessage(message); });
}

void CScoreFileHost::showStatus(int textId) const
{
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    // No timeout is passed, so the text stays until another message replaces or clears it.
    if (frame != nullptr)
        frame->statusBar()->showMessage(QString::fromUtf8(platform::LoadString(textId)));
}
