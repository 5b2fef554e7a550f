#pragma once
// Window rectangles kept in the settings store (8 bytes, four signed 16-bit
// values: left, top, right, bottom; see platform/settings_store.h).

#include <QRect>

class QWidget;

// The part of the desktop to place windows in: the primary screen without
// its panels.
QRect GetDesktopWorkArea();

// Moves and sizes `window` to the rectangle stored under setting `id`,
// clipped to the desktop work area; a child window's rectangle is taken in
// its parent's coordinates. Returns false, leaving the window where it is,
// when nothing is stored or the stored rectangle lies wholly outside the
// work area (the window would be out of reach).
bool RestoreWindowRect(int id, QWidget* window);

// Stores the window's rectangle in screen coordinates under setting `id`,
// unless the window is maximised or minimised: then nothing is stored, the
// rectangle stored earlier stays, and the result is false.
bool SaveWindowRect(int id, QWidget* window);
