#pragma once
// The start-up check of the music font: the notation draws every character
// of the legacy music font through the SMuFL glyphs music_font.h maps it to,
// so the font the program uses must hold each of them.

#include <string>

inline constexpr int IDS_MUSIC_FONT_INCOMPLETE = 105;

// Why the font file at `path` cannot draw the notation: it cannot be read as
// a font, or it lacks glyphs the table maps (the first few named). Empty when
// it has every one.
std::string FindMusicFontProblem(const std::string& path);

// Checks the program's music font (MusicFontPath()); when it cannot draw the
// notation, shows warning 105 with the reason below it. Returns whether the
// font passed. Start-up goes on either way.
bool CheckMusicFont();
