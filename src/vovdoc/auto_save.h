#pragma once
// Auto-save of score documents: when a score is due for a backup, and the
// backup files themselves.
//
// Every open document has a backup file of its own: the "AutoSaveFile"
// setting's name with the document's number before the extension
// ("AutoSave-2.VOV"), and beside it a small record naming the document's
// file ("AutoSave-2.VOV.path", empty for an untitled score). A document
// removes only its own backup, when it is saved, marked unmodified or
// closed, so a crash after saving one score still leaves every other
// score's work to recover. The backups are written through the replacement
// file, so a kill during a write leaves the previous backup whole.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDrumPatternList;
class CScore;

// Auto-save modes of the "VOVDocument" options (byte 8).
inline constexpr int kAutoSaveEveryInterval = 0;
inline constexpr int kAutoSaveEveryActions = 1;
inline constexpr int kAutoSaveWhicheverFirst = 2;
inline constexpr int kAutoSaveNever = 3; // any value above 2 means never

// The rule: interval in minutes (word 0), number of changes (word 2), mode
// (byte 8) of the "VOVDocument" options.
struct AutoSaveRule {
    int m_nIntervalMinutes = 15;
    int m_nActions = 75;
    int m_nMode = kAutoSaveWhicheverFirst;
};
AutoSaveRule AutoSaveRuleFromOptions();

// Whether a score with `changes` changes since its last backup, made
// `minutesSince` minutes ago, is due under the rule.
bool IsAutoSaveDue(const AutoSaveRule& rule, std::uint32_t changes, std::uint32_t minutesSince);

// "Backup copy created", shown in the first pane of the status bar.
inline constexpr int IDS_BACKUP_CREATED = 37;

// What a document tells the program after each backup.
class IAutoSaveHost
{
public:
    virtual ~IAutoSaveHost() = default;
    // `documentPath` (empty for an untitled score) was just backed up: it
    // becomes "LastAutoSavedFile", stored at once, and the status bar says
    // so.
    virtual void OnAutoSaved(const std::string& documentPath) = 0;
    // A backup due in `folder` could not be written, for `reason` (the
    // system's words). Told at every failed attempt; the program says it
    // once for all documents, until a backup is written again.
    virtual void OnAutoSaveFailed(const std::string& folder, const std::string& reason) = 0;
};

// The folder the backups go to: that of the "AutoSaveFile" setting; empty
// when no backups are written.
std::string BackupFolder();

// A backup that failed is tried again no sooner than this many minutes
// later (at the next change or timer tick after that), so that a full disk
// is not written to at every change.
inline constexpr std::uint32_t kBackupRetryMinutes = 1;

// The backup of document number `number` (from 1) for the setting's path
// `base`: the number goes before the extension.
std::string NumberedBackupPath(const std::string& base, int number);
// The record beside a backup that names its document's file.
std::string BackupRecordPath(const std::string& backup);

// A backup left by an earlier run.
struct AutoSaveBackup {
    std::string m_strBackup;
    // The document's file as the record names it; empty for an untitled
    // score or when there is no record (the single backup of older runs,
    // the setting's own path, has none).
    std::string m_strDocumentPath;
    bool m_bHasRecord = false;
};
// Every backup of `base` that exists: the setting's own path first (a
// backup of older runs), then the numbered ones by number.
std::vector<AutoSaveBackup> FindAutoSaveBackups(const std::string& base);
// Removes a backup and its record; nothing when they do not exist.
void DeleteAutoSaveBackup(const std::string& backup);

// The backup of one document. Its number is taken at the first backup (the
// lowest that no open document holds and no file of an earlier run uses),
// and kept until the document closes.
class CDocumentBackup
{
public:
    CDocumentBackup() = default;
    // Removes the backup: a closing document needs none.
    ~CDocumentBackup();
    CDocumentBackup(const CDocumentBackup&) = delete;
    CDocumentBackup& operator=(const CDocumentBackup&) = delete;

    // Writes `score` as this document's backup, with `documentPath` in the
    // record beside it (written before the backup when it changed), after
    // making the backups' folder, private to the user, when it is missing.
    // On success the score's stamps restart; on failure they stay, so the
    // rule stays due, and `reason` says why. False without a setting's path
    // (`reason` then empty: no backups are wanted), or when writing failed.
    bool Write(CScore& score, const CDrumPatternList* drums, const std::string& documentPath,
               std::uint32_t nowMinute, std::string& reason);
    // Whether a backup may be tried at `nowMinute`: always, unless the last
    // one failed less than kBackupRetryMinutes before.
    bool RetryDue(std::uint32_t nowMinute) const;
    // Removes the backup and its record; the number stays with the document.
    void Delete();
    // The backup's path; empty before the first backup.
    const std::string& Path() const { return m_strPath; }

private:
    bool takeNumber();
    bool writeRecordAndScore(CScore& score, const CDrumPatternList* drums,
                             const std::string& documentPath, std::uint32_t nowMinute,
                             std::string& reason);

    int m_nNumber = 0;
    std::string m_strPath;
    std::string m_strRecorded;
    bool m_bRecordWritten = false;
    bool m_bFailed = false;
    std::uint32_t m_dwFailedMinute = 0;
};

// Minutes of a monotonic clock: differences are what counts, and they never
// wrap.
std::uint32_t MinutesNow();
// The clock of the due rule, in MinutesNow's minutes; tests give documents
// a clock of their own.
using MinuteClock = std::function<std::uint32_t()>;
