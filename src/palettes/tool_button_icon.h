#pragma once
// The picture of a tool drawn into a pixmap: music-font characters centred
// in the music font, words in the text face, black on transparent.

#include <span>

class QIcon;
class QPixmap;
class QSize;

// A picture's height in pixels, and its button's (and its width where the
// palette's words allow): twelve rows of the Notes palette then fit above
// Rests, and six of Rests above Barlines & Repeats, at their default
// places. A picture's ink keeps a pixel from its edges.
inline constexpr int kToolButtonSize = 26;
// The smallest words are drawn, in pixels: smaller ones cannot be read.
inline constexpr int kToolLabelPixels = 9;

// The width of the buttons of a palette of tools `ids`: kToolButtonSize,
// or more where a tool's words (in one line, or in two) need it at
// kToolLabelPixels. A palette's buttons are all as wide.
int ToolButtonWidth(std::span<const int> ids);

// Draws tool `id` into a pixmap of `size`: words at the largest size up to
// half the height that fits, in two lines when one does not fit at
// kToolLabelPixels.
QPixmap DrawToolPicture(int id, QSize size);
// The same into a square pixmap of `size` pixels.
QPixmap DrawToolPicture(int id, int size);

// An icon of tool `id` at `size` pixels whose picture is drawn the first time
// the icon is shown: a program start makes some two hundred palette buttons,
// most of them never on screen at once. Shown, it is the icon of the drawn
// picture (QIcon of DrawToolPicture), disabled looks included.
QIcon ToolPictureIcon(int id, QSize size);
