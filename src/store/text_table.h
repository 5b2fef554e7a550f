#pragma once
// CStaveTextTable: the strings of one stave (free texts and chord lyrics),
// kept at the end of the stave's block and referred to by 16-bit indexes.
//
// Layout, from the end of the block downwards:
//
//   block end - index      4-byte head: int16 entry length (string + 5),
//                          uint16 style index into the score's text styles
//   below the head         the string and its terminating zero
//   block end - length     terminator: two zero words (table length counts it)
//
// An entry's index is the distance from the block end to its head; the first
// entry of a table has index 4 and every later one the table length before
// it was added. Records that refer into the table: "vrte" and "grcn" (int16
// at 22, the lyric) and "text" (int16 at 16); 0 or less means no string.
//
// The table is read from a block that files and the clipboard fill, so no
// length in it is trusted: an index is accepted only where an entry starts,
// found by walking the chain of lengths from index 4, and every length must
// keep its entry inside the table.

#include <cstdint>

class IScoreHost;
struct TextStyle;

#pragma pack(push, 1)
// The head of an entry, at its index from the block end.
struct TextTableHead {
    std::int16_t m_nLength; // string + 5: the head, the string and its zero
    std::uint16_t m_wStyle; // index into the score's text styles
};
static_assert(sizeof(TextTableHead) == 4);
#pragma pack(pop)

// The head laid over its bytes; the caller guarantees the four bytes lie in
// the table (GetEntry gives such an address).
inline TextTableHead& TextTableHeadAt(std::uint8_t* head)
{
    return *reinterpret_cast<TextTableHead*>(head);
}
inline const TextTableHead& TextTableHeadAt(const std::uint8_t* head)
{
    return *reinterpret_cast<const TextTableHead*>(head);
}

class CStaveTextTable
{
public:
    // The table of the stave selected in ScoreCursor `cursor` of the score.
    CStaveTextTable(IScoreHost* score, int cursor);

    // The stave block; null for a null score, a number outside 0..3 or no
    // stave selected.
    std::uint8_t* GetStave() const;
    // The address of the head of the entry at `index`; null unless an entry
    // starts there.
    std::uint8_t* GetEntry(int index) const;
    // The entry's string, zero-terminated within the entry; null as GetEntry.
    const char* GetString(int index) const;
    // The entry's total length (string + 5); 0 as GetEntry.
    int GetEntryLength(int index) const;
    // The entry's style index; with `check`, 0 when it is not below the
    // score's style count. 0 without an entry.
    int GetStyle(int index, bool check) const;
    // Stores and returns the style when it is a style of the score;
    // otherwise returns 0 and leaves the entry.
    int SetStyle(int index, int style);
    // The score's style of the entry; null when the style index is not one.
    TextStyle* GetStyleRecord(int index) const;

    // Adds the string with style 0, growing the block as needed; its index,
    // 0 when the block cannot make room.
    int AddEntry(const char* string);
    // Removes the entry and lowers every reference above it; the removed
    // length, 0 unless an entry starts at `index`.
    int RemoveEntry(int index);
    // The index that now holds the string: the same when the length is
    // unchanged, else a new entry with the old style. With null removes the
    // entry and returns 0; 0 when the work failed.
    int ReplaceEntry(int index, const char* string);
    // Replaces the entry at `index` when one starts there, else adds the
    // string (a reference to no entry, as in a damaged table, gets a new one);
    // the index that now holds it, 0 when the work failed.
    int PutEntry(int index, const char* string);
    // Lowers by `removedLength` every reference above `removedIndex`; the
    // number of references lowered.
    int FixReferences(int removedIndex, int removedLength);

private:
    struct Layout;
    bool layout(Layout& out) const;
    // The length of the entry at `index` when one starts there; 0 otherwise.
    int entryLength(const Layout& table, int index) const;
    // Whether the chain of lengths from index 4 ends exactly at the
    // terminator.
    bool chainIntact(const Layout& table) const;

    IScoreHost* m_pScore;
    int m_nCursor;
};
