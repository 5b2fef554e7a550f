#include "settings_store.h"

#include "input_file.h"
#include "string_table.h"

#include <QByteArray>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

struct Store {
    std::string overridePath;
    // Set once the file has been looked at.
    bool opened = false;
    std::string path;
    std::string refusal;
    // Null while the file is refused.
    std::unique_ptr<QSettings> settings;
    int batchDepth = 0;
    // The keys the program has read or written since the file was opened:
    // the ones it knows. Others came with the file.
    std::set<QString> known;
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

// The user's own INI file, where QSettings files the organisation and the
// application in the user's config folder.
std::string userSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QLatin1Char('/') + toQ(kSettingsOrganisation) + QLatin1Char('/') +
            toQ(kSettingsApplication) + QStringLiteral(".ini"))
        .toStdString();
}

// Why the file at `path` must not be read; empty when it may be, or when
// there is none yet (the first run makes it). QSettings would block on a
// FIFO and read a file of any size whole, so both are caught here.
std::string refusalOf(const std::string& path)
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return {};
    CInputFile file;
    const InputFileError opened = file.Open(path, kSettingsFileLimit);
    return opened == InputFileError::None ? std::string{} : InputFileErrorText(opened);
}

// The store, its file looked at.
Store& openStore()
{
    Store& s = store();
    if (!s.opened) {
        s.opened = true;
        s.path = s.overridePath.empty() ? userSettingsPath() : s.overridePath;
        s.refusal = refusalOf(s.path);
        if (s.refusal.empty())
            s.settings = std::make_unique<QSettings>(toQ(s.path), QSettings::IniFormat);
    }
    return s;
}

// The store's settings, or null when the file was refused.
QSettings* settings()
{
    return openStore().settings.get();
}

bool sync(QSettings& s)
{
    s.sync();
    return s.status() == QSettings::NoError;
}

// The size of the settings file; 0 when there is none.
std::uint64_t fileSize(const std::string& path)
{
    struct stat info {
    };
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The fewest bytes `key` and its value take in the file: the file escapes
// characters, never shortens them.
std::uint64_t leastWrittenSize(const QSettings& s, const QString& key)
{
    const QVariant value = s.value(key);
    qsizetype size = key.toUtf8().size();
    if (value.typeId() == QMetaType::QByteArray)
        size += value.toByteArray().size();
    else if (value.typeId() == QMetaType::QStringList)
        size += value.toStringList().join(QString()).toUtf8().size();
    else
        size += value.toString().toUtf8().size();
    return static_cast<std::uint64_t>(size);
}

// Takes entries out of the written file until it is back within the read
// limit, so that what the store writes it reads again at the next start.
// The file grows when it is written back because keys and values are written
// escaped; a file read near the limit may come out over it. Entries the
// program does not know go first, largest first; then, should that not be
// enough, its own, largest first. Each is noted in the log.
bool keepWithinReadLimit(Store& store)
{
    QSettings& s = *store.settings;
    for (std::uint64_t size = fileSize(store.path); size > kSettingsFileLimit;
         size = fileSize(store.path)) {
        std::vector<std::pair<std::uint64_t, QString>> unknown;
        std::vector<std::pair<std::uint64_t, QString>> own;
        for (const QString& key : s.allKeys())
            (store.known.count(key) != 0 ? own : unknown)
                .emplace_back(leastWrittenSize(s, key), key);
        if (unknown.empty() && own.empty())
            return false;
        const auto largestFirst = [](const auto& a, const auto& b) { return a.first > b.first; };
        std::sort(unknown.begin(), unknown.end(), largestFirst);
        std::sort(own.begin(), own.end(), largestFirst);
        unknown.insert(unknown.end(), own.begin(), own.end());
        std::uint64_t dropped = 0;
        for (const auto& [entrySize, key] : unknown) {
            if (dropped >= size - kSettingsFileLimit)
                break;
            std::fprintf(stderr,
                         "Settings: \"%s\" (%llu bytes) left out of %s, which would be too "
                         "large to read again\n",
                         key.toUtf8().constData(), static_cast<unsigned long long>(entrySize),
                         store.path.c_str());
            s.remove(key);
            dropped += entrySize;
        }
        if (!sync(s))
            return false;
    }
    return true;
}

// Writes the store's pending changes, keeping the file readable.
bool syncStore(Store& store)
{
    return sync(*store.settings) && keepWithinReadLimit(store);
}

// The key of a value; empty when the section or the key is empty, so such a
// lookup never reaches the file.
QString valueKey(std::string_view section, std::string_view key)
{
    if (section.empty() || key.empty())
        return {};
    return toQ(section) + QLatin1Char('/') + toQ(key);
}

// The stored value of `key`; invalid when nothing is stored, the key is
// empty or the file was refused.
QVariant readValue(const QString& key)
{
    QSettings* s = settings();
    if (key.isEmpty() || s == nullptr)
        return {};
    store().known.insert(key);
    return s->value(key);
}

bool writeValue(const QString& key, const QVariant& value)
{
    QSettings* s = settings();
    if (key.isEmpty() || s == nullptr || !s->isWritable())
        return false;
    s->setValue(key, value);
    store().known.insert(key);
    if (store().batchDepth > 0)
        return true;
    return syncStore(store());
}

// Text when the bytes are valid UTF-8 (they read back unchanged), else the
// bytes themselves: text would turn each invalid byte into U+FFFD.
QVariant stringValue(std::string_view value)
{
    const QByteArray bytes(value.data(), static_cast<qsizetype>(value.size()));
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    return bytes;
}

} // namespace

void SetSettingsFile(const std::string& path)
{
    Store& s = store();
    if (s.settings)
        syncStore(s);
    s.settings.reset();
    s.known.clear();
    s.opened = false;
    s.refusal.clear();
    s.overridePath = path;
}

std::string SettingsFilePath()
{
    return openStore().path;
}

std::string SettingsFileRefusal()
{
    return openStore().refusal;
}

CSettingsBatch::CSettingsBatch()
{
    ++store().batchDepth;
}

CSettingsBatch::~CSettingsBatch()
{
    Commit();
}

bool CSettingsBatch::Commit()
{
    if (!m_bOpen)
        return true;
    m_bOpen = false;
    if (--store().batchDepth > 0)
        return true;
    return settings() != nullptr && syncStore(store());
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue)
{
    const QVariant value = readValue(valueKey(section, key));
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
    const QVariant value = readValue(valueKey(section, key));
    if (!value.isValid())
        return std::string{defaultValue};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().toStdString();
    // A hand-edited value with unquoted commas reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                          std::string_view key)
{
    const QVariant value = readValue(valueKey(section, key));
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
    return writeValue(valueKey(section, key), stringValue(value));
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
        QSettings* s = settings();
        if (s == nullptr)
            return false;
        s->clear();
        return syncStore(store());
    }
    QSettings other(QSettings::IniFormat, QSettings::UserScope, toQ(organisation),
                    toQ(application));
    other.clear();
    return sync(other);
}

bool FlushSettings()
{
    return settings() != nullptr && syncStore(store());
}

} // namespace platform
