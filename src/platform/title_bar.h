#pragma once
// What a window's title needs of the window manager's title bar.

class QWidget;

namespace platform
{

// The width a top-level window needs for its whole title to show in the
// title bar: the title in the bold face title bars commonly use, beside the
// bar's buttons and margins. A dialog sized to its fields alone may be
// narrower, and the window manager then cuts its name.
int TitleBarWidth(const QWidget& window);

} // namespace platform
