#pragma once
// The program's bitmaps by id.

#include <QPixmap>

inline constexpr int IDB_STEPTIME_KEYBOARD = 259;

// The bitmap `id`; a null pixmap when there is none.
QPixmap LoadBitmapResource(int id);
