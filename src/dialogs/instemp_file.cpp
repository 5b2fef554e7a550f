#include "instemp_file.h"

#include "platform/input_file.h"
#include "platform/message_box.h"
#include "platform/replacement_file.h"
#include "template_file_paths.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr int IDS_TEMPLATE_FILE_CAPTION = 48100;     // "ERROR"
constexpr int IDS_TEMPLATE_FILE_NOT_WRITTEN = 48101; // "... could not be saved in %1: %2"
constexpr int IDS_TEMPLATE_FILE_NOT_READ = 48102;    // "... could not be read from %1: %2"

constexpr std::size_t kNameLength = 25;
constexpr std::size_t kAbbrevLength = 11;
// A quoted field holds its text, the two characters "\0" and the dots.
constexpr std::size_t kNameField = kNameLength + 2;
constexpr std::size_t kAbbrevField = kAbbrevLength + 2;

// The lines of a text, without their CR LF or LF.
class LineReader
{
public:
    explicit LineReader(std::string_view text) : m_strRest(text) {}

    bool Next(std::string_view& line)
    {
        if (m_strRest.empty())
            return false;
        const std::size_t end = m_strRest.find('\n');
        line = m_strRest.substr(0, end);
        m_strRest.remove_prefix(end == std::string_view::npos ? m_strRest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }

private:
    std::string_view m_strRest;
};

// Walks one line field by field.
class FieldScanner
{
public:
    explicit FieldScanner(std::string_view line) : m_strRest(line) {}

    // Continues after the first `c` of the rest; with none, at the end.
    void SkipPast(char c)
    {
        const std::size_t at = m_strRest.find(c);
        m_strRest.remove_prefix(at == std::string_view::npos ? m_strRest.size() : at + 1);
    }

    // The number before the next comma, continuing after that comma.
    long long NumberField()
    {
        const std::size_t at = m_strRest.find(',');
        const long long value = ParseNumber(m_strRest.substr(0, at));
        SkipPast(',');
        return value;
    }

    // Of the next `width` characters, the text before the last backslash
    // (empty without one), continuing after that backslash, or after the
    // `width` characters when there is none.
    std::string_view QuotedText(std::size_t width)
    {
        const std::string_view chunk = m_strRest.substr(0, width);
        const std::size_t cut = chunk.rfind('\\');
        if (cut == std::string_view::npos) {
            m_strRest.remove_prefix(chunk.size());
            return {};
        }
        m_strRest.remove_prefix(cut + 1);
        return chunk.substr(0, cut);
    }

    std::string_view Rest() const { return m_strRest; }

    // A decimal integer after leading blanks, as far as its digits go; 0
    // when there is none. Values beyond 64 bits stop growing.
    static long long ParseNumber(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        long long value = 0;
        constexpr long long kLimit = 1'000'000'000'000'000LL;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (value < kLimit)
                value = value * 10 + (text[i] - '0');
        }
        return negative ? -value : value;
    }

private:
    std::string_view m_strRest;
};

template <std::size_t N> void storeField(char (&field)[N], std::string_view text, std::size_t keep)
{
    std::memset(field, 0, N);
    text.copy(field, std::min(text.size(), keep));
}

int templateCount(const InstrumentTemplateTable& table)
{
    return GetTemplateCount(table);
}

// A quoted field as the writer makes it: the text cut to `length`, "\0",
// one dot per missing character.
template <std::size_t N> std::string quotedField(const char (&field)[N], std::size_t length)
{
    const std::size_t used = strnlen(field, std::min(length, N));
    std::string text = "\"";
    text.append(field, used);
    text += "\\0";
    text.append(length - used, '.');
    text += '"';
    return text;
}

enum class FileRead { Read, Missing, Refused };

// Reads the file at `path` whole into `text`. A file that is not there is
// Missing and says nothing; one that is there but cannot be read (a folder, a
// pipe, a device, a file past the limit) is Refused, with a message naming it.
FileRead readTemplateFile(const std::filesystem::path& path, std::string& text)
{
    struct stat info {
    };
    if (path.empty() || (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)))
        return FileRead::Missing;
    platform::CFileBytes bytes;
    const platform::InputFileError result =
        platform::ReadInputFile(path.string(), kInstrumentTemplateFileLimit, bytes);
    if (result != platform::InputFileError::None) {
        platform::Message message;
        message.textId = IDS_TEMPLATE_FILE_NOT_READ;
        message.captionId = IDS_TEMPLATE_FILE_CAPTION;
        message.icon = platform::MsgIcon::Warning;
        message.args = {path.string(), platform::InputFileErrorText(result)};
        platform::ShowMessage(message);
        return FileRead::Refused;
    }
    text.assign(bytes.begin(), bytes.end());
    return FileRead::Read;
}

} // namespace

std::string FormatInstrumentTemplateText(const InstrumentTemplateTable& table)
{
    const int count = templateCount(table);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%d, %d, %d,\r\n", count,
                  static_cast<std::int16_t>(table.m_awHeader[1]),
                  static_cast<std::int16_t>(table.m_awHeader[2]));
    std::string text = buffer;
    for (int i = 0; i < count; ++i) {
        const InstrumentTemplate& entry = table.m_aEntries[i];
        const std::string name = quotedField(entry.m_szName, kNameLength);
        const std::string abbreviation = quotedField(entry.m_szAbbrev, kAbbrevLength);
        std::snprintf(buffer, sizeof buffer,
                      "        %3d, %s, %s, %3d, %3d, 0, %3d, \"\\000\", \"\\000\", 0,\r\n", i,
                      name.c_str(), abbreviation.c_str(), entry.m_nProgram, entry.m_nTransposition,
                      static_cast<std::int32_t>(entry.m_dwColour));
        text += buffer;
    }
    return text;
}

bool ParseInstrumentTemplateText(InstrumentTemplateTable& table, std::string_view text)
{
    LineReader lines(text);
    std::string_view line;
    if (!lines.Next(line))
        return false;
    FieldScanner first(line);
    const long long count = first.NumberField();
    const long long nameSet = first.NumberField();
    const long long drumSet = FieldScanner::ParseNumber(first.Rest());
    if (count <= 0)
        return false;

    for (long long i = 0; i < count; ++i) {
        if (i >= templateCount(table) && templateCount(table) >= kMaxInstrumentTemplates)
            return false;
        if (!lines.Next(line))
            return false;
        FieldScanner fields(line);
        if (fields.NumberField() != i)
            return false;
        fields.SkipPast('"');
        const std::string_view name = fields.QuotedText(kNameField);
        fields.SkipPast(',');
        fields.SkipPast('"');
        const std::string_view abbreviation = fields.QuotedText(kAbbrevField);
        fields.SkipPast(',');
        const long long program = fields.NumberField();
        const long long transposition = fields.NumberField();
        fields.NumberField();
        const long long colour = fields.NumberField();

        if (i >= templateCount(table))
            AddInstrumentTemplate(table);
        InstrumentTemplate& entry = table.m_aEntries[i];
        storeField(entry.m_szName, name, kNameLength);
        storeField(entry.m_szAbbrev, abbreviation, kAbbrevLength);
        entry.m_nProgram = static_cast<std::int16_t>(program);
        entry.m_nTransposition = static_cast<std::int16_t>(transposition);
        entry.m_dwColour = static_cast<std::uint32_t>(colour);
    }
    if (templateCount(table) > count)
        table.m_awHeader[0] = static_cast<std::uint16_t>(count);
    table.m_awHeader[1] = static_cast<std::uint16_t>(nameSet);
    table.m_awHeader[2] = static_cast<std::uint16_t>(drumSet);
    return true;
}

bool ReadInstrumentTemplateFile(InstrumentTemplateTable& table, const std::filesystem::path& path)
{
    std::string text;
    return readTemplateFile(path, text) == FileRead::Read &&
           ParseInstrumentTemplateText(table, text);
}

bool WriteInstrumentTemplateFile(const InstrumentTemplateTable& table,
                                 const std::filesystem::path& path)
{
    std::string error;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    if (platform::ReplaceFileContents(path.string(), FormatInstrumentTemplateText(table), &error))
        return true;
    platform::Message message;
    message.textId = IDS_TEMPLATE_FILE_NOT_WRITTEN;
    message.captionId = IDS_TEMPLATE_FILE_CAPTION;
    message.icon = platform::MsgIcon::Error;
    message.args = {path.string(), error};
    platform::ShowMessage(message);
    return false;
}

bool ReadInstrumentTemplateFile(InstrumentTemplateTable& table)
{
    const TemplateFileLocations locations = InstrumentTemplateFileLocations();
    std::string text;
    FileRead read = readTemplateFile(locations.m_User, text);
    // Only a user's copy that is not there gives way to the shipped one; a
    // faulty one is the user's to mend.
    if (read == FileRead::Missing)
        read = readTemplateFile(locations.m_Shipped, text);
    return read == FileRead::Read && ParseInstrumentTemplateText(table, text);
}

bool WriteInstrumentTemplateFile(const InstrumentTemplateTable& table)
{
    return WriteInstrumentTemplateFile(table, InstrumentTemplateFileLocations().m_User);
}

int LoadInstrumentTemplates(InstrumentTemplateTable* table)
{
    if (table == nullptr)
        return 0;
    if (!ReadInstrumentTemplateFile(*table))
        LoadDefaultInstrumentTemplates(*table);
    return 1;
}
