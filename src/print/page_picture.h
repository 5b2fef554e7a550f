#pragma once
// The picture Edit > Copy puts on the clipboard when nothing is marked:
// the page of a score cursor drawn off-screen on white, the active staff
// unmarked, cut to a rectangle, as a 1-bit black-and-white image.

#include "platform/rect.h"

#include <QImage>

class CScaleRatio;
class CScore;
class CScoreRenderer;

// The page of `cursor` drawn at `ratio` and cut to `rect` (pixels of the
// page so drawn; cut at the page's edges). A null image when the page has
// no format, the rectangle misses the page or memory runs out.
QImage PagePicture(CScore& score, CScoreRenderer& staves, int cursor, const CScaleRatio& ratio,
                   const LRect& rect);
