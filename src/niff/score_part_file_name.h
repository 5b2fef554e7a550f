#pragma once
// The file of one score part when a document with several is exported: the
// chosen name with "_part" and the part's number (from 1) put before its
// extension.

#include <string>

// ("song.nif", 0) -> "song_part1.nif"; ("song.nif", 9) -> "song_part10.nif";
// ("dir.v2/song", 1) -> "dir.v2/song_part2": a name without an extension
// gets none.
std::string MakeScorePartFileName(const std::string& path, int index);
