#include "app/auto_save_recovery.h"

#include "app/app_settings.h"
#include "app/file_filters.h"
#include "app/user_dialogs.h"
#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/path_parts.h"
#include "platform/replacement_file.h"
#include "platform/string_table.h"
#include "vovdoc/vov_file.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace
{

constexpr int IDS_APP_TITLE_TEXT = 57344;

// Moves the file, replacing `to`; across file systems the bytes are copied
// through a replacement file first. False with the reason in `error`.
bool moveFile(const std::string& from, const std::string& to, std::string* error)
{
    std::error_code code;
    std::filesystem::rename(from, to, code);
    if (!code)
        return true;
    if (code != std::errc::cross_device_link) {
        *error = code.message();
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (const auto read = platform::ReadInputFile(from, kMaxScoreFileBytes, bytes);
        read != platform::InputFileError::None) {
        *error = platform::InputFileErrorText(read);
        return false;
    }
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::ReplaceFileContents(to, content, error))
        return false;
    std::filesystem::remove(from, code);
    return true;
}

} // namespace

bool AutoSaveFileExists()
{
    std::error_code code;
    return !g_strAutoSaveFile.empty() && std::filesystem::exists(g_strAutoSaveFile, code);
}

void DeleteAutoSaveFile()
{
    if (g_strAutoSaveFile.empty())
        return;
    std::error_code code;
    std::filesystem::remove(g_strAutoSaveFile, code);
}

std::string RecoverAutoSaveFile(IUserDialogs& dialogs)
{
    // The stored name may still hold the placeholder of its default.
    const std::string last = ExpandAutoSavePath(g_strLastAutoSavedFile, {});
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
    if (!answer || answer->files.empty()) {
        DeleteAutoSaveFile();
        return {};
    }
    const std::string& chosen = answer->files.front();
    std::string error;
    if (!moveFile(g_strAutoSaveFile, chosen, &error)) {
        platform::Message message;
        message.textId = IDS_RECOVERY_NOT_KEPT;
        message.captionId = IDS_APP_TITLE_TEXT;
        message.icon = platform::MsgIcon::Error;
        message.args = {chosen, g_strAutoSaveFile};
        message.detail = error;
        platform::ShowMessage(message);
        return {};
    }
    return chosen;
}
