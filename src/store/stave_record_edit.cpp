/*
 * Removes and inserts records of one stave through short-lived object cursors and logs enough to
 * reverse both. Removals are logged with their bytes and original offsets, insertions with offsets
 * that are kept current; the destructor plays the log back unless Commit was called. Removals must
 * come first, because the rollback takes out the insertions before it uses the removal offsets.
 */
#include "stave_record_edit.h"

#include "obj_cursor.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <cstring>

CStaveRecordEdit::CStaveRecordEdit(IScoreHost* score, int cursor)
    : m_pScore(score), m_nCursor(cursor)
{
}

CStaveRecordEdit::~CStaveRecordEdit()
{
    if (!m_bCommitted)
        rollback();
}

bool CStaveRecordEdit::Remove(std::vector<int> offsets)
{
    std::sort(offsets.begin(), offsets.end());
    if (std::adjacent_find(offsets.begin(), offsets.end()) != offsets.end())
        return false;
    std::vector<Removed> removed;
    // Each record is checked and copied before the first one is removed, so a bad offset returns
    // with the stave unchanged.
    for (const int offset : offsets) {
        const CObjCursor at(m_pScore, m_nCursor, offset);
        const std::uint8_t* record = at.GetObject();
        if (record == nullptr || at.IsDetached() || GetObjectType(record) < 0)
            return false;
        removed.push_back({offset, {record, record + RecordSizeOf(record)}});
    }
    // The last first, so that the offsets before it stay.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        CObjCursor at(m_pScore, m_nCursor, it->m_nOffset);
        if (at.RemoveObject(-1) == 0) {
            // it.base() is the entry after the one that failed, so exactly the records already
            // taken out are left for the rollback.
            m_aRemoved.assign(it.base(), removed.end());
            return false;
        }
    }
    m_aRemoved = std::move(removed);
    return true;
}

int CStaveRecordEdit::Insert(CObjCursor& inserter, const LRect& pageRect, std::uint32_t tag,
                             int size)
{
    const int offset = inserter.InsertAt(pageRect, tag, size);
    if (offset < 0)
        return -1;
    // With a record logged at 90, inserting 20 bytes at 60 moves its entry to 110; an entry at 40
    // stays.
    for (Inserted& earlier : m_aInserted)
        if (earlier.m_nOffset >= offset)
            earlier.m_nOffset += size;
    m_aInserted.push_back({offset, size});
    return offset;
}

int CStaveRecordEdit::InsertedOffset(int n) const
{
    return m_aInserted.at(static_cast<std::size_t>(n)).m_nOffset;
}

void CStaveRecordEdit::rollback()
{
    // Going from the highest offset down keeps the lower logged offsets valid.
    std::vector<Inserted> inserted = m_aInserted;
    std::sort(inserted.begin(), inserted.end(),
              [](const Inserted& a, const Inserted& b) { return a.m_nOffset > b.m_nOffset; });
    for (const Inserted& record : inserted) {
        CObjCursor at(m_pScore, m_nCursor, record.m_nOffset);
        at.RemoveObject(record.m_nSize);
    }
    // With the new records gone the stream is as it was after the removal,
    // so each removed record goes back in front of what followed it.
    for (const Removed& record : m_aRemoved) {
        // Ascending order makes the original offsets right again, since what was removed before
        // this place is already back.
        CObjCursor at(m_pScore, m_nCursor, record.m_nOffset);
        const std::uint8_t* bytes = record.m_abBytes.data();
        const int size = static_cast<int>(record.m_abBytes.size());
        if (at.InsertAtCurrent(LRect{}, TagOfRecord(bytes), size, GetObjectType(bytes)) < 0)
            continue;
        std::memcpy(at.GetObject(), bytes, record.m_abBytes.size());
    }
}
