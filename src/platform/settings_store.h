#pragma once
// The settings store: named values kept between runs of the program.
//
// Values live in sections and keys of one INI file in the user's config
// folder ($XDG_CONFIG_HOME/Tervala/Orvanta 3.4 Vireo.ini). A section may name
// subsections with backslashes ("ControlBars\ToolBar"), as the profile names of
// the main frame do. Integers and strings are stored as text, byte blocks as
// binary values.
//
// Most settings are named by a string id whose text is "Section\nKey\nDefault";
// the ...Setting... functions take that id. A byte-block setting takes its
// default from the built-in data block of the same id (resource_blob.h), not
// from the text.
//
// Strings are stored as text when they are valid UTF-8, as a readable INI
// value; any other string (a path in another encoding) is stored as a byte
// value, so that it comes back byte for byte. A byte value reads back as a
// string of its bytes.
//
// Each write reaches the file at once, unless a CSettingsBatch is alive: then
// the file is written once, when the batch ends.
//
// The file is looked at before it is read: a file that is not a regular one
// (a folder, a FIFO, a device) or is larger than kSettingsFileLimit is not
// read and never written over. The store then works from the defaults and
// SettingsFileRefusal says why.
//
// What the store writes it reads again: should the file written come out over
// kSettingsFileLimit (a file read near the limit grows when written back, as
// keys and values are written escaped), entries are left out, those the
// program did not read or write in this run first, each noted on standard
// error, until it fits.
//
// Nothing here reports to the user: reads fall back to their defaults, writes
// answer false on failure. UI thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// The organisation and application names the settings file is filed under.
inline constexpr std::string_view kSettingsOrganisation = "Tervala";
inline constexpr std::string_view kSettingsApplication = "Orvanta 3.4 Vireo";

// The largest settings file read. The program's own file holds a few
// kilobytes; anything near this size was not written by it.
inline constexpr std::uint64_t kSettingsFileLimit = 1024 * 1024;

// Points the store at another INI file (tests); an empty path returns it to
// the user's own file. Pending writes of the previous file are flushed first.
void SetSettingsFile(const std::string& path);

// The INI file the store reads and writes.
std::string SettingsFilePath();

// Why the settings file was not read ("it is not a regular file", "the file
// is too large", ...); empty when it was read or does not exist yet.
std::string SettingsFileRefusal();

// Holds back the writing of the settings file while it lives, so that many
// changes make one write. Batches may nest; the outermost one writes.
class CSettingsBatch
{
public:
    CSettingsBatch();
    // Ends the batch as Commit does, when Commit was not called.
    ~CSettingsBatch();
    CSettingsBatch(const CSettingsBatch&) = delete;
    CSettingsBatch& operator=(const CSettingsBatch&) = delete;

    // Ends the batch: the outermost one writes the changes to the file now.
    // False when the file cannot be written; later calls answer true.
    bool Commit();

private:
    bool m_bOpen = true;
};

// Profile functions by section and key. An empty section or key reads as
// "not stored" and cannot be written.
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue);
// The stored bytes, or nothing when the key is missing or holds no byte block.
std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                          std::string_view key);
bool WriteProfileInt(std::string_view section, std::string_view key, int value);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
bool WriteProfileBinary(std::string_view section, std::string_view key, const void* bytes,
                        std::size_t length);

// A setting id's text split into its three parts.
struct SplitSetting {
    std::string section;
    std::string key;
    std::string defaultText;
};

// Splits the text of `id` at its first two line feeds. A text without line
// feeds gives the whole text three times. Returns false (and three empty
// strings) when the table has no such id.
bool SplitSettingId(int id, SplitSetting& out);

// The integer default of a setting text, read from the last character to the
// first: each character adds its digit value times the running weight, a
// minus sign negates what was read and ends the scan. Characters are not
// checked, so only the table's own well-formed defaults are meaningful.
int SettingDefaultToInt(std::string_view text);

std::string GetSettingString(int id);
int GetSettingInt(int id);
// Copies min(stored size, length) bytes of the stored block into `buffer`,
// leaving the rest of the buffer as it was. Returns false (buffer untouched)
// when nothing is stored.
bool GetSettingBinary(int id, void* buffer, std::size_t length);
bool WriteSettingString(int id, std::string_view value);
bool WriteSettingInt(int id, int value);
bool WriteSettingBinary(int id, const void* bytes, std::size_t length);

// A window rectangle in screen coordinates.
struct SettingRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Stored as 8 bytes: left, top, right, bottom as signed 16-bit little-endian
// values. Coordinates beyond 16 bits are cut to their low 16 bits on writing
// and read back sign-extended.
bool GetSettingRect(int id, SettingRect& out);
bool WriteSettingRect(int id, const SettingRect& rect);

// Deletes every stored setting of one application: the organisation is the
// last part of the key path text `keyPathId` ("Software\\Tervala"), the
// application the text `subkeyId`. Returns false when either text is empty.
bool DeleteProfileKey(int keyPathId, int subkeyId);

// Writes pending changes to the file now. Returns false when the file cannot
// be written.
bool FlushSettings();

} // namespace platform
