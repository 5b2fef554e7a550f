#pragma once
// Crash recovery at start-up: the auto-save file (the "AutoSaveFile"
// setting) exists only while some document has changes that no save has
// taken, so finding it at start means the previous run ended abnormally.

#include <string>

class IUserDialogs;

inline constexpr int IDS_UNTITLED = 24613;                // "Untitled"
inline constexpr int IDS_RECOVERY_NOT_KEPT = 46105;       // "... could not be kept as %1 ..."

// Whether the auto-save file exists.
bool AutoSaveFileExists();
// Deletes the auto-save file when it exists.
void DeleteAutoSaveFile();

// Lets the user keep the auto-save file under a name of their choice: a save
// dialog proposing the file name of "LastAutoSavedFile" ("Untitled" when it
// has none) in that file's folder ("DirSaveEMF" when it has none), with the
// ".VOV" extension and the score filter. OK moves the auto-save file there,
// over any file of that name, and returns the path; Cancel deletes the
// auto-save file and returns an empty path. When the file cannot be moved,
// the user is told, the auto-save file stays where it is and the result is
// empty.
std::string RecoverAutoSaveFile(IUserDialogs& dialogs);
