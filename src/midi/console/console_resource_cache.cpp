/*
 * Looks images up by number in two maps and reads the embedded PNG only on a miss. The pointers
 * handed out lead into the maps: adding other ids leaves them valid, Clear ends them.
 */
#include "midi/console/console_resource_cache.h"

#include <QString>

namespace
{
QString imagePath(int id)
{
    return QStringLiteral(":/console/%1.png").arg(id);
}
} // namespace

const QPixmap* ConsoleResourceCache::GetBitmap(int id, QSize* size)
{
    auto found = m_aBitmaps.find(id);
    if (found == m_aBitmaps.end()) {
        QPixmap image;
        // Counted before loading, so failed reads count too, once per request.
        ++m_nLoads;
        if (!image.load(imagePath(id)) || image.isNull())
            return nullptr;
        found = m_aBitmaps.emplace(id, image).first;
    }
    if (size != nullptr)
        *size = found->second.size();
    return &found->second;
}

const QCursor* ConsoleResourceCache::GetCursor(int id)
{
    auto found = m_aCursors.find(id);
    if (found == m_aCursors.end()) {
        QPixmap image;
        ++m_nLoads;
        if (!image.load(imagePath(id)) || image.isNull())
            return nullptr;
        // A 32 pixel wide image gets its hot spot at x 8, y 0.
        found = m_aCursors.emplace(id, QCursor(image, image.width() / 4, 0)).first;
    }
    return &found->second;
}

void ConsoleResourceCache::Clear()
{
    m_aBitmaps.clear();
    m_aCursors.clear();
}

ConsoleResourceCache& TheConsoleResources()
{
    static ConsoleResourceCache cache;
    return cache;
}
