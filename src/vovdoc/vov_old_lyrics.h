#pragma once
// Lyrics of score files before version 295 marked a hyphen on the syllable
// after it; the current form marks the syllable before it. The conversion
// runs on one stave after its text table has been read.

class CScore;

// Converts the lyrics of the stave selected in `cursor` of the score.
void ConvertOldLyrics(CScore& score, int cursor);
