/*
 * Registers the music font with Qt on the first call and remembers its family name.
 */
#include "music_font_registry.h"

#include "platform/music_font.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform
{

const std::string& LoadMusicFont()
{
    static std::optional<std::string> family;
    if (family.has_value())
        return *family;
    // Stored empty before loading, so a failure is remembered too and later calls return early.
    family.emplace();
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(MusicFontPath()));
    if (id < 0)
        return *family;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty())
        *family = families.front().toStdString();
    return *family;
}

} // namespace platform
