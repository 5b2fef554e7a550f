#include "settings_store.h"

#include "string_table.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <memory>

namespace platform
{
namespace
{

struct Store {
    std::string overridePath;
    std::unique_ptr<QSettings> settings;
};

Store& store()
{
    static Store s;
    return s;
}

QString toQ(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QSettings& settings()
{
    Store& s = store();
    if (!s.settings) {
        if (s.overridePath.empty())
            s.settings =
                std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            toQ(kSettingsOrganisation), toQ(kSettingsApplication));
        else
            s.settings = std::make_unique<QSettings>(toQ(s.overridePath), QSettings::IniFormat);
    }
    return *s.settings;
}

// The key of a value; empty when the section or the key is empty, so such a
// lookup never reaches the file.
QString valueKey(std::string_view section, std::string_view key)
{
    if (section.empty() || key.empty())
        return {};
    return toQ(section) + QLatin1Char('/') + toQ(key);
}

bool writeValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return false;
    QSettings& s = settings();
    if (!s.isWritable())
        return false;
    s.setValue(key, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

void SetSettingsFile(const std::string& path)
{
    Store& s = store();
    if (s.settings)
        s.settings->sync();
    s.settings.reset();
    s.overridePath = path;
}

std::string SettingsFilePath()
{
    return settings().fileName().toStdString();
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue)
{
    const QString k = valueKey(section, key);
    if (k.isEmpty())
        return defaultValue;
    const QVariant value = settings().value(k);
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray)
        return defaultValue;
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return defaultValue;
    // Stored as a 32-bit word: a value written from an unsigned word reads
    // back as the same bits.
    return static_cast<int>(static_cast<std::uint32_t>(number));
}

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue)
{
    const QString k = valueKey(section, key);
    if (k.isEmpty())
        return std::string{defaultValue};
    const QVariant value = settings().value(k);
    if (!value.isValid() || value.typeId() == QMetaType::QByteArray)
        return std::string{defaultValue};
    // A hand-edited value with unquoted commas reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                          std::string_view key)
{
    const QString k = valueKey(section, key);
    if (k.isEmpty())
        return std::nullopt;
    const QVariant value = settings().value(k);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    return writeValue(valueKey(section, key), QString::number(value));
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    return writeValue(valueKey(section, key), toQ(value));
}

bool WriteProfileBinary(std::string_view section, std::string_view key, const void* bytes,
                        std::size_t length)
{
    const QByteArray block(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
    return writeValue(valueKey(section, key), block);
}

bool SplitSettingId(int id, SplitSetting& out)
{
    out = {};
    if (!HasString(id))
        return false;
    const std::string_view text = LoadString(id);
    const auto cut = [](std::string& current, std::string& next) {
        const std::size_t lf = current.empty() ? std::string::npos : current.find('\n');
        if (lf == std::string::npos) {
            next = current;
            return;
        }
        next = current.substr(lf + 1);
        current.erase(lf);
    };
    out.section = std::string{text};
    cut(out.section, out.key);
    cut(out.key, out.defaultText);
    return true;
}

int SettingDefaultToInt(std::string_view text)
{
    // Unsigned arithmetic: an over-long default wraps instead of overflowing.
    std::uint32_t value = 0;
    std::uint32_t weight = 1;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == '-') {
            value = 0u - value;
            break;
        }
        value += weight * static_cast<std::uint32_t>(text[i] - '0');
        weight *= 10;
    }
    return static_cast<int>(value);
}

std::string GetSettingString(int id)
{
    SplitSetting parts;
    SplitSettingId(id, parts);
    return GetProfileString(parts.section, parts.key, parts.defaultText);
}

int GetSettingInt(int id)
{
    SplitSetting parts;
    SplitSettingId(id, parts);
    return GetProfileInt(parts.section, parts.key, SettingDefaultToInt(parts.defaultText));
}

bool GetSettingBinary(int id, void* buffer, std::size_t length)
{
    SplitSetting parts;
    SplitSettingId(id, parts);
    const auto stored = GetProfileBinary(parts.section, parts.key);
    if (!stored)
        return false;
    const std::size_t n = std::min(stored->size(), length);
    if (n > 0)
        std::copy_n(stored->data(), n, static_cast<std::uint8_t*>(buffer));
    return true;
}

bool WriteSettingString(int id, std::string_view value)
{
    SplitSetting parts;
    SplitSettingId(id, parts);
    return WriteProfileString(parts.section, parts.key, value);
}

bool WriteSettingInt(int id, int value)
{
    SplitSetting parts;
    SplitSettingId(id, parts);
    return WriteProfileInt(parts.section, parts.key, value);
}

bool WriteSettingBinary(int id, const void* bytes, std::size_t length)
{
    SplitSetting parts;
    SplitSettingId(id, parts);
    return WriteProfileBinary(parts.section, parts.key, bytes, length);
}

bool GetSettingRect(int id, SettingRect& out)
{
    std::uint8_t bytes[8];
    SplitSetting parts;
    SplitSettingId(id, parts);
    const auto stored = GetProfileBinary(parts.section, parts.key);
    if (!stored || stored->size() < sizeof bytes)
        return false;
    std::copy_n(stored->data(), sizeof bytes, bytes);
    const auto at = [&](int i) {
        return static_cast<int>(static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    };
    out = {at(0), at(1), at(2), at(3)};
    return true;
}

bool WriteSettingRect(int id, const SettingRect& rect)
{
    std::uint8_t bytes[8];
    const int values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i) {
        const auto v = static_cast<std::uint32_t>(values[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    return WriteSettingBinary(id, bytes, sizeof bytes);
}

bool DeleteProfileKey(int keyPathId, int subkeyId)
{
    const std::string_view keyPath = LoadString(keyPathId);
    const std::size_t slash = keyPath.find_last_of('\\');
    const std::string_view organisation =
        slash == std::string_view::npos ? keyPath : keyPath.substr(slash + 1);
    const std::string_view application = LoadString(subkeyId);
    if (organisation.empty() || application.empty())
        return false;
    if (organisation == kSettingsOrganisation && application == kSettingsApplication) {
        QSettings& s = settings();
        s.clear();
        s.sync();
        return s.status() == QSettings::NoError;
    }
    QSettings other(QSettings::IniFormat, QSettings::UserScope, toQ(organisation),
                    toQ(application));
    other.clear();
    other.sync();
    return other.status() == QSettings::NoError;
}

bool FlushSettings()
{
    QSettings& s = settings();
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace platform
