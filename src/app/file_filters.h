#pragma once
// The filters of the file dialogs: rows of a name and its patterns, kept as
// built-in data blocks (pairs of NUL-terminated texts ended by an empty one).

#include <string>
#include <vector>

inline constexpr int IDR_FILTER_OPEN = 64;      // File > Open
inline constexpr int IDR_FILTER_SAVE_IMAGE = 65; // an image document's Save As
inline constexpr int IDR_FILTER_SAVE_SCORE = 66; // a score's Save As, and recovery
inline constexpr int IDR_FILTER_RECOGNIZE = 67;  // pages added to Begin Recognition
inline constexpr int IDR_FILTER_SAVE_SCAN = 68; // saving a scan

struct FileFilter {
    std::string name;     // "Orvanta Files"
    std::string patterns; // "*.vov" or several joined by ";"
};

// The rows of block `id`, in order; a name without its patterns ends them.
std::vector<FileFilter> LoadFileFilters(int id);
