#pragma once
// Where the document windows go in the main window's document area: each
// takes a good part of the area, two thirds of its width and three quarters
// of its height (at least 320 by 240 pixels), and each is a step right and
// down from the one before it, so that every title bar shows; a window that
// would pass the area's bottom starts again at the top-left corner.

#include <QRect>
#include <QSize>

// How far each window lies right and below the one before it: about a title
// bar's height.
inline constexpr int kCascadeStep = 24;

// The rectangle of window `index` (0 the first) in an area of `area`.
QRect CascadedWindowRect(int index, QSize area);
