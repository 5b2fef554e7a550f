/*
 * Keeps a list of guitar chords, reads and writes it as a binary chord file, unpacks a built-in
 * block of variable-length entries, and searches, marks and sorts the list. Both parsers fill a
 * separate vector and move it into m_Chords only on success, so refused input leaves the old list
 * in place. Entries are addressed by position, which loading, removing and sorting can change.
 * Entries are variants of one chord when CompareChordLabels gives 0; CompareChordDiagrams then
 * tells the variants apart.
 */
#include "chord_library.h"

#include "dialogs/chord_symbol.h"
#include "platform/input_file.h"
#include "platform/replacement_file.h"
#include "platform/resource_blob.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

namespace
{

constexpr char kMagic[4] = {'g', 'l', 'i', 'b'};
// Magic, version and count, four bytes each; records follow directly.
constexpr int kHeaderSize = 12;
constexpr int kWrittenVersion = 3;
// The struct's size is also the record length in the file, so changing GuitarChord changes the
// format. appendBody ends with the string words, so m_awStrings has to stay the last member, with
// no padding after it.
constexpr std::size_t kBodySize = sizeof(GuitarChord);
// Versions before 3 keep each body at the end of a 70-byte record.
constexpr std::size_t kOldRecordSize = 70;
// Unsigned subtraction: a GuitarChord larger than 70 bytes would wrap around here.
constexpr std::size_t kOldBodyOffset = kOldRecordSize - kBodySize;

std::int32_t readInt32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, so a high top byte does not run into the
    // sign bit of an int. Four 0xff bytes give -1, which lets callers reject negative versions and
    // counts.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

void appendInt32(std::string& out, std::uint32_t value)
{
    // Lowest byte first, whatever the machine's own order: version 3 becomes 03 00 00 00.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A body from its file bytes (string words little-endian).
GuitarChord bodyFromBytes(const std::uint8_t* p)
{
    GuitarChord chord{};
    // Everything before the string words is copied as it lies in memory, which suits only
    // single-byte fields. The words are put together byte by byte below, so the host's byte order
    // does not matter.
    std::memcpy(&chord, p, offsetof(GuitarChord, m_awStrings));
    for (int i = 0; i < 16; ++i)
        chord.m_awStrings[i] = static_cast<std::uint16_t>(
            p[offsetof(GuitarChord, m_awStrings) + 2 * i] |
            (p[offsetof(GuitarChord, m_awStrings) + 2 * i + 1] << 8));
    return chord;
}

void appendBody(std::string& out, const GuitarChord& chord)
{
    out.append(reinterpret_cast<const char*>(&chord), offsetof(GuitarChord, m_awStrings));
    for (std::uint16_t word : chord.m_awStrings) {
        out += static_cast<char>(word & 0xff);
        out += static_cast<char>(word >> 8);
    }
}

int compareNoteCodes(std::uint8_t a, std::uint8_t b)
{
    // The accidental bits decide before the rest of the code, so a note without an accidental
    // sorts ahead of one with a sharp or flat, whatever the two notes are. noteKey has to keep
    // this same order.
    const int accidentalsA = a & (kNoteSharp | kNoteFlat);
    const int accidentalsB = b & (kNoteSharp | kNoteFlat);
    if (accidentalsA != accidentalsB)
        return accidentalsA < accidentalsB ? -1 : 1;
    return a == b ? 0 : (a < b ? -1 : 1);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

std::string_view fieldText(const char* field, std::size_t size)
{
    // A field filled to its last byte has no NUL, hence the bounded length. The view points into
    // the chord and must not outlive it.
    return {field, ::strnlen(field, size)};
}

// Byte strings compared without letter case: -1, 0 or 1.
int compareWithoutCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast to unsigned char is required because tolower is undefined for negative values,
        // which a plain char can hold.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With equal beginnings the shorter text comes first.
    return sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

// The order of a note code as compareNoteCodes has it.
std::uint64_t noteKey(std::uint8_t code)
{
    // A 16-bit number with the accidental bits in the high byte and the whole code in the low one,
    // so a plain comparison looks at the accidentals first.
    return static_cast<std::uint64_t>(code & (kNoteSharp | kNoteFlat)) << 8 | code;
}

// Up to eight bytes of a text, the first the most significant, zeros after
// its end: numbers that order as the texts do byte by byte.
std::uint64_t textKey(std::string_view text, bool withoutCase)
{
    // The text "m7" gives 0x6d37000000000000. The zero padding places "m" before "m7", as a text
    // comparison would.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (withoutCase)
            c = static_cast<unsigned char>(std::tolower(c));
        key = key << 8 | c;
    }
    return key;
}

// The sort order of a chord but for its diagram: root, tonality (short
// spelling) and extension; augmentation without case; bass, then the
// primary chord first.
std::array<std::uint64_t, 4> sortKey(const GuitarChord& c)
{
    // In the first word the root takes 16 bits from bit 40 up. Shifting the text key right by 24
    // leaves five bytes of tonality below it, so the two cannot overlap.
    const std::string_view tonality =
        SpellTonalityView(fieldText(c.m_szTonality, sizeof c.m_szTonality), kChordShortTonality);
    const std::string_view augmentation = fieldText(c.m_szAugmentation, sizeof c.m_szAugmentation);
    // Tonality (3 bytes at most) and root share a word; the augmentation's
    // ninth byte shares one with the bass and the primary mark.
    const std::uint64_t first = noteKey(c.m_bRoot) << 40 | textKey(tonality, false) >> 24;
    const std::uint64_t ninth =
        augmentation.size() > 8 ? static_cast<unsigned char>(std::tolower(
                                      static_cast<unsigned char>(augmentation[8])))
                                : 0;
    // The augmentation's ninth byte lies above bit 23, the bass in bits 8 to 23 and the primary
    // mark in the lowest bit, where 0 stands for primary so that it sorts first.
    const std::uint64_t last = ninth << 24 | noteKey(c.m_bBass) << 8 |
                               ((c.m_bPosition & kPrimaryChord) != 0 ? 0 : 1);
    // Only eight bytes of extension and nine of augmentation have a place in the key. Longer
    // fields would need a wider key to keep the order of CompareChordLabels.
    return {first, textKey(fieldText(c.m_szExtension, sizeof c.m_szExtension), false),
            textKey(augmentation, true), last};
}

} // namespace

// Compares root, tonality, extension, augmentation and bass, and the first difference decides.
// Tonalities are compared in their short spelling, so two stored forms that are spelled alike
// match. Letter case counts in the extension but not in the augmentation. The position byte is
// left out, so neither the primary mark nor the fret position separates variants. Any change here
// must be repeated in sortKey.
int CompareChordLabels(const GuitarChord& a, const GuitarChord& b)
{
    if (const int c = compareNoteCodes(a.m_bRoot, b.m_bRoot))
        return c;
    const std::string_view ta =
        SpellTonalityView(fieldText(a.m_szTonality, sizeof a.m_szTonality), kChordShortTonality);
    const std::string_view tb =
        SpellTonalityView(fieldText(b.m_szTonality, sizeof b.m_szTonality), kChordShortTonality);
    if (const int c = sign(ta.compare(tb)))
        return c;
    const std::string_view ea = fieldText(a.m_szExtension, sizeof a.m_szExtension);
    const std::string_view eb = fieldText(b.m_szExtension, sizeof b.m_szExtension);
    if (const int c = sign(ea.compare(eb)))
        return c;
    const std::string_view aa = fieldText(a.m_szAugmentation, sizeof a.m_szAugmentation);
    const std::string_view ab = fieldText(b.m_szAugmentation, sizeof b.m_szAugmentation);
    if (const int c = compareWithoutCase(aa, ab))
        return c;
    return compareNoteCodes(a.m_bBass, b.m_bBass);
}

// Orders by position, string count, grid lines and then the string words. Bits of m_bPosition
// outside kPositionMask do not count.
int CompareChordDiagrams(const GuitarChord& a, const GuitarChord& b)
{
    if (const int c = sign((a.m_bPosition & kPositionMask) - (b.m_bPosition & kPositionMask)))
        return c;
    if (const int c = sign(ChordStringCount(a) - ChordStringCount(b)))
        return c;
    if (const int c = sign(ChordGridLines(a) - ChordGridLines(b)))
        return c;
    // The string counts are equal by now, so the count of one chord bounds both. The cap of 16
    // keeps the index within m_awStrings, and the 16-bit words are subtracted as int, so the
    // difference cannot wrap.
    for (int i = 0; i < std::min(ChordStringCount(a), 16); ++i) {
        if (const int c = sign(a.m_awStrings[i] - b.m_awStrings[i]))
            return c;
    }
    return 0;
}

// Returns the number of chords loaded, or -1 with the reason in `fault` when the caller passed
// one. An empty but valid file returns 0 and empties the list, so 0 is not a failure.
int ChordLibrary::LoadChordFile(const std::filesystem::path& path, ChordFileFault* fault)
{
    platform::CFileBytes bytes;
    const platform::InputFileError error =
        platform::ReadInputFile(path.string(), kChordFileLimit, bytes);
    if (error != platform::InputFileError::None) {
        if (fault != nullptr)
            *fault = error == platform::InputFileError::TooLarge ? ChordFileFault::TooLarge
                                                                 : ChordFileFault::Unreadable;
        return -1;
    }
    return LoadChordBytes(bytes, fault);
}

int ChordLibrary::LoadChordBytes(std::span<const std::uint8_t> bytes, ChordFileFault* fault)
{
    ChordFileFault ignored = ChordFileFault::None;
    ChordFileFault& result = fault != nullptr ? *fault : ignored;
    result = ChordFileFault::None;
    // This has to come before the header is read, and it also keeps the unsigned subtraction for
    // `room` from wrapping.
    if (bytes.size() < kHeaderSize) {
        result = ChordFileFault::Unreadable;
        return -1;
    }
    const std::int32_t version = readInt32(bytes.data() + 4);
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 || version > kWrittenVersion || version < 0) {
        result = ChordFileFault::Foreign;
        return -1;
    }
    const std::int32_t count = readInt32(bytes.data() + 8);
    const std::size_t recordSize = version == kWrittenVersion ? kBodySize : kOldRecordSize;
    // Whole records only; left-over bytes at the end are ignored. With 150 bytes after an old
    // header, 150 / 70 gives room for 2, so a count of 3 is refused.
    const std::size_t room = (bytes.size() - kHeaderSize) / recordSize;
    // A count below zero, or one past the records the file holds, says the
    // file is damaged: it is refused before the list is touched.
    if (count < 0 || static_cast<std::size_t>(count) > room) {
        result = ChordFileFault::Unreadable;
        return -1;
    }
    const auto n = static_cast<std::size_t>(count);
    std::vector<GuitarChord> chords;
    chords.reserve(n);
    const std::size_t bodyOffset = version == kWrittenVersion ? 0 : kOldBodyOffset;
    for (std::size_t i = 0; i < n; ++i)
        chords.push_back(bodyFromBytes(bytes.data() + kHeaderSize + i * recordSize + bodyOffset));
    m_Chords = std::move(chords);
    // Barre rows from versions 0 and 1 are moved down by one. ShiftBarreRows works on m_Chords, so
    // the new list must already be in place.
    if (version <= 1)
        ShiftBarreRows(-1);
    return static_cast<int>(n);
}

std::string ChordLibrary::FormatChordFile() const
{
    // kMagic has no closing NUL, so its length must be given.
    std::string out{kMagic, sizeof kMagic};
    appendInt32(out, kWrittenVersion);
    appendInt32(out, static_cast<std::uint32_t>(m_Chords.size()));
    for (const GuitarChord& chord : m_Chords)
        appendBody(out, chord);
    return out;
}

bool ChordLibrary::SaveChordFile(const std::filesystem::path& path, std::string* error) const
{
    return platform::ReplaceFileContents(path.string(), FormatChordFile(), error);
}

int ChordLibrary::LoadBuiltInChords(int block)
{
    const platform::CResourceBlob blob{block};
    // The span does not own its bytes, so the blob must live until parsing has copied them.
    return ParseBuiltInChords(blob.Bytes());
}

// Returns the number of chords, or 0 with the list unchanged when there is no complete entry to
// take. Unlike in LoadChordBytes, a count larger than the data holds is no error: the entries read
// up to that point are kept.
int ChordLibrary::ParseBuiltInChords(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4)
        return 0;
    const std::int32_t count = readInt32(bytes.data());
    if (count <= 0)
        return 0;
    std::size_t at = 4;
    // Each text takes its characters and the NUL, at most the field's size.
    auto takeText = [&](char* field, std::size_t size) {
        // `at` is shared with the loop below, so each call continues where the last one stopped.
        // For a field of 4 bytes, "abcde" stores "abc", consumes and drops "d", and leaves "e" to
        // the next read. The last byte is never written, so the zeroed field stays terminated.
        std::size_t i = 0;
        while (at < bytes.size() && i < size) {
            const char c = static_cast<char>(bytes[at++]);
            if (c == '\0')
                return;
            if (i < size - 1)
                field[i] = c;
            ++i;
        }
    };
    std::vector<GuitarChord> chords;
    for (std::int32_t k = 0; k < count && at + 2 <= bytes.size(); ++k) {
        GuitarChord chord{};
        chord.m_bRoot = bytes[at++];
        chord.m_bBass = bytes[at++];
        takeText(chord.m_szTonality, sizeof chord.m_szTonality);
        takeText(chord.m_szExtension, sizeof chord.m_szExtension);
        takeText(chord.m_szAugmentation, sizeof chord.m_szAugmentation);
        // An entry cut off before its grid and position bytes is dropped.
        if (at + 2 > bytes.size())
            break;
        chord.m_bGrid = bytes[at++];
        chord.m_bPosition = bytes[at++];
        // The number of words is asked of the chord itself, so the fields above must be filled
        // first. If the data ends among the words, the entry is kept and its remaining words stay
        // zero.
        for (int s = 0; s < std::min(ChordStringCount(chord), 16) && at + 2 <= bytes.size(); ++s, at += 2)
            chord.m_awStrings[s] = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        chords.push_back(chord);
    }
    if (chords.empty())
        return 0;
    m_Chords = std::move(chords);
    return Count();
}

// Copies the entry out and returns its index; for a bad index it returns -1 and leaves `chord` as
// it was.
int ChordLibrary::GetChord(int index, GuitarChord& chord) const
{
    if (index < 0 || index >= Count())
        return -1;
    chord = m_Chords[static_cast<std::size_t>(index)];
    return index;
}

int ChordLibrary::ReplaceChord(int index, const GuitarChord& chord)
{
    if (index < 0 || index >= Count())
        return -1;
    m_Chords[static_cast<std::size_t>(index)] = chord;
    return index;
}

int ChordLibrary::AppendChord(const GuitarChord& chord)
{
    m_Chords.push_back(chord);
    return Count() - 1;
}

void ChordLibrary::RemoveChords(int index, int n)
{
    if (index < 0 || index >= Count() || n <= 0)
        return;
    const auto first = m_Chords.begin() + index;
    // The number is clipped to the entries that remain: with 5 chords, index 3 and n 10, two are
    // erased. Comparing with Count() - index also avoids overflow in index + n.
    m_Chords.erase(first, first + std::min(n, Count() - index));
}

void ChordLibrary::ClearChords()
{
    m_Chords.clear();
    m_Chords.shrink_to_fit();
}

// Finds the first variant at or after `start`, where a negative start means 0. Passing the last
// result plus one steps through all variants, until -1.
int ChordLibrary::FindLabel(const GuitarChord& chord, int start) const
{
    for (int i = std::max(start, 0); i < Count(); ++i) {
        if (CompareChordLabels(m_Chords[static_cast<std::size_t>(i)], chord) == 0)
            return i;
    }
    return -1;
}

int ChordLibrary::FindExact(const GuitarChord& chord) const
{
    for (int i = 0; i < Count(); ++i) {
        const GuitarChord& entry = m_Chords[static_cast<std::size_t>(i)];
        if (CompareChordLabels(entry, chord) == 0 && CompareChordDiagrams(entry, chord) == 0)
            return i;
    }
    return -1;
}

// Turns a list index into a place among the variants of the same label and returns how many there
// are. With labels A, B, A, A and index 2, `index` becomes 1 and the result is 3. A bad index
// becomes -1 and gives 0.
int ChordLibrary::CountVariants(int& index) const
{
    if (index < 0 || index >= Count()) {
        index = -1;
        return 0;
    }
    const GuitarChord& chord = m_Chords[static_cast<std::size_t>(index)];
    int count = 0;
    int place = 0;
    for (int i = 0; i < Count(); ++i) {
        if (CompareChordLabels(m_Chords[static_cast<std::size_t>(i)], chord) == 0) {
            if (i == index)
                place = count;
            ++count;
        }
    }
    // Stored only after the loop, which still compares against the list index.
    index = place;
    return count;
}

// Marks the entry at `index` as primary and clears the mark on its other variants, so one per
// label remains. Returns the number of variants, or 0 for a bad index, when nothing changes.
int ChordLibrary::SetPrimary(int index)
{
    if (index < 0 || index >= Count())
        return 0;
    const GuitarChord label = m_Chords[static_cast<std::size_t>(index)];
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        GuitarChord& entry = m_Chords[static_cast<std::size_t>(i)];
        if (CompareChordLabels(entry, label) != 0)
            continue;
        ++count;
        if (i == index)
            entry.m_bPosition |= kPrimaryChord;
        else
            entry.m_bPosition &= static_cast<std::uint8_t>(~kPrimaryChord);
    }
    return count;
}

void ChordLibrary::SortChords()
{
    // Each chord's label and primary mark packed once into numbers that
    // order as CompareChordLabels does, so that the sort compares numbers
    // and reads the diagrams only between variants of one label.
    struct Keyed {
        std::array<std::uint64_t, 4> key;
        GuitarChord chord;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_Chords.size());
    for (const GuitarChord& chord : m_Chords)
        keyed.push_back({sortKey(chord), chord});
    // Entries that tie on the key and the diagram may end up in either order, as std::sort is not
    // stable.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return CompareChordDiagrams(a.chord, b.chord) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_Chords[i] = keyed[i].chord;
}

// Moves each barre one row down for a negative direction and one row up otherwise. Barres already
// at the edge stay: with a last row of 4, going up takes 3 to 4 and leaves 4. Shifting down and up
// again therefore does not always restore the list, since row 0 stays at 0 and then becomes 1.
void ChordLibrary::ShiftBarreRows(int direction)
{
    for (GuitarChord& chord : m_Chords) {
        const int lastRow = ChordGridLines(chord) - 1;
        for (int s = 0; s < std::min(ChordStringCount(chord), 16); ++s) {
            std::uint16_t& word = chord.m_awStrings[s];
            if ((word & kMarkBarre) == 0)
                continue;
            const int row = (word >> kBarreRowShift) & 0x0f;
            const int moved = direction < 0 ? (row > 0 ? row - 1 : row) : (row < lastRow ? row + 1 : row);
            // The mask clears bits 8 to 11 for the new row and keeps the mark and the barre's end,
            // so it must agree with kBarreRowShift.
            word = static_cast<std::uint16_t>((word & 0xf0ff) | (moved << kBarreRowShift));
        }
    }
}
