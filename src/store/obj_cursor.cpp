/*
 * Walks, reads and edits the tagged, variable-length records of a stave's byte stream, or one
 * record held in a separate buffer. Accessors go through GetObject, which prefers the detached
 * buffer and otherwise resolves the stored offset through the bound ScoreCursor again on each
 * call. The walks read the stream even when a detached record is set. Boxes are stored
 * stave-relative, so page coordinates are converted on the way in and out. An insertion opens the
 * space first, takes the new offset from the ScoreCursor, sets the iteration slot to it, and only
 * then stamps the record and stores its box.
 */
#include "obj_cursor.h"

#include "object_at_x.h"
#include "object_stream.h"
#include "records/span_records.h"
#include "score_cursor.h"
#include "score_host.h"
#include "stave_block.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace
{

// Bit of m_nOwnFlags that makes release free the detached buffer; only CreateDetached sets it, and
// a move passes it on.
constexpr int kOwned = 0x01;

VovObject* headerOf(std::uint8_t* record)
{
    return reinterpret_cast<VovObject*>(record);
}

// GetBounds, SetBounds and the box search ask this before touching m_rcBox, because part records
// have no box there.
bool hasBox(const std::uint8_t* record)
{
    return !IsPartTag(reinterpret_cast<const char*>(record));
}

bool tagMatches(const std::uint8_t* record, std::uint32_t tag)
{
    return tag == 0 || TagOfRecord(record) == tag;
}

// A stave's stream as the walks read it, its bounds read once.
class StreamView
{
public:
    // The view keeps a raw stream pointer and copies of the bounds, so it must not be used after
    // an insertion or removal in the stave.
    explicit StreamView(std::uint8_t* stave)
        : m_pStream(StaveStreamOf(stave)), m_nUsed(StaveHeaderOf(stave)->m_nUsed),
          m_nLast(StaveHeaderOf(stave)->m_nLastObject)
    {
    }

    // The offset of the record after the one at `pos`, -1 past the
    // stave-end object or the used bytes.
    int Step(int pos) const
    {
        // Five used bytes must remain before the size is read here, and again at the position
        // reached. With 100 used bytes, a step to 96 gives -1 because 96 + 5 is 101.
        if (pos >= m_nLast || pos + 5 > m_nUsed)
            return -1;
        // A size byte of 0 leaves the position where it was, so callers test EndsWalk after a
        // step; a loop without that test would never advance.
        pos += RecordSizeOf(m_pStream + pos);
        return pos + 5 > m_nUsed ? -1 : pos;
    }
    // A size byte of 0 ends a walk.
    bool EndsWalk(int pos) const { return RecordSizeOf(m_pStream + pos) == 0; }
    // The record at the offset when its header and its size lie within the
    // used bytes; null otherwise.
    std::uint8_t* Record(int offset) const
    {
        constexpr int kHeader = static_cast<int>(sizeof(PartRecordHeader));
        // The header has to lie within the used bytes before its size byte may be read; only then
        // can that size bound the whole record.
        if (offset < 0 || offset + kHeader > m_nUsed)
            return nullptr;
        const int size = RecordSizeOf(m_pStream + offset);
        if (size < kHeader || offset + size > m_nUsed)
            return nullptr;
        return m_pStream + offset;
    }

private:
    std::uint8_t* m_pStream;
    int m_nUsed;
    int m_nLast;
};

} // namespace

std::uint32_t TagOfRecord(const void* record)
{
    if (record == nullptr)
        return 0;
    return TagValueOf(static_cast<const std::uint8_t*>(record));
}

void CObjCursorSave::Restore() const
{
    // A save that was never filled has no score and restores nothing. m_bRestore is not consulted
    // here, so testing it is up to the caller.
    if (m_pScore != nullptr)
        RestoreCursor(m_pScore->GetContext(), m_nCursor, m_Mark);
}

// The top left corner stays where it is and both sums are cut to the box's 16-bit fields. The tag
// is not checked, so the caller must pass a record that has a box.
int SetObjectBoxSize(void* record, int width, int height)
{
    if (record == nullptr)
        return 0;
    SRect& box = static_cast<VovObject*>(record)->m_rcBox;
    box.right = static_cast<std::int16_t>(box.left + width);
    box.bottom = static_cast<std::int16_t>(box.top + height);
    return 1;
}

// ---- Construction and ownership -------------------------------------------------------

CObjCursor::CObjCursor() = default;

CObjCursor::CObjCursor(IScoreHost* score, int cursor, int offset)
{
    if (score != nullptr && cursor >= 0 && cursor < kCursorCount) {
        m_pScore = score;
        m_nCursor = cursor;
        m_nPos = offset;
    }
}

CObjCursor::CObjCursor(const CObjCursor& other)
{
    copyMembers(other);
}

CObjCursor::CObjCursor(CObjCursor&& other) noexcept
{
    copyMembers(other);
    // copyMembers clears the ownership flags, so they are taken over after it.
    m_nOwnFlags = other.m_nOwnFlags;
    // The source must lose the pointer as well as the flag, or it would go on reading a buffer
    // that this cursor frees.
    other.m_pDetached = nullptr;
    other.m_nOwnFlags = 0;
}

CObjCursor& CObjCursor::operator=(const CObjCursor& other)
{
    Assign(other);
    return *this;
}

CObjCursor& CObjCursor::operator=(CObjCursor&& other) noexcept
{
    if (this != &other) {
        // The old buffer goes first, since copyMembers overwrites the pointer to it. The self test
        // above keeps this from freeing the very record being moved.
        release();
        copyMembers(other);
        m_nOwnFlags = other.m_nOwnFlags;
        other.m_pDetached = nullptr;
        other.m_nOwnFlags = 0;
    }
    return *this;
}

CObjCursor::~CObjCursor()
{
    release();
}

void CObjCursor::Assign(const CObjCursor& other)
{
    // Without this test, assigning a cursor to itself would release its own detached record and
    // then copy a null pointer.
    if (this == &other)
        return;
    release();
    copyMembers(other);
}

// A copy borrows: only one cursor ever frees a record.
void CObjCursor::copyMembers(const CObjCursor& other)
{
    m_nSavedPos = other.m_nSavedPos;
    m_pScore = other.m_pScore;
    m_nCursor = other.m_nCursor;
    m_nPos = other.m_nPos;
    m_pDetached = other.m_pDetached;
    m_nOwnFlags = 0;
}

// The pointer is dropped for borrowed records too, so afterwards GetObject falls back to the
// stream.
void CObjCursor::release()
{
    if (m_pDetached != nullptr && (m_nOwnFlags & kOwned) != 0)
        delete[] m_pDetached;
    m_pDetached = nullptr;
    m_nOwnFlags = 0;
}

// ---- Kind ---------------------------------------------------------------------------

std::uint32_t CObjCursor::GetTag() const
{
    return 0;
}

int CObjCursor::GetSize() const
{
    return 0;
}

std::unique_ptr<CObjCursor> CObjCursor::CreateNew() const
{
    return std::make_unique<CObjCursor>();
}

// The size is returned even when nothing was copied, so the result is a length and not a success
// flag. The copy tolerates overlap, as when both cursors stand on the same record.
int CObjCursor::CopyFrom(const CObjCursor& source, const std::uint8_t* /*data*/)
{
    std::uint8_t* record = GetObject();
    const std::uint8_t* from = source.GetObject();
    const int size = GetSize();
    // Both size bytes must cover the copy, so a record of another kind is
    // never overrun.
    if (record != nullptr && from != nullptr && size > 0 && RecordSizeOf(record) >= size &&
        RecordSizeOf(from) >= size)
        std::memmove(record, from, size);
    return size;
}

int CObjCursor::Serialize(std::uint8_t* buffer) const
{
    const std::uint8_t* record = GetObject();
    if (buffer != nullptr && record != nullptr && GetSize() > 0)
        std::memcpy(buffer, record, GetSize());
    return GetSize();
}

// Only lengths are compared; the bytes at `data` are not read. For a kind of 20 bytes, 19
// available bytes give -1 and 20 give 20.
int CObjCursor::GetSerializedSize(const std::uint8_t* data, std::size_t available) const
{
    if (data != nullptr && available < static_cast<std::size_t>(GetSize()))
        return -1;
    return GetSize();
}

// ---- Binding and coordinates --------------------------------------------------------

int CObjCursor::Attach(IScoreHost* score, int cursor, int offset)
{
    // The detached record goes even when the new binding is refused; if it stayed, GetObject would
    // return it instead of the stream record.
    release();
    if (score != nullptr && cursor >= 0 && cursor < kCursorCount) {
        m_pScore = score;
        m_nCursor = cursor;
        m_nPos = offset;
    }
    return m_nPos;
}

bool CObjCursor::MoveToCursor(int number, CObjCursorSave* save)
{
    if (!IsBound() || number == m_nCursor || number < 0 || number >= kCursorCount)
        return false;
    // The save is filled before the selection is tried, so it holds a position even when false is
    // returned below.
    if (save != nullptr) {
        save->m_pScore = m_pScore;
        save->m_nCursor = m_nCursor;
        save->m_bRestore = false;
        SaveCursor(m_pScore->GetContext(), m_nCursor, save->m_Mark);
    }
    if (m_pScore->CopyCursorPosition(number, m_nCursor, SL_STAVE) == 0)
        return false;
    // m_nPos is kept, because the new ScoreCursor now selects the same stave and the offset still
    // names the same record.
    m_nCursor = number;
    return true;
}

ScoreContext* CObjCursor::GetContext() const
{
    return IsBound() ? m_pScore->GetContext() : nullptr;
}

ScoreCursor* CObjCursor::StaveCursor() const
{
    ScoreCursor* c = GetScoreCursor(GetContext(), m_nCursor);
    // The level test keeps m_pStave from being used while the ScoreCursor stands at a level below
    // SL_STAVE.
    return c != nullptr && c->m_nLevel >= SL_STAVE ? c : nullptr;
}

std::uint8_t* CObjCursor::GetStave() const
{
    const ScoreCursor* c = StaveCursor();
    return c != nullptr ? c->m_pStave : nullptr;
}

SPoint CObjCursor::PageToStave(int x, int y) const
{
    std::uint8_t* stave = GetStave();
    if (stave == nullptr)
        return {x, y};
    const SRect& rc = StaveHeaderOf(stave)->m_rcStaff;
    // With the staff rectangle's corner at (100, 200), the page point (130, 215) becomes (30, 15).
    return {x - rc.left, y - rc.top};
}

int CObjCursor::PageToStaveRect(LRect& rect) const
{
    std::uint8_t* stave = GetStave();
    if (stave == nullptr)
        return 0;
    const SRect& rc = StaveHeaderOf(stave)->m_rcStaff;
    rect.Offset(-rc.left, -rc.top);
    // The height goes back with the converted rectangle because the insertions need it to widen an
    // empty box.
    return rc.bottom - rc.top;
}

int CObjCursor::StaveToPage(LRect& rect) const
{
    std::uint8_t* stave = GetStave();
    if (stave == nullptr)
        return 0;
    const SRect& rc = StaveHeaderOf(stave)->m_rcStaff;
    rect.Offset(rc.left, rc.top);
    return rc.bottom - rc.top;
}

// ---- The current record -------------------------------------------------------------

std::uint8_t* CObjCursor::StreamRecordAt(int offset) const
{
    std::uint8_t* stave = GetStave();
    return stave != nullptr ? RecordInStave(stave, offset) : nullptr;
}

std::uint8_t* CObjCursor::RecordInStave(std::uint8_t* stave, int offset)
{
    return StreamView(stave).Record(offset);
}

std::uint8_t* CObjCursor::GetObject() const
{
    if (m_pDetached != nullptr)
        return m_pDetached;
    return StreamRecordAt(m_nPos);
}

std::uint8_t* CObjCursor::GetObjectOf(std::uint32_t tag, int size) const
{
    std::uint8_t* record = GetObject();
    // The size byte must match exactly, so a record with the right tag but another length is
    // refused.
    if (record == nullptr || TagOfRecord(record) != tag || RecordSizeOf(record) != size)
        return nullptr;
    return record;
}

bool CObjCursor::IsType(int type) const
{
    const std::uint8_t* record = GetObject();
    // The range test comes before the table is indexed, so an unknown row number simply gives
    // false.
    return record != nullptr && type >= 0 && type < OT_COUNT &&
           std::memcmp(record, g_VovObjTypes[type].m_szTag, 4) == 0;
}

// An anchor dx of 0 is also a valid result, so 0 alone does not tell the caller that there was no
// box.
int CObjCursor::GetBounds(LRect& rect) const
{
    std::uint8_t* record = GetObject();
    if (record == nullptr || !hasBox(record))
        return 0;
    rect = ToLRect(headerOf(record)->m_rcBox);
    return headerOf(record)->m_nAnchorDx;
}

int CObjCursor::SetBounds(const LRect& rect, int dx)
{
    std::uint8_t* record = GetObject();
    if (record == nullptr || !hasBox(record))
        return 0;
    headerOf(record)->m_rcBox = ToSRect(rect);
    headerOf(record)->m_nAnchorDx = static_cast<std::int16_t>(dx);
    return 1;
}

int CObjCursor::GetPageBounds(LRect& rect) const
{
    LRect box;
    std::uint8_t* record = GetObject();
    // Checked before GetBounds, which would leave `box` unfilled; this way `rect` is written only
    // on success. Without a stave the box comes back as stored, since StaveToPage then changes
    // nothing.
    if (record == nullptr || !hasBox(record))
        return 0;
    const int dx = GetBounds(box);
    StaveToPage(box);
    rect = box;
    return dx;
}

int CObjCursor::SetPageBounds(const LRect& rect, int dx)
{
    // Converting a copy leaves the caller's rectangle in page coordinates.
    LRect box = rect;
    PageToStaveRect(box);
    return SetBounds(box, dx);
}

int CObjCursor::SetHidden(int mode)
{
    std::uint8_t* record = GetObject();
    if (record == nullptr)
        return -1;
    std::uint8_t& flags = headerOf(record)->m_bFlags;
    // Read before the switch, so that setting, clearing and toggling all return the earlier state.
    const int was = (flags & kObjHidden) != 0 ? 1 : 0;
    switch (mode) {
    case 0:
        flags &= static_cast<std::uint8_t>(~kObjHidden);
        break;
    case 1:
        flags |= kObjHidden;
        break;
    case 2:
        flags ^= kObjHidden;
        break;
    default:
        break;
    }
    return was;
}

bool CObjCursor::fitsStream(int size) const
{
    std::uint8_t* stave = GetStave();
    // A record may end exactly at the used bytes: with 100 used, offset 80 takes a size of 20 but
    // not 21.
    return stave != nullptr && m_nPos >= 0 && m_nPos + size <= StaveHeaderOf(stave)->m_nUsed;
}

int CObjCursor::ClearObject(std::uint32_t tag, int size)
{
    // The size must cover the header stamped below and fit the one-byte size field. A detached
    // buffer carries no length of its own, so the caller must not pass more than it holds.
    if (size < static_cast<int>(sizeof(PartRecordHeader)) || size > 255)
        return 0;
    std::uint8_t* record = m_pDetached;
    if (record == nullptr) {
        // A record just opened may still be zeroes, so its own size byte
        // cannot bound it: the stream can.
        if (!fitsStream(size))
            return 0;
        record = StaveStreamOf(GetStave()) + m_nPos;
    }
    std::memset(record, 0, size);
    // Tag and size are written after the zeroing, which would otherwise wipe them out.
    SetTagValue(record, tag);
    RecordHeaderOf(record).m_bSize = static_cast<std::uint8_t>(size);
    return 1;
}

// ---- Walking the stream -------------------------------------------------------------

int CObjCursor::Next()
{
    std::uint8_t* stave = GetStave();
    if (stave == nullptr) {
        m_nPos = -1;
        return -1;
    }
    // From -1 the walk lands on offset 0 without testing the record there.
    if (m_nPos < 0) {
        m_nPos = 0;
        return m_nPos;
    }
    const StreamView stream(stave);
    m_nPos = stream.Step(m_nPos);
    // The position is now -1, so a further call would start again at offset 0; callers have to
    // stop at the first -1.
    if (m_nPos < 0)
        return -1;
    return stream.EndsWalk(m_nPos) ? -1 : m_nPos;
}

int CObjCursor::FindNext(std::uint32_t tag)
{
    // The walk looks at the stream even when a detached record is set, so a
    // cursor that holds one still finds the records of its stave.
    for (;;) {
        const int offset = Next();
        if (offset < 0)
            return -1;
        const std::uint8_t* record = StreamRecordAt(offset);
        // A step can reach a record whose size is below the header's or runs past the used bytes;
        // the search ends there instead of reading it.
        if (record == nullptr) {
            m_nPos = -1;
            return -1;
        }
        if (tagMatches(record, tag))
            return offset;
    }
}

int CObjCursor::findByBox(int x, int y, std::uint32_t tag, int dx, int dy, bool edgesIncluded)
{
    // The walk of FindNext over the stave's stream, the stave looked up once:
    // clicks test every record of a full stave.
    m_nPos = 0;
    std::uint8_t* stave = GetStave();
    if (stave == nullptr) {
        m_nPos = -1;
        return -1;
    }
    const StreamView stream(stave);
    for (int pos = 0;;) {
        // Stepping before testing is what keeps the record at offset 0 from ever being a hit.
        pos = stream.Step(pos);
        if (pos < 0 || stream.EndsWalk(pos)) {
            // Holds -1 after an ordinary end, or the offset of the record with size byte 0, just
            // as Next leaves it.
            m_nPos = pos;
            return -1;
        }
        const std::uint8_t* record = stream.Record(pos);
        if (record == nullptr) {
            m_nPos = -1;
            return -1;
        }
        // With tag 0 the part records pass the tag test, so the box test is still needed before
        // m_rcBox is read.
        if (!tagMatches(record, tag) || !hasBox(record))
            continue;
        const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
        const int left = box.left - dx;
        const int right = box.right + dx;
        const int top = box.top - dy;
        const int bottom = box.bottom + dy;
        // A box from 10 to 20 widened by a dx of 2 takes 8 <= x < 22 in FindNear, while FindAt
        // takes 10 <= x <= 20 on the same box.
        const bool inside = edgesIncluded ? left <= x && x <= right && top <= y && y <= bottom
                                          : left <= x && x < right && top <= y && y < bottom;
        if (inside) {
            m_nPos = pos;
            return pos;
        }
    }
}

int CObjCursor::FindAt(int x, int y, std::uint32_t tag)
{
    return findByBox(x, y, tag, 0, 0, true);
}

int CObjCursor::FindNear(int x, int y, std::uint32_t tag, int dx, int dy)
{
    return findByBox(x, y, tag, dx, dy, false);
}

int CObjCursor::FindNearPoint(int pageX, int pageY, std::uint32_t tag, int dx, int dy)
{
    const SPoint point = PageToStave(pageX, pageY);
    return FindNear(point.x, point.y, tag, dx, dy);
}

int CObjCursor::FindChordDiagramAt(int pageX, int pageY)
{
    const SPoint point = PageToStave(pageX, pageY);
    return FindAt(point.x, point.y, ObjTag("guch"));
}

// The record at the current position takes part in the search, and the position ends on the match
// or at -1. With records at 0, 40, 60 and 90, matches at 40 and 90 and an `offset` of 90, the
// result is 40.
int CObjCursor::FindLastBefore(int offset, std::uint32_t tag)
{
    int found = -1;
    int at = m_nPos >= 0 ? m_nPos : Next();
    while (at >= 0 && at < offset) {
        const std::uint8_t* record = StreamRecordAt(at);
        if (record == nullptr)
            break;
        if (tagMatches(record, tag))
            found = at;
        at = Next();
    }
    m_nPos = found;
    return found;
}

int CObjCursor::DeleteAt(int x, int y, std::uint32_t tag)
{
    const SPoint point = PageToStave(x, y);
    // FindAt leaves the position on the hit, and that is where Discard removes a stream record.
    if (FindAt(point.x, point.y, tag) < 0)
        return 0;
    Discard();
    return 1;
}

// ---- Changing the stream ------------------------------------------------------------

namespace
{

// Stores the box of a record just opened: an empty rectangle is widened on
// every side by a quarter of the stave's height, which becomes the anchor dx.
void setNewBox(std::uint8_t* record, LRect rect, int staveHeight)
{
    if (!hasBox(record))
        return;
    int dx = 0;
    // With a stave height of 40 the quarter is 10, so a point rectangle at (100, 50) becomes 90 to
    // 110 by 40 to 60. Left plus the anchor dx of 10 gives back the original x of 100.
    if (rect.IsEmpty()) {
        const int quarter = staveHeight >> 2;
        rect = {rect.left - quarter, rect.top - quarter, rect.right + quarter,
                rect.bottom + quarter};
        dx = quarter;
    }
    headerOf(record)->m_rcBox = ToSRect(rect);
    headerOf(record)->m_nAnchorDx = static_cast<std::int16_t>(dx);
}

// A record has to hold its header, and its length has to fit the one-byte size field.
bool isRecordSize(int size)
{
    return size >= static_cast<int>(sizeof(PartRecordHeader)) && size <= 255;
}

} // namespace

int CObjCursor::InsertAt(const LRect& pageRect, std::uint32_t tag, int size)
{
    // Without a stave the old position comes back unchanged rather than -1, so the result alone
    // does not prove an insertion.
    if (GetStave() == nullptr)
        return m_nPos;
    LRect rect = pageRect;
    // Converted before the space is opened, because the stave-relative left edge is what selects
    // the place in the stream.
    const int height = PageToStaveRect(rect);
    ScoreContext* context = GetContext();
    if (!isRecordSize(size) || InsertSpaceAtX(context, m_nCursor, rect.left, size) == nullptr) {
        m_nPos = -1;
        return -1;
    }
    // InsertSpaceAtX chooses the place itself, so the new record's offset has to be asked of the
    // ScoreCursor.
    const int offset = GetObjectOffset(context, m_nCursor);
    m_nPos = offset;
    // The reset must come first, since it points the slot back at the stream's start and would
    // undo SetIterOffset.
    ResetIteration();
    SetIterOffset(offset);
    ClearObject(tag, size);
    // The stave is looked up again because opening space may have moved its block. The box is
    // stored after ClearObject, which zeroes the whole record.
    setNewBox(StaveStreamOf(GetStave()) + offset, rect, height);
    return offset;
}

// `type` is only checked to be a known row; the tag stamped on the record comes from `tag`.
int CObjCursor::InsertAtCurrent(const LRect& pageRect, std::uint32_t tag, int size, int type)
{
    // Nothing goes before the stave-begin object.
    if (GetStave() == nullptr || m_nPos <= 0 || StreamRecordAt(m_nPos) == nullptr ||
        GetObjectTypeTag(type) == nullptr || !isRecordSize(size))
        return -1;
    LRect rect = pageRect;
    const int height = PageToStaveRect(rect);
    ScoreContext* context = GetContext();
    // InsertObjectSpace receives no offset, so the iteration slot has to name the current record
    // before the call.
    SetIterOffset(m_nPos);
    if (InsertObjectSpace(context, m_nCursor, size) == nullptr)
        return -1;
    const int offset = GetObjectOffset(context, m_nCursor);
    m_nPos = offset;
    ResetIteration();
    SetIterOffset(offset);
    ClearObject(tag, size);
    setNewBox(StaveStreamOf(GetStave()) + offset, rect, height);
    return offset;
}

int CObjCursor::RemoveObject(int n)
{
    if (m_pDetached != nullptr)
        return 0;
    const std::uint8_t* record = StreamRecordAt(m_nPos);
    if (record == nullptr)
        return 0;
    // Only -1 reads the record's own size. Another count is passed on as given, so it must end on
    // a record boundary or later walks would read sizes from the middle of a record.
    if (n == -1)
        n = RecordSizeOf(record);
    if (n <= 0)
        return 0;
    // As with insertion, the slot tells DeleteObjectSpace where to work.
    SetIterOffset(m_nPos);
    if (DeleteObjectSpace(GetContext(), m_nCursor, n) == nullptr)
        return 0;
    // The offset no longer names the removed record, and the reset takes the slot's pointer off
    // the bytes that were there.
    m_nPos = -1;
    ResetIteration();
    return 1;
}

// A borrowed detached record is only let go; its memory stays with its owner.
int CObjCursor::Discard()
{
    if (m_pDetached != nullptr) {
        release();
        return 1;
    }
    if (m_nPos < 0)
        return 0;
    return RemoveObject(-1);
}

int CObjCursor::CreateDetached(std::uint32_t tag, int size)
{
    release();
    if (!isRecordSize(size))
        return 0;
    // The trailing parentheses zero the buffer, and nothrow turns a failed allocation into the
    // return of 0 below.
    std::uint8_t* record = new (std::nothrow) std::uint8_t[size]();
    if (record == nullptr)
        return 0;
    // Unbinding waits until the allocation has succeeded, so a failure keeps the score binding,
    // although the earlier detached record is already gone.
    m_pScore = nullptr;
    m_nCursor = -1;
    m_nPos = -1;
    m_pDetached = record;
    m_nOwnFlags = kOwned;
    // Needs m_pDetached set, since ClearObject would otherwise look for the record in a stave.
    ClearObject(tag, size);
    return 1;
}

int CObjCursor::SetDetached(std::uint8_t* record)
{
    // Tested before release, so a null argument leaves the current detached record in place.
    if (record == nullptr)
        return 0;
    release();
    // release has cleared the ownership flag, so the caller's memory must outlive this cursor's
    // use of it. The binding to a score is kept.
    m_pDetached = record;
    return 1;
}

int CObjCursor::PasteSerialized(const std::uint8_t* data, std::size_t available, int* offset)
{
    if (offset != nullptr)
        *offset = -1;
    const int size = GetSize();
    if (data == nullptr || size <= 0 || available < static_cast<std::size_t>(size))
        return -1;
    // The temporary cursor reads a copy of the fixed part, so the data itself
    // is never written.
    std::vector<std::uint8_t> fixed(data, data + size);
    // A cursor of the same class, so the virtual calls on it treat the data as this kind.
    std::unique_ptr<CObjCursor> source = CreateNew();
    source->SetDetached(fixed.data());
    const std::uint32_t tag = TagOfRecord(data);
    if (tag != source->GetTag() || tag != GetTag())
        return -1;
    // The whole length is checked before anything is inserted, so truncated data does not leave a
    // half-filled record in the stave.
    const int length = GetSerializedSize(data, available);
    if (length < 0)
        return -1;
    LRect box;
    source->GetBounds(box);
    // The box in the data is stave-relative, while InsertAt expects page coordinates and converts
    // them back.
    StaveToPage(box);
    // InsertAt returns the old position when there is no stave, which must not be reported as a
    // new offset.
    const bool hasStave = GetStave() != nullptr;
    const int at = InsertAt(box, tag, size);
    if (offset != nullptr)
        *offset = hasStave ? at : -1;
    // The length is returned even when the insertion failed; the caller learns of that through
    // `offset`.
    return CopyFrom(*source, data);
}

// ---- The ScoreCursor's iteration slot -----------------------------------------------

void CObjCursor::ResetIteration()
{
    ScoreCursor* c = StaveCursor();
    if (c == nullptr)
        return;
    StaveIterSlot& slot = c->m_aSlots[c->m_anIndex[CD_STAVE]];
    // Every field is cleared, the chord offset included, before the pointer is set to the stream's
    // start.
    slot = StaveIterSlot{};
    slot.m_pObject = StaveStreamOf(c->m_pStave);
}

int CObjCursor::GetIterOffset() const
{
    const ScoreCursor* c = StaveCursor();
    return c != nullptr ? c->m_aSlots[c->m_anIndex[CD_STAVE]].m_nObject : -1;
}

void CObjCursor::SetIterOffset(int offset)
{
    ScoreCursor* c = StaveCursor();
    // A negative offset is ignored and the slot keeps its place.
    if (c == nullptr || offset < 0)
        return;
    StaveIterSlot& slot = c->m_aSlots[c->m_anIndex[CD_STAVE]];
    // Offset and pointer are set together so that both name the same record; the offset is stored
    // in 16 bits.
    slot.m_nObject = static_cast<std::int16_t>(offset);
    slot.m_pObject = StaveStreamOf(c->m_pStave) + offset;
}

// Without a stave the result is 0, unlike the -1 of GetIterOffset.
int CObjCursor::GetIterChordOffset() const
{
    const ScoreCursor* c = StaveCursor();
    return c != nullptr ? c->m_aSlots[c->m_anIndex[CD_STAVE]].m_nChord : 0;
}
