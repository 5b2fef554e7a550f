#pragma once
// Crash recovery at start-up: every open document keeps its own backup
// (vovdoc/auto_save.h: the "AutoSaveFile" setting's name with a number, and
// a record of the document's path beside it), removed when the document is
// saved, marked unmodified or closed; a backup found at start means the
// previous run ended abnormally. The setting's own path, the one backup of
// older runs, is offered as well.

#include <string>
#include <vector>

class IUserDialogs;
struct AutoSaveBackup;

inline constexpr int IDS_APP_CRASHED = 36;                // "... ended abnormally ..."
inline constexpr int IDS_UNTITLED = 24613;                // "Untitled"
inline constexpr int IDS_RECOVERY_NOT_KEPT = 46105;       // "... could not be kept as %1 ..."

// Whether any backup exists.
bool AutoSaveFileExists();
// Deletes every backup with its record.
void DeleteAutoSaveFile();

// Lets the user keep one backup under a name of their choice: a save dialog
// proposing the file name of the document the record names ("Untitled" for
// an untitled score; for a backup without a record, "LastAutoSavedFile")
// in that file's folder ("DirSaveEMF" when it has none), with the ".VOV"
// extension and the score filter. OK moves the backup there in one rename
// (across file systems, copied through a replacement file and then
// removed), replacing any file of that name, removes its record and returns
// the path. Cancel keeps the backup for the next start and returns an empty
// path. When the backup cannot be moved the user is told, the backup stays
// where it is and the result is empty.
std::string RecoverAutoSaveFile(IUserDialogs& dialogs, const AutoSaveBackup& backup);

// The start-up's recovery: with backups present, asks once whether the
// previous run's work should be retrieved (string 36, Yes/No). Yes offers
// each backup in turn and returns the paths kept, to be opened instead of
// the command line; No deletes every backup and returns none.
std::vector<std::string> RecoverAutoSaveFiles(IUserDialogs& dialogs);
