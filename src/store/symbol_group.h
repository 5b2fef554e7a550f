#pragma once
// Symbol groups: symbols stored as a start record followed later in the
// stave's stream by part records that carry the start's group id, held as
// one object cursor per record so that the whole symbol can be found from
// any of its records, numbered, selected, hidden, deleted, serialised for
// the clipboard and pasted back.
//
//   start ("pedd", and the 26-byte line starts "sfzd" "ritt" "acct" "cres"
//   "all8"; full header and box)
//     16  u16  group id (0 = not yet given)
//     18  u16  number of records of the group, start included
//   "^" part (8-byte header, no box)
//     8   i16  x distance from the start's box left
//     10  u16  group id
//     12  u16  part index 1, 2, ...
//
// Beams and tuplets keep their numbers elsewhere (span_group.h); a start with
// an end record of the same first three letters and "-" is a pair
// (CSymbolPair, below).
//
// Element 0 is the start, elements 1.. the parts in stream order; all are
// bound to the same score and ScoreCursor. Elements hold offsets: any change
// of the stave by other code invalidates them.
//
// Serialised form (the clipboard's, machine byte order): the records of all
// elements, each as many bytes as its size byte, one after the other. Such
// data comes from any process that writes the clipboard: every reader checks
// each count and size against the length of the data and reads nothing
// beyond it.

#include "store/lrect.h"
#include "store/obj_cursor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSymbolGroup
{
public:
    // An unbound empty group.
    CSymbolGroup() = default;
    // The group of the record at the offset. When that record is a part
    // whose tag is `tag`, its start is looked for first: the first start in
    // the stave with the part's first three letters and the part's id. When
    // the record (or that start) has the tag, element 0 is bound to it and
    // the parts are collected; otherwise the group stays empty.
    CSymbolGroup(IScoreHost* score, int cursor, int offset, std::uint32_t tag);
    virtual ~CSymbolGroup() = default;
    CSymbolGroup(CSymbolGroup&&) = default;
    CSymbolGroup& operator=(CSymbolGroup&&) = default;
    CSymbolGroup(const CSymbolGroup&) = delete;
    CSymbolGroup& operator=(const CSymbolGroup&) = delete;

    // Numbers the group: a start in the stream without an id takes the
    // score's next one; the start's count becomes the element count; every
    // part takes its index and the id. The element count.
    int Renumber();
    // From element 0 (a start in the stream), finds the parts with its id in
    // stream order, up to the start's count, as elements 1... The number of
    // elements found, start included; 0 when element 0 is no start record
    // in the stream.
    int Collect();
    // The serialised group written into `buffer` (which holds at least the
    // returned length; null only measures). The length.
    int Serialize(std::uint8_t* buffer) const;
    // Rebuilds serialised data in the bound stave; the bytes of the data it
    // consumed, 0 when it refuses the data. A plain group pastes nothing.
    virtual int Paste(const std::uint8_t* data, std::size_t available);
    // With data (of `available` bytes): the start's size plus, for a count
    // of 2 or more, count - 1 times the size of the record after the start;
    // -1 when that does not lie within the data or a size is no record's.
    // With null: the size of element 0's record, 0 without one.
    int GetSerializedSize(const std::uint8_t* data, std::size_t available) const;
    // On the hidden bit of every element's record (CObjCursor::SetHidden):
    // element 0's bit before, -1 for an empty group.
    virtual int SetHidden(int mode);

    int GetCount() const { return static_cast<int>(m_aMembers.size()); }
    // Element 0's record and cursor; null for an empty group.
    std::uint8_t* GetFirstObject() const;
    CObjCursor* GetFirstMember();
    // The record of element n for 1 <= n < count, else null.
    std::uint8_t* GetMemberObject(int n) const;
    // The offset of element n, -1 out of range.
    int GetMemberPos(int n) const;
    // The size byte of element n's record, 0 without one.
    int GetMemberSize(int n) const;
    // Binds element 0 to the offset and collects: the offset when it is
    // positive and the collection found something, else -1.
    int SetStartPos(int offset);
    // Moves element 0 to the first record of the tag under the page point;
    // its offset, -1 when none or for an empty group.
    int FindAt(int x, int y, std::uint32_t tag);
    // Sets or clears the selected bit of every element's record; the count.
    int SetSelected(bool selected);
    // Removes every element's record from the stream, the last first, and
    // empties the group; true when every removal succeeded.
    bool Clear();
    // Sorts the parts' x distances ascending (signed) and writes them back
    // in element order, so that the distances grow with the part index. The
    // count.
    int SortPartOffsets();
    // Lays out again the last chord before each element
    // (IScoreHost::LayoutNoteColumn with the mode); the number of layouts
    // that succeeded.
    int RelayoutChords(int mode);

protected:
    // Where a kind of group keeps its numbers.
    struct PartFields {
        char m_cPartSuffix;      // last letter of a part's tag
        bool m_bWideCount;       // the start's count at 18: 16-bit, else 8-bit
        int m_nPartId;           // a part's 16-bit group id
        int m_nPartIndex;        // a part's index
        bool m_bWideIndex;       // 16-bit index, else 8-bit
    };
    virtual PartFields Fields() const;
    // Whether the record may start a group of this kind.
    virtual bool IsStart(const std::uint8_t* record) const;

    // `count` elements bound to the score and cursor, without records.
    CSymbolGroup(IScoreHost* score, int cursor, int count);
    // Binds element 0 to the start at the offset and collects; the group
    // stays empty when the record there is no start.
    void bindStart(IScoreHost* score, int cursor, int offset);

    IScoreHost* score() const;
    int cursor() const;
    // The start's count (16-bit at 18 for a "^" group).
    int startCount(const std::uint8_t* start) const;
    // The tag of this group's parts for a start.
    std::uint32_t partTag(const std::uint8_t* start) const;

    std::vector<CObjCursor> m_aMembers;
};

// A start with its end record ("slur" and "slu-", "tieb" and "tie-", "tril"
// and "tri-", "dyna" and "dyn-"), both with a full header, linked by the
// 16-bit value at byte 16.
class CSymbolPair
{
public:
    // When the record at the offset has the tag, binds the start to it and
    // looks for the end.
    CSymbolPair(IScoreHost* score, int cursor, int offset, std::uint32_t tag);
    virtual ~CSymbolPair() = default;

    // Binds the end to the first later record of the end tag with the
    // start's link value; the number of bound records (1 or 2), 0 without a
    // start.
    int FindEnd();
    // On both records; the start's hidden bit before, -1 without a start.
    int SetHidden(int mode);

    const CObjCursor& GetStart() const { return m_Start; }
    const CObjCursor& GetEnd() const { return m_End; }

private:
    CObjCursor m_Start;
    CObjCursor m_End;
};
