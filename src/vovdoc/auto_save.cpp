#include "vovdoc/auto_save.h"

#include "platform/input_file.h"
#include "platform/replacement_file.h"
#include "store/score_header.h"
#include "platform/vov_document_block.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace
{

// A record names one path; anything longer is not a record of ours.
constexpr std::size_t kMaxRecordBytes = 4096;
// Numbers looked for at start; documents of one run never come near it.
constexpr int kMaxBackupNumber = 999;

// The numbers the open documents hold.
std::set<int>& heldNumbers()
{
    static std::set<int> numbers;
    return numbers;
}

bool exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Makes the folder `folder` and every missing folder above it, each private
// to the user (a fresh account has no state folder yet). False with the
// system's reason when one cannot be made, or when something that is not a
// folder stands in the way.
bool makePrivateFolder(const std::filesystem::path& folder, std::string& reason)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    if (std::filesystem::exists(folder, error)) {
        reason = folder.string() + " is not a folder";
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !makePrivateFolder(folder.parent_path(), reason))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

AutoSaveRule AutoSaveRuleFromOptions()
{
    AutoSaveRule rule;
    rule.m_nIntervalMinutes = g_VovDocBlock.Word(0);
    rule.m_nActions = g_VovDocBlock.Word(2);
    rule.m_nMode = g_VovDocBlock.Byte(8);
    return rule;
}

bool IsAutoSaveDue(const AutoSaveRule& rule, std::uint32_t changes, std::uint32_t minutesSince)
{
    const bool intervalDue =
        changes != 0 && minutesSince >= static_cast<std::uint32_t>(rule.m_nIntervalMinutes);
    const bool actionsDue = changes >= static_cast<std::uint32_t>(rule.m_nActions);
    switch (rule.m_nMode) {
    case kAutoSaveEveryInterval:
        return intervalDue;
    case kAutoSaveEveryActions:
        return actionsDue;
    case kAutoSaveWhicheverFirst:
        return intervalDue || actionsDue;
    default:
        return false;
    }
}

int CScore::IsAutoSaveDue(std::uint32_t nowMinute) const
{
    // Unsigned: a clock that wrapped still gives the minutes passed.
    return ::IsAutoSaveDue(AutoSaveRuleFromOptions(), m_nChangesSinceAutoSave,
                           nowMinute - m_dwAutoSaveMinute)
               ? 1
               : 0;
}

int CScore::AutoSave(const std::string& path, const CDrumPatternList* drums,
                     std::uint32_t nowMinute, std::string* error)
{
    std::string reason;
    // A backup goes on behind the user's work: no progress display takes
    // the keyboard from the editing, or the bar from an operation running.
    if (path.empty() || !WriteVovQuietly(path, drums, reason, false)) {
        if (error != nullptr)
            *error = reason.empty() ? "the score could not be put into a file" : reason;
        return 0;
    }
    m_dwAutoSaveMinute = nowMinute;
    m_nChangesSinceAutoSave = 0;
    return 1;
}

std::string NumberedBackupPath(const std::string& base, int number)
{
    const std::filesystem::path path(base);
    std::filesystem::path numbered = path.parent_path() / path.stem();
    numbered += "-" + std::to_string(number);
    numbered += path.extension();
    return numbered.string();
}

std::string BackupRecordPath(const std::string& backup)
{
    return backup + ".path";
}

std::vector<AutoSaveBackup> FindAutoSaveBackups(const std::string& base)
{
    std::vector<AutoSaveBackup> found;
    if (base.empty())
        return found;
    if (exists(base))
        found.push_back({base, {}, false});
    for (int number = 1; number <= kMaxBackupNumber; ++number) {
        AutoSaveBackup backup;
        backup.m_strBackup = NumberedBackupPath(base, number);
        if (!exists(backup.m_strBackup))
            continue;
        platform::CFileBytes bytes;
        if (platform::ReadInputFile(BackupRecordPath(backup.m_strBackup), kMaxRecordBytes, bytes) ==
            platform::InputFileError::None) {
            backup.m_strDocumentPath.assign(bytes.begin(), bytes.end());
            backup.m_bHasRecord = true;
        }
        found.push_back(std::move(backup));
    }
    return found;
}

void DeleteAutoSaveBackup(const std::string& backup)
{
    if (backup.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(backup, ignored);
    std::filesystem::remove(BackupRecordPath(backup), ignored);
}

CDocumentBackup::~CDocumentBackup()
{
    Delete();
    if (m_nNumber != 0)
        heldNumbers().erase(m_nNumber);
}

bool CDocumentBackup::takeNumber()
{
    if (m_nNumber != 0)
        return true;
    const std::string& base = AutoSaveFilePath();
    if (base.empty())
        return false;
    for (int number = 1; number <= kMaxBackupNumber; ++number) {
        const std::string path = NumberedBackupPath(base, number);
        // A backup of an earlier run that the user kept for later is left
        // alone.
        if (heldNumbers().contains(number) || exists(path))
            continue;
        heldNumbers().insert(number);
        m_nNumber = number;
        m_strPath = path;
        return true;
    }
    return false;
}

std::string BackupFolder()
{
    const std::string& base = AutoSaveFilePath();
    return base.empty() ? std::string{} : std::filesystem::path(base).parent_path().string();
}

bool CDocumentBackup::RetryDue(std::uint32_t nowMinute) const
{
    return !m_bFailed || nowMinute - m_dwFailedMinute >= kBackupRetryMinutes;
}

bool CDocumentBackup::Write(CScore& score, const CDrumPatternList* drums,
                            const std::string& documentPath, std::uint32_t nowMinute,
                            std::string& reason)
{
    reason.clear();
    const std::string folder = BackupFolder();
    if (folder.empty())
        return false;
    if (!makePrivateFolder(folder, reason) ||
        !writeRecordAndScore(score, drums, documentPath, nowMinute, reason)) {
        m_bFailed = true;
        m_dwFailedMinute = nowMinute;
        return false;
    }
    m_bFailed = false;
    return true;
}

bool CDocumentBackup::writeRecordAndScore(CScore& score, const CDrumPatternList* drums,
                                          const std::string& documentPath, std::uint32_t nowMinute,
                                          std::string& reason)
{
    if (!takeNumber()) {
        reason = "every backup number is taken";
        return false;
    }
    // The record goes first: a backup is never left naming another file.
    if (!m_bRecordWritten || m_strRecorded != documentPath) {
        if (!platform::ReplaceFileContents(BackupRecordPath(m_strPath), documentPath, &reason))
            return false;
        m_strRecorded = documentPath;
        m_bRecordWritten = true;
    }
    return score.AutoSave(m_strPath, drums, nowMinute, &reason) != 0;
}

void CDocumentBackup::Delete()
{
    if (m_strPath.empty())
        return;
    DeleteAutoSaveBackup(m_strPath);
    m_bRecordWritten = false;
}

int CEMFDoc::CheckAutoSave()
{
    // A backup walks the score with the work cursor that the document's own
    // reading or writing uses: none is started while they run.
    if (m_pScore == nullptr || IsFileBusy())
        return 0;
    const std::uint32_t now = m_fnMinutes();
    if (m_pScore->IsAutoSaveDue(now) == 0 || !m_Backup.RetryDue(now))
        return 0;
    std::string reason;
    bool written = false;
    {
        const CFileBusyScope busy(*this);
        const CCurrentScoreScope scope(m_pHeader);
        written = m_Backup.Write(*m_pScore, &m_DrumTrack, m_strPathName, now, reason);
    }
    if (!written) {
        if (!reason.empty() && m_pAutoSaveHost != nullptr)
            m_pAutoSaveHost->OnAutoSaveFailed(BackupFolder(), reason);
        return 0;
    }
    if (m_pAutoSaveHost != nullptr)
        m_pAutoSaveHost->OnAutoSaved(m_strPathName);
    return 1;
}

void CEMFDoc::SetModifiedFlag(bool modified)
{
    if (m_pScore != nullptr) {
        if (modified) {
            ++m_pScore->m_nChangesSinceAutoSave;
            CheckAutoSave();
        } else {
            m_Backup.Delete();
        }
    }
    m_bModified = modified;
}
