// The chord-group searches of the object cursors: the chord before a stem,
// single-note chords, and the beam or tuplet group a stem belongs to.

#include "chord_group.h"
#include "native_bytes.h"
#include "obj_cursor.h"
#include "records/chord_records.h"
#include "stave_block.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <cstring>

namespace
{

// Replaces the fourth letter, held in the top byte, so "tupl" gives "tup~".
std::uint32_t continuationOf(std::uint32_t tag)
{
    return (tag & 0x00FFFFFFu) | static_cast<std::uint32_t>('~') << 24;
}

} // namespace

// Walks forward from the stream's start and keeps the last chord seen, since a record's size leads
// only to the next one. The record at the cursor itself is not considered.
int CObjCursor::FindPrevChord() const
{
    if (GetStave() == nullptr || m_nPos < 0)
        return -1;
    int found = -1;
    for (int at = 0; at < m_nPos;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr)
            break;
        if (IsChordRecord(record))
            found = at;
        at += RecordSizeOf(record);
    }
    return found;
}

bool CObjCursor::IsSingleNoteChord() const
{
    const std::uint8_t* stem = GetObjectOf(ObjTag("stem"), sizeof(StemRecord));
    if (stem == nullptr || StemNoteCount(StemView(stem)) != 1)
        return false;
    // A grace chord ("grcn") nearest before the stem gives false, even with one note.
    return HasTag(StreamRecordAt(FindPrevChord()), "vrte");
}

// Searches from the record after the cursor up to the next "stem" or "send". The full tag is
// returned at once; a continuation part is traced back to its owner by group id.
int CObjCursor::FindTagOrPart(std::uint32_t tag, bool onlyTag, bool strict) const
{
    const std::uint8_t* current = StreamRecordAt(m_nPos);
    if (current == nullptr)
        return -1;
    const std::uint32_t part = continuationOf(tag);
    int found = -1;
    for (int at = m_nPos + RecordSizeOf(current);;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr || HasTag(record, "stem") || HasTag(record, "send"))
            return -1;
        const std::uint32_t recordTag = TagOfRecord(record);
        if (recordTag == tag)
            return at;
        if (recordTag == part) {
            found = at;
            break;
        }
        at += RecordSizeOf(record);
    }
    // Despite its name, this flag returns the part's own offset without looking for the owner.
    if (onlyTag)
        return found;
    const int id = BeamPartView(StreamRecordAt(found)).m_nId;
    for (int at = 0; at < found;) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr)
            break;
        // The length is checked before the id is read. For a part at 400 with id 7, a full record
        // at 120 with id 7 gives 120; the first match wins.
        if (TagOfRecord(record) == tag && RecordSizeOf(record) >= 18 &&
            BeamView(record).m_nId == id)
            return at;
        at += RecordSizeOf(record);
    }
    // Without an owner, strict gives -1 and otherwise the part stands in for it.
    return strict ? -1 : found;
}
