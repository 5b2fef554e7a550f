// One entry of the automatic drum track: its style file and its list line.

#include "platform/input_file.h"
#include "platform/message_box.h"
#include "vovdoc/drum_pattern_list.h"
#include "vovdoc/drum_style_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

namespace
{

// An entry's position is the genre number that GetDrumGenreName takes, 0 to 23. New names belong
// at the end, as inserting one would shift the meaning of the numbers after it.
constexpr std::array<const char*, 24> kGenreNames = {"Rock",
                                                     "Pop",
                                                     "Rock & Roll",
                                                     "Rhytm & Blues",
                                                     "Blues",
                                                     "Dance",
                                                     "Disco",
                                                     "Triad Jazz",
                                                     "Contemp Jazz",
                                                     "Latin",
                                                     "Caribbean",
                                                     "Country & Western",
                                                     "World Music",
                                                     "Ballroom Standard",
                                                     "Ballroom Latin",
                                                     "Classic",
                                                     "Swing",
                                                     "Easy Jazz",
                                                     "Rap",
                                                     "House",
                                                     "Trance",
                                                     "AfroCuban",
                                                     "New Country",
                                                     "Waltz"};

constexpr char kStyleMagic[4] = {'O', 'V', 'D', 'P'};
constexpr std::uint16_t kHighestStyleVersion = 1;
// Two bytes for the bar, one for the beat, two for the offset, one for the key, two for the
// duration and one for the velocity. The stroke count check divides by this, so it must change
// together with the reading loop in LoadStyleBytes.
constexpr std::size_t kStrokeSize = 9; // bytes of one stroke in the file

// Little-endian reads over the file's bytes that throw at their end.
class CStyleReader
{
public:
    // Keeps a view and no copy, so the bytes must outlive the reader.
    explicit CStyleReader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    // Cannot go below zero, because Byte stops advancing at the end of the data.
    std::size_t Left() const { return m_Bytes.size() - m_nAt; }
    std::uint8_t Byte()
    {
        if (m_nAt >= m_Bytes.size())
            throw CDrumData::LoadError{"the file ends early"};
        return m_Bytes[m_nAt++];
    }
    std::uint16_t Word()
    {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated. The bytes 34 12 (hex) give 0x1234.
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }
    std::uint32_t Long()
    {
        const std::uint32_t low = Word();
        // The cast to 32 unsigned bits comes before the shift; a high word of 0x8000 or more would
        // otherwise be shifted into the sign bit of an int.
        return low | static_cast<std::uint32_t>(Word()) << 16;
    }

private:
    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_nAt = 0;
};

} // namespace

const char* GetDrumGenreName(int genre)
{
    if (genre < 0 || genre >= static_cast<int>(kGenreNames.size()))
        return "Unknown";
    return kGenreNames[static_cast<std::size_t>(genre)];
}

void CDrumData::SetNameFromFile(const std::string& fileName)
{
    // Cuts at the first dot, so "Rock.01.ovd" becomes "Rock". Without a dot, find returns npos and
    // substr keeps the whole name.
    m_strName = fileName.substr(0, fileName.find('.'));
}

std::filesystem::path CDrumData::GetStylePath(bool create) const
{
    if (create) {
        // A failure to create the folder is dropped here and the search goes on.
        std::error_code error;
        std::filesystem::create_directories(GetUserStyleFolder(), error);
    }
    std::filesystem::path path = FindDrumStyleFile(m_strName);
    // The fallback path need not exist; LoadStyle then fails when it tries to read it.
    return path.empty() ? GetStyleFolder() / (m_strName + ".ovd") : path;
}

bool CDrumData::LoadStyle(bool withNotes)
{
    m_aNotes.clear();
    // A silent entry needs no file and counts as loaded, with no notes.
    if (IsSilent())
        return true;
    return LoadStyleFile(GetStylePath(false), withNotes);
}

bool CDrumData::LoadStyleFile(const std::filesystem::path& path, bool withNotes)
{
    m_aNotes.clear();
    // Once a file was too large, this entry refuses further loads without reading, so the message
    // appears once and not at each attempt. Other read errors return false silently and may be
    // tried again.
    if (m_bRefused)
        return false;
    platform::CFileBytes bytes;
    const platform::InputFileError error =
        platform::ReadInputFile(path.string(), kStyleFileLimit, bytes);
    if (error == platform::InputFileError::TooLarge) {
        m_bRefused = true;
        platform::Message message;
        message.textId = IDS_STYLE_FILE_TOO_LARGE;
        message.icon = platform::MsgIcon::Warning;
        message.args = {path.string(), std::to_string(kStyleFileLimit)};
        platform::ShowMessage(message);
        return false;
    }
    return error == platform::InputFileError::None && LoadStyleBytes(bytes, withNotes);
}

bool CDrumData::LoadStyleBytes(std::span<const std::uint8_t> bytes, bool withNotes)
{
    m_aNotes.clear();
    try {
        CStyleReader reader(bytes);
        for (const char expected : kStyleMagic)
            if (reader.Byte() != static_cast<std::uint8_t>(expected))
                throw LoadError{"not a style file"};
        // Versions 0 and 1 are both accepted and read with the same layout.
        if (reader.Word() > kHighestStyleVersion)
            throw LoadError{"a later version"};
        m_bGenre = reader.Byte();
        // A pattern has at least one beat and one measure, whatever the
        // file says: the generation divides by both.
        m_nBeats = std::max<std::uint16_t>(reader.Word(), 1);
        m_nBars = std::max<std::uint16_t>(reader.Word(), 1);
        // The caller gets the beats and bars as the header states them; only a load with notes
        // widens them to fit the strokes.
        if (!withNotes)
            return true;
        // Read as signed, a count above 0x7FFFFFFF turns negative and is refused below. With 100
        // bytes left, at most 100 / 9 = 11 strokes are accepted.
        const auto count = static_cast<std::int32_t>(reader.Long());
        // The count is checked against what the file holds before anything
        // is reserved for it.
        if (count < 0 || static_cast<std::size_t>(count) > reader.Left() / kStrokeSize)
            throw LoadError{"a stroke count the file does not hold"};
        // Strokes are gathered in a local vector and moved in only when complete, so a failed load
        // leaves m_aNotes empty. The genre, beats and bars may already have changed by then.
        std::vector<CDrumNote> notes(static_cast<std::size_t>(count));
        for (CDrumNote& note : notes) {
            note.m_nBar = reader.Word();
            note.m_bBeat = reader.Byte();
            note.m_nOffset = reader.Word();
            note.m_bKey = reader.Byte();
            note.m_nDuration = reader.Word();
            note.m_bVelocity = reader.Byte();
            // Bars count from 0, so a stroke in bar 7 raises a header value of 4 to 8. The sum is
            // limited as an int, since 0xFFFF + 1 would wrap to 0 in 16 bits.
            m_nBars = std::max<std::uint16_t>(
                m_nBars, static_cast<std::uint16_t>(std::min(note.m_nBar + 1, 0xFFFF)));
            // The beat is a single byte, so adding 1 gives at most 256 and needs no limit.
            m_nBeats =
                std::max<std::uint16_t>(m_nBeats, static_cast<std::uint16_t>(note.m_bBeat + 1));
        }
        m_aNotes = std::move(notes);
        return true;
    } catch (const LoadError&) {
        return false;
    }
}

std::string CDrumData::FormatRange() const
{
    char line[300];
    // The open end is a marker and not a bar number, so it is tested before 1 is added. Bars are
    // stored from 0 and shown from 1: 0 to 3 reads "1 - 4". A name too long for the buffer is cut
    // off, still terminated.
    if (m_nEnd == kDrumOpenEnd)
        std::snprintf(line, sizeof line, "%3i - ...\t%s", m_nBegin + 1, m_strName.c_str());
    else
        std::snprintf(line, sizeof line, "%3i - %-3i\t%s", m_nBegin + 1, m_nEnd + 1,
                      m_strName.c_str());
    return line;
}
