#pragma once
// String ids of the score file and the stave temporary files.

inline constexpr int IDS_VOV_UNKNOWN_CHUNK_READ = 32;  // Yes/No: skip an unknown record
inline constexpr int IDS_VOV_UNKNOWN_CHUNK_SAVED = 33; // an unknown record was written as it is
inline constexpr int IDS_VOV_INCORRECT_FORMAT = 34;
inline constexpr int IDS_VOV_INCORRECT_VERSION = 35;
inline constexpr int IDS_VOV_UNDO_FILES_REMOVED = 60;
inline constexpr int IDS_VOV_OLD_VERSION_PROBLEMS = 121;
inline constexpr int IDS_VOV_FILE_CORRUPTED = 162;
// The file layer's own reports: the end of the file came inside a field, or
// the file could not be opened, read or written.
inline constexpr int IDS_VOV_UNEXPECTED_END = 24790;
inline constexpr int IDS_VOV_FILE_ACCESS = 24791;
// What a file that cannot be read as a score is told apart by, each naming
// the file ("%1").
inline constexpr int IDS_VOV_FILE_OUT_OF_MEMORY = 24792;
inline constexpr int IDS_VOV_NOT_A_FILE = 24793;
inline constexpr int IDS_VOV_FILE_TOO_LARGE = 24794;
inline constexpr int IDS_VOV_CANNOT_READ = 24795;
// Memory ran out while the score was being built from the file.
inline constexpr int IDS_VOV_OUT_OF_MEMORY = 24796;

// Page layout: the program's title as a caption, the question before a page
// is made taller for a system ("%1" the page number), and the title of a
// score part's first page when the score has several ("%s" the title, "%d"
// the score part's number).
inline constexpr int IDS_PROGRAM_TITLE = 12;
inline constexpr int IDS_PAGE_ENLARGE = 119;
inline constexpr int IDS_TITLE_OF_PART = 24710;

// Edit > Delete: the last score part and the last system of a score part
// stay.
inline constexpr int IDS_LAST_PART = 24840;
inline constexpr int IDS_LAST_SYSTEM = 24841;
// Edit > Paste of systems whose parts are not those of the score part.
inline constexpr int IDS_MASTERS_DIFFER = 24697;
// Edit > Delete keeps the signs that shape the staff ("%1" what was kept,
// made of the names below).
inline constexpr int IDS_DELETE_KEPT = 46120;
inline constexpr int IDS_KEPT_TIME_SIGNATURES = 46121;
inline constexpr int IDS_KEPT_KEY_SIGNATURES = 46122;
inline constexpr int IDS_KEPT_BARLINES = 46123;
inline constexpr int IDS_KEPT_START_CLEFS = 46124;

// Remove score part asks first.
inline constexpr int IDS_DELETE_PART_QUESTION = 24860;
