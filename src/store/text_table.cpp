/*
 * Reads and edits the strings kept at the end of the stave block that a score cursor selects.
 * Lookups and edits start from layout, which finds the block anew and checks its sizes, and
 * entryLength then accepts an index only by walking the chain. AddEntry appends at the low end;
 * RemoveEntry closes the gap and has FixReferences correct the stave's records; ReplaceEntry
 * combines the two when the length changes. Addresses handed out point into the block, so they go
 * stale when AddEntry moves it or RemoveEntry shifts the entries.
 */
#include "text_table.h"

#include "object_stream.h"
#include "score_cursor.h"
#include "score_host.h"
#include "stave_block.h"
#include "store/records/record_view.h"
#include "text_styles.h"
#include "vov_object.h"

#include <cstring>

namespace
{

constexpr int kHeadSize = sizeof(TextTableHead);
constexpr int kTerminatorSize = 4;
// Indexes and lengths are stored in signed 16 bits.
constexpr int kMaxTableLength = 32767;

} // namespace

// A snapshot of the block's geometry. It holds raw addresses and a copy of the table length, so it
// must be taken again once the block has moved or the table has changed.
struct CStaveTextTable::Layout {
    std::uint8_t* block = nullptr;
    StaveHeader* header = nullptr;
    int end = 0;    // the block size the header gives, checked against the block
    int length = 0; // the table length, terminator included

    // Indexes count down from the end: with end = 1000, index 4 is the head at byte 996.
    std::uint8_t* head(int index) const { return block + end - index; }
    // Free bytes between the stream and the table, by the block's own
    // geometry: the header's free count is not trusted to write by.
    int room() const
    {
        // The smaller of the two counts wins, so a free count that is too high cannot let an entry
        // run into the stream.
        const int geometric = end - kStaveHeaderSize - header->m_nUsed - length;
        return geometric < header->m_nFree ? geometric : header->m_nFree;
    }
};

CStaveTextTable::CStaveTextTable(IScoreHost* score, int cursor) : m_pScore(score), m_nCursor(cursor)
{
}

std::uint8_t* CStaveTextTable::GetStave() const
{
    if (m_pScore == nullptr || m_nCursor < 0 || m_nCursor >= kCursorCount)
        return nullptr;
    // Deeper levels pass too, since a cursor on an object still has its stave selected.
    const ScoreCursor* c = GetScoreCursor(m_pScore->GetContext(), m_nCursor);
    return c != nullptr && c->m_nLevel >= SL_STAVE ? c->m_pStave : nullptr;
}

bool CStaveTextTable::layout(Layout& out) const
{
    std::uint8_t* block = GetStave();
    if (block == nullptr)
        return false;
    const ScoreCursor* c = GetScoreCursor(m_pScore->GetContext(), m_nCursor);
    const int allocated = static_cast<int>(platform::BlockSize(c->m_ahBlock[CD_STAVE]));
    StaveHeader* header = StaveHeaderOf(block);
    const int end = header->m_nSize;
    const int length = header->m_nTextTableLength;
    // The last test keeps the record stream and the table from overlapping. Together these tests
    // make every offset up to the table length an address inside the allocated block, which the
    // chain walks rely on.
    if (end > allocated || length < kTerminatorSize || length > kMaxTableLength ||
        kStaveHeaderSize + header->m_nUsed + length > end)
        return false;
    out = {block, header, end, length};
    return true;
}

// Example: a table with "ab" and then "c" has entries of 7 and 6 bytes at indexes 4 and 11, and a
// table length of 17. Index 11 is reached by 4 + 7 and gives 6; index 8 is passed over and gives
// 0.
int CStaveTextTable::entryLength(const Layout& table, int index) const
{
    if (index < kHeadSize || index >= table.length)
        return 0;
    // Only the chain of lengths from the first entry says where entries
    // start; every link must stay inside the table.
    for (int at = kHeadSize; at < table.length;) {
        const int length = TextTableHeadAt(table.head(at)).m_nLength;
        // The minimum of 5 is an empty string's entry. It also guarantees that the walk advances,
        // where a zero or negative length would keep it from ending.
        if (length < kHeadSize + 1 || at + length > table.length)
            return 0;
        // The byte just below the head must be the string's zero, or reading the string would run
        // on into the head.
        if (at == index)
            return table.head(at)[-1] == 0 ? length : 0;
        if (at > index)
            return 0;
        at += length;
    }
    return 0;
}

std::uint8_t* CStaveTextTable::GetEntry(int index) const
{
    Layout table;
    if (!layout(table) || entryLength(table, index) == 0)
        return nullptr;
    return table.head(index);
}

const char* CStaveTextTable::GetString(int index) const
{
    Layout table;
    if (!layout(table))
        return nullptr;
    const int length = entryLength(table, index);
    if (length == 0)
        return nullptr;
    // The string ends right below its head, so it starts length - 4 bytes under it: 3 bytes for
    // "ab", whose entry length is 7.
    return reinterpret_cast<const char*>(table.head(index) - length + kHeadSize);
}

int CStaveTextTable::GetEntryLength(int index) const
{
    Layout table;
    return layout(table) ? entryLength(table, index) : 0;
}

int CStaveTextTable::GetStyle(int index, bool check) const
{
    const std::uint8_t* head = GetEntry(index);
    if (head == nullptr)
        return 0;
    const int style = TextTableHeadAt(head).m_wStyle;
    if (check && style >= m_pScore->GetTextStyles()->GetCount())
        return 0;
    return style;
}

int CStaveTextTable::SetStyle(int index, int style)
{
    std::uint8_t* head = GetEntry(index);
    if (head == nullptr || style < 0 || style >= m_pScore->GetTextStyles()->GetCount())
        return 0;
    TextTableHeadAt(head).m_wStyle = static_cast<std::uint16_t>(style);
    return style;
}

TextStyle* CStaveTextTable::GetStyleRecord(int index) const
{
    const std::uint8_t* head = GetEntry(index);
    if (head == nullptr)
        return nullptr;
    // The stored style may lie outside the score's table; GetAt turns that into null.
    return m_pScore->GetTextStyles()->GetAt(TextTableHeadAt(head).m_wStyle);
}

// Stricter than entryLength, which stops at the entry it seeks: here the last link has to land
// exactly on the table length. An empty table, of length 4, passes at once.
bool CStaveTextTable::chainIntact(const Layout& table) const
{
    int at = kHeadSize;
    while (at < table.length) {
        const int length = TextTableHeadAt(table.head(at)).m_nLength;
        if (length < kHeadSize + 1 || at + length > table.length)
            return false;
        at += length;
    }
    return at == table.length;
}

int CStaveTextTable::AddEntry(const char* string)
{
    Layout table;
    // An entry added behind a broken chain could never be found again.
    if (string == nullptr || !layout(table) || !chainIntact(table))
        return 0;
    const int n = static_cast<int>(std::strlen(string));
    const int need = n + kHeadSize + 1;
    if (table.length + need > kMaxTableLength)
        return 0;
    ScoreContext* context = m_pScore->GetContext();
    // Room must exceed the need by at least one byte. Growing may take several rounds, and a
    // refusal only ends the loop; the test after it decides whether the entry fits.
    while (table.room() <= need) {
        if (GrowStave(context, m_nCursor) == 0)
            break;
        if (!layout(table)) // the block moved
            return 0;
    }
    if (table.room() <= need)
        return 0;
    // The new head takes the terminator's place, which is why the old table length becomes the
    // index.
    const int index = table.length;
    std::uint8_t* head = table.head(index);
    // The terminator must move down before the head overwrites it. Adding "c" to a table of length
    // 11 moves it from end - 11 to end - 17, then puts the head at end - 11 and the string at end
    // - 13.
    std::memmove(head - need, head, kTerminatorSize);
    TextTableHeadAt(head) = {static_cast<std::int16_t>(need), 0};
    std::memcpy(head - n - 1, string, n + 1);
    table.header->m_nFree = static_cast<std::uint16_t>(table.header->m_nFree - need);
    table.header->m_nTextTableLength = static_cast<std::uint16_t>(table.length + need);
    return index;
}

int CStaveTextTable::RemoveEntry(int index)
{
    Layout table;
    if (!layout(table))
        return 0;
    const int length = entryLength(table, index);
    if (length == 0)
        return 0;
    // Everything below the entry (the later entries and the terminator)
    // moves up over it.
    std::uint8_t* low = table.head(table.length);
    // Removing index 4 with length 7 from a table of length 17 leaves 17 - 4 - 7 + 4 = 10 bytes to
    // move: a 6-byte entry and the terminator. That entry's index drops from 11 to 4.
    const int below = table.length - index - length + kHeadSize;
    std::memmove(low + length, low, below);
    std::memset(low, 0, length);
    table.header->m_nFree = static_cast<std::uint16_t>(table.header->m_nFree + length);
    table.header->m_nTextTableLength = static_cast<std::uint16_t>(table.length - length);
    // References equal to the removed index are not changed, so a record that named this entry has
    // to be given a new index by its owner.
    FixReferences(index, length);
    return length;
}

int CStaveTextTable::PutEntry(int index, const char* string)
{
    return GetEntry(index) != nullptr ? ReplaceEntry(index, string) : AddEntry(string);
}

int CStaveTextTable::ReplaceEntry(int index, const char* string)
{
    if (string == nullptr) {
        RemoveEntry(index);
        return 0;
    }
    Layout table;
    if (!layout(table))
        return 0;
    const int length = entryLength(table, index);
    const int n = static_cast<int>(std::strlen(string));
    // An equal length allows overwriting in place, which keeps the index, the style and all
    // references valid.
    if (length != 0 && length == n + kHeadSize + 1) {
        std::memcpy(table.head(index) - n - 1, string, n + 1);
        return index;
    }
    // The style must be read before the entry goes. The new entry lands at the end of the table:
    // replacing "ab" at 4 by "abc" in a table of length 17 returns 10, which the caller has to
    // store.
    const int style = GetStyle(index, false);
    if (RemoveEntry(index) == 0)
        return 0;
    const int added = AddEntry(string);
    if (std::uint8_t* head = GetEntry(added))
        TextTableHeadAt(head).m_wStyle = static_cast<std::uint16_t>(style);
    return added;
}

int CStaveTextTable::FixReferences(int removedIndex, int removedLength)
{
    std::uint8_t* block = GetStave();
    if (block == nullptr)
        return 0;
    const StaveHeader* header = StaveHeaderOf(block);
    std::uint8_t* stream = StaveStreamOf(block);
    int lowered = 0;
    // A packed field is read and written by value: no reference binds to it.
    auto lower = [&](std::int16_t reference) {
        // This also passes over 0 and negative values, which mean no string.
        if (reference <= removedIndex)
            return reference;
        ++lowered;
        return static_cast<std::int16_t>(reference - removedLength);
    };
    // The walk starts behind the first record, whose size is used only to step over it.
    const int first = header->m_nUsed >= 5 ? RecordSizeOf(stream) : 0;
    for (int at = first; at > 0 && at + 8 <= header->m_nUsed;) {
        std::uint8_t* record = stream + at;
        const int size = RecordSizeOf(record);
        // A size below 8 or past the used bytes ends the walk, so a damaged record can neither
        // stall it nor lead it out of the stream.
        if (size < 8 || at + size > header->m_nUsed)
            break;
        // The exact size is tested with the tag because the view reads at fixed offsets inside the
        // record.
        if ((HasTag(record, "vrte") || HasTag(record, "grcn")) && size == 24)
            ChordView(record).m_nLyric = lower(ChordView(record).m_nLyric);
        else if (HasTag(record, "text") && size == 20)
            TextView(record).m_nText = lower(TextView(record).m_nText);
        at += size;
    }
    return lowered;
}
