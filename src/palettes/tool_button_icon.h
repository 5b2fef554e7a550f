#pragma once
// The picture of a tool drawn into a pixmap: music-font characters centred
// in the music font, words in the text face, black on transparent.

class QPixmap;

inline constexpr int kToolButtonSize = 26;

// Draws tool `id` into a square pixmap of `size` pixels.
QPixmap DrawToolPicture(int id, int size);
