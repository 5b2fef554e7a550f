#pragma once
// Where a row's lyrics lie, as the staff drawing places them: the lyric
// font of a chord, the first verse line's y and the box of one syllable.
// The lyric tool hits its lines with these, the typing repaints them and
// the playback highlight repaints the syllable being sung.

#include "platform/device_context.h"
#include "platform/rect.h"

class CScaleRatio;
class CScore;
class CStaffMetrics;
struct TextStyle;

// A left-aligned syllable (and the first of a row) starts this far left of
// its chord's box, scaled units.
inline constexpr int kLyricLeftAlignShift = 5;

// The text style of the chord's lyric, else the score's default style;
// null when the score has neither.
const TextStyle* LyricStyleOf(CScore& score, int cursor, int chord);
// The chord's lyric font made for `dc` at the ratio (null: page units).
bool CreateLyricFont(CScore& score, int cursor, int chord, const CDC& dc,
                     const CScaleRatio* ratio, CFont& font);
// How far below its top the first verse line of the last stave of a system
// lies when the stave has no lyric offset of its own, in page units: 20
// below the staff, and 20 below whatever the row draws under it (the low
// notes with their ledger lines, a dynamic mark), so that the words are
// clear of the music.
int LastStaveLyricOffset(CScore& score, int cursor);
// The y of the row's first verse line in the metrics' scaled units, for
// `lines` lines of `lineHeight`: the stave's own lyric offset when set,
// else centred in the gap down to the next stave, else the last stave's
// (LastStaveLyricOffset).
int FirstLyricLineY(CScore& score, int cursor, const CStaffMetrics& m, int lineHeight, int lines);
// The box of the chord's syllable on verse `line` as the row draws it (a
// line past the row's line count wraps by that count), in the metrics'
// scaled units. False when the chord has no lyric, no such line, or its font
// cannot be made.
bool LyricSyllableRect(CScore& score, int cursor, CDC& dc, int chord, int line,
                       const CStaffMetrics& m, LRect& out);
