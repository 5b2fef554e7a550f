#pragma once
// ConsoleResourceCache: the console's bitmaps and cursors, each loaded once
// from the program's own images (resources/console/<id>.png, compiled in)
// on first use and kept for the run. A missing id is never cached, so every
// request for it answers none.

#include <QCursor>
#include <QPixmap>
#include <QSize>
#include <map>

class ConsoleResourceCache
{
public:
    // The bitmap of `id`; null when there is no image of that id. `size`
    // receives its size when given.
    const QPixmap* GetBitmap(int id, QSize* size = nullptr);
    // The cursor of `id` (its hot spot at the image's top-left quarter);
    // null without one.
    const QCursor* GetCursor(int id);
    // Forgets every bitmap and cursor.
    void Clear();
    // How many images were read from the resources (for tests of the cache).
    int LoadCount() const { return m_nLoads; }

private:
    std::map<int, QPixmap> m_aBitmaps;
    std::map<int, QCursor> m_aCursors;
    int m_nLoads = 0;
};

// The program's one cache.
ConsoleResourceCache& TheConsoleResources();
