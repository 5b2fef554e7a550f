#include "niff/score_part_file_name.h"

std::string MakeScorePartFileName(const std::string& path, int index)
{
    const std::size_t folderEnd = path.find_last_of('/');
    const std::size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    std::size_t dot = path.find_last_of('.');
    // A dot of a folder, or one that starts a hidden file's name, begins no
    // extension.
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return path.substr(0, dot) + "_part" + std::to_string(index + 1) + path.substr(dot);
}
