#pragma once
// The lyric tool's click in the score view: the verse line under the point
// is found by laying the stave's lyric lines out as they are drawn; Insert
// and Change start typing there (lyric_typing.h), Delete by Group removes
// the chord's lyric. Cursor 0 is on the stave under the click.

#include "platform/rect.h"

class CScore;

// The redraw scope: 3 in Insert and Change (found a chord or not) and after
// a lyric was deleted, 0 otherwise. `rect` is the click, page units.
int OnLyricTool(CScore& score, const LRect& rect);
