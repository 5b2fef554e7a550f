/*
 * Offers the backups left by an earlier run at start and moves the ones the user keeps to files of
 * their choice. RecoverAutoSaveFiles looks for them by the auto-save setting, asks once, and then
 * either deletes them all or passes each to RecoverAutoSaveFile, which runs the save dialog and
 * the move. A backup's record is deleted after its move has succeeded, so a cancelled or failed
 * one can be offered again.
 */
#include "app/auto_save_recovery.h"

#include "app/app_settings.h"
#include "app/file_filters.h"
#include "app/user_dialogs.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/replacement_file.h"
#include "platform/string_table.h"
#include "vovdoc/auto_save.h"
#include "vovdoc/vov_file.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace
{

constexpr int IDS_APP_TITLE_TEXT = 57344;

// Moves the file, replacing `to` in one rename; across file systems the
// bytes are copied through a replacement file first and the source removed
// after. False with the reason in `error`, the source kept.
bool moveFile(const std::string& from, const std::string& to, std::string* error)
{
    std::error_code code;
    std::filesystem::rename(from, to, code);
    if (!code)
        return true;
    // Copying can help only when the target lies on another file system; any other failure is
    // reported as it is.
    if (code != std::errc::cross_device_link) {
        *error = code.message();
        return false;
    }
    platform::CFileBytes bytes;
    if (const auto read = platform::ReadInputFile(from, kMaxScoreFileBytes, bytes);
        read != platform::InputFileError::None) {
        *error = platform::InputFileErrorText(read);
        return false;
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::ReplaceFileContents(to, content, error))
        return false;
    // Comes after the replacement has succeeded, so a failed copy never costs the source.
    std::filesystem::remove(from, code);
    return true;
}

} // namespace

bool AutoSaveFileExists()
{
    return !FindAutoSaveBackups(g_strAutoSaveFile).empty();
}

void DeleteAutoSaveFile()
{
    for (const AutoSaveBackup& backup : FindAutoSaveBackups(g_strAutoSaveFile))
        DeleteAutoSaveBackup(backup.m_strBackup);
}

std::string RecoverAutoSaveFile(IUserDialogs& dialogs, const AutoSaveBackup& backup)
{
    // A backup of older runs has no record: the setting names its document,
    // and may still hold the placeholder of its default.
    const std::string last =
        backup.m_bHasRecord ? backup.m_strDocumentPath : ExpandAutoSavePath(g_strLastAutoSavedFile, {});
    // Expanding with an empty folder just cuts the placeholder: "%1Song.VOV" becomes "Song.VOV",
    // which has no folder and so is proposed in g_strDirSaveEMF.
    std::string name = platform::GetFileTitlePart(last);
    std::string folder = platform::GetDirectoryPart(last, false);
    if (name.empty())
        name = std::string{platform::LoadString(IDS_UNTITLED)};
    if (folder.empty())
        folder = g_strDirSaveEMF;

    FileDialogRequest request;
    request.bSave = true;
    request.filters = LoadFileFilters(IDR_FILTER_SAVE_SCORE);
    request.defaultExtension = "VOV";
    request.folder = folder;
    request.fileName = name;
    const std::optional<FileDialogAnswer> answer = dialogs.ChooseFiles(request);
    // Cancel keeps the work: the next start asks again.
    if (!answer || answer->files.empty())
        return {};
    const std::string& chosen = answer->files.front();
    std::string error;
    if (!moveFile(backup.m_strBackup, chosen, &error)) {
        platform::Message message;
        message.textId = IDS_RECOVERY_NOT_KEPT;
        message.captionId = IDS_APP_TITLE_TEXT;
        message.icon = platform::MsgIcon::Error;
        message.args = {chosen, backup.m_strBackup};
        message.detail = error;
        platform::ShowMessage(message);
        return {};
    }
    DeleteAutoSaveBackup(backup.m_strBackup);
    return chosen;
}

std::vector<std::string> RecoverAutoSaveFiles(IUserDialogs& dialogs)
{
    // The loop below runs over this list while backups are being moved and deleted, so it is taken
    // once beforehand.
    const std::vector<AutoSaveBackup> backups = FindAutoSaveBackups(g_strAutoSaveFile);
    if (backups.empty())
        return {};
    platform::Message question;
    question.textId = IDS_APP_CRASHED;
    question.captionId = IDS_APP_TITLE_TEXT;
    question.icon = platform::MsgIcon::Question;
    question.buttons = platform::MsgButtons::YesNo;
    // Any answer other than Yes discards the backups for good.
    if (platform::ShowMessage(question) != platform::MsgAnswer::Yes) {
        DeleteAutoSaveFile();
        return {};
    }
    std::vector<std::string> kept;
    for (const AutoSaveBackup& backup : backups) {
        // An empty path means cancelled or not moved; the remaining backups are still offered.
        if (std::string path = RecoverAutoSaveFile(dialogs, backup); !path.empty())
            kept.push_back(std::move(path));
    }
    return kept;
}
