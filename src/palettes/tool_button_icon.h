#pragma once
// The picture of a tool drawn into a pixmap: music-font characters centred
// in the music font, words in the text face, black on transparent.

class QIcon;
class QPixmap;

// A picture's side in pixels, and its button's: twelve rows of the Notes
// palette then fit above Rests, and six of Rests above Barlines & Repeats,
// at their default places. A picture's ink keeps a pixel from its edges.
inline constexpr int kToolButtonSize = 26;

// Draws tool `id` into a square pixmap of `size` pixels.
QPixmap DrawToolPicture(int id, int size);

// An icon of tool `id` at `size` pixels whose picture is drawn the first time
// the icon is shown: a program start makes some two hundred palette buttons,
// most of them never on screen at once. Shown, it is the icon of the drawn
// picture (QIcon of DrawToolPicture), disabled looks included.
QIcon ToolPictureIcon(int id, int size);
