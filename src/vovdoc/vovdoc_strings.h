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
