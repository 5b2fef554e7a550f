/*
 * Walks, searches and edits the tagged records in the stave a cursor has selected. The public
 * cursor functions first resolve the cursor to a Stave view, whose iteration slot holds the
 * current position. Stepping and seeking move that position, and insertion and deletion then work
 * at it, so a caller positions first and edits second. Growing may move the block, so the view has
 * to be looked up again afterwards. Edits keep the used, free and last-object counts in step and
 * then shift the cursors that point into the stave.
 */
#include "object_stream.h"

#include "chord_group.h"
#include "page_resolution.h"
#include "records/span_records.h"
#include "score_cursor.h"
#include "score_header.h"
#include "stave_cursors.h"
#include "store/records/record_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// The stave selected in a cursor, with its iteration slot.
struct Stave {
    // These pointers lead into the cursor and its stave block, so a view taken before the block is
    // resized must not be used after it.
    ScoreCursor* cursor;
    StaveHeader* header;
    std::uint8_t* stream;
    StaveIterSlot* slot;

    int last() const { return header->m_nLastObject; }
    int used() const { return header->m_nUsed; }

    // Whether a record with a known tag begins at `offset` within the stream.
    bool knownAt(int offset) const
    {
        // Five bytes must fit: the four tag characters and the size byte after them.
        return offset >= 0 && offset + 5 <= used() && GetObjectType(stream + offset) >= 0;
    }
    std::uint8_t* at(int offset) const { return stream + offset; }
    void makeCurrent(int offset) const
    {
        // The slot keeps the position twice, as offset and as pointer, so both are set together.
        slot->m_nObject = static_cast<std::int16_t>(offset);
        slot->m_pObject = stream + offset;
    }
    std::uint8_t* current() const
    {
        // The address is worked out from the offset each time, so a stored pointer left over from
        // a moved block does no harm here.
        const int offset = slot->m_nObject;
        return offset >= 0 && offset <= used() ? stream + offset : nullptr;
    }
    // At least 1, so that a record with size 0 cannot stop a walk from advancing.
    int sizeAt(int offset) const { return std::max<int>(RecordSizeOf(stream + offset), 1); }
};

bool selectedStave(ScoreContext* context, int cursor, Stave& out)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE)
        return false;
    out = {c, StaveHeaderOf(c->m_pStave), StaveStreamOf(c->m_pStave),
           &c->m_aSlots[c->m_anIndex[CD_STAVE]]};
    return true;
}

// Steps from the current object by `step` bytes, then byte by byte, to the
// next known tag up to the stave-end object.
std::uint8_t* stepFrom(const Stave& s, int step)
{
    const int from = s.slot->m_nObject;
    if (from >= s.last())
        return nullptr;
    // The previous object is recorded before the search, so it changes even when no further record
    // is found and the current one stays.
    s.slot->m_nPrevObject = static_cast<std::int16_t>(from);
    // From a 24-byte record at 18 the search starts at 42; if the next known tag begins at 44, the
    // two bytes between are skipped.
    const int offset = NextKnownRecord(s.stream, s.used(), s.last(), from + step);
    if (offset < 0)
        return nullptr;
    s.makeCurrent(offset);
    return s.at(offset);
}

// Steps from the current object to the next record (NextObject).
std::uint8_t* nextFrom(const Stave& s)
{
    return s.current() != nullptr ? stepFrom(s, s.sizeAt(s.slot->m_nObject)) : nullptr;
}

// Steps from the current object past its chord to the next chord-level
// record (NextChord).
std::uint8_t* nextChordFrom(const Stave& s)
{
    if (s.current() == nullptr)
        return nullptr;
    const int from = s.slot->m_nObject;
    // The chord's size is limited to the bytes before the stave-end object. At or past that object
    // stepFrom refuses whatever the step, so 1 is just a filler.
    const int step = from < s.last() ? GetChordSize(s.at(from), s.last() - from) : 1;
    std::uint8_t* object = stepFrom(s, step);
    if (object == nullptr)
        return nullptr;
    // The new object is stored as the chord whatever its kind, which is why GetCurrentChord checks
    // the tag. Stem and note belong to the chord just left, so they go back to 0, meaning none
    // chosen.
    s.slot->m_nPrevChord = s.slot->m_nChord;
    s.slot->m_nChord = s.slot->m_nObject;
    s.slot->m_nStem = 0;
    s.slot->m_nNote = 0;
    return object;
}

// The x of the record at `offset` (GetObjectXAt).
int objectXAt(const Stave& s, int offset)
{
    if (offset < 0 || offset + 16 > s.used())
        return -1;
    const std::uint8_t* object = s.at(offset);
    if (TagSuffixOf(object) == '^') {
        // A "^" record stores just a distance, so its x needs the start record: left 120 and
        // distance 35 give 155. The cast may turn id 40000 into -25536, which FindSpanStartLeft
        // masks back to 40000.
        const int start =
            FindSpanStartLeft(s.cursor->m_pStave, reinterpret_cast<const char*>(object),
                              static_cast<std::int16_t>(LineGroupPartView(object).m_wId));
        return start + LineGroupPartView(object).m_nDx;
    }
    return GetObjectX(object);
}

int offsetIfTag(const Stave& s, int offset, const char* tag, const char* altTag = nullptr)
{
    if (offset < 0 || offset + 4 > s.used())
        return -1;
    const std::uint8_t* object = s.at(offset);
    return HasTag(object, tag) || (altTag && HasTag(object, altTag)) ? offset : -1;
}

// Whether the seek by x counts the object at `offset` as not left of x.
bool reachesX(const Stave& s, int offset, int x)
{
    int threshold = x;
    // With this flag set, objects up to a quarter of the staff height left of x count too: for
    // height 40 and x 200, those from 190 on.
    if (s.cursor->m_pScorePart->m_bFlags2 & 0x08) {
        const SRect& rc = s.header->m_rcStaff;
        threshold = x - (rc.bottom - rc.top) / 4;
    }
    return objectXAt(s, offset) >= threshold;
}

// At the stave-end object: it stays current and is the result only when its
// x plus the resolution unit reaches x.
std::uint8_t* endOfSeek(const Stave& s, int x)
{
    s.makeCurrent(s.last());
    return objectXAt(s, s.last()) + g_nResUnit >= x ? s.at(s.last()) : nullptr;
}

} // namespace

// ---- Iteration ------------------------------------------------------------------

int NextKnownRecord(const std::uint8_t* stream, int used, int last, int offset)
{
    for (offset = std::max(offset, 0); offset <= last && offset + 5 <= used; ++offset)
        if (GetObjectType(stream + offset) >= 0)
            return offset;
    return -1;
}

int NextRecordOffset(const std::uint8_t* stream, int used, int last, int offset)
{
    if (offset < 0 || offset >= last || offset + 5 > used)
        return -1;
    return NextKnownRecord(stream, used, last,
                           offset + std::max<int>(RecordSizeOf(stream + offset), 1));
}

std::uint8_t* FirstObject(ScoreContext* context, int cursor)
{
    Stave s;
    if (!selectedStave(context, cursor, s))
        return nullptr;
    *s.slot = StaveIterSlot{};
    // The slot was cleared first, so starting a walk or seek here also forgets the earlier chord,
    // stem and note.
    s.makeCurrent(0);
    return s.at(0);
}

std::uint8_t* NextObject(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? nextFrom(s) : nullptr;
}

std::uint8_t* NextChord(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? nextChordFrom(s) : nullptr;
}

std::uint8_t* GetCurrentObject(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? s.current() : nullptr;
}

std::uint8_t* GetObjectStream(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? s.stream : nullptr;
}

int GoToObject(ScoreContext* context, int cursor, int offset)
{
    Stave s;
    if (!selectedStave(context, cursor, s))
        return -1;
    // The object being left must be a known record as well as the target; otherwise the cursor
    // falls back to offset 0. On success the previous object becomes the target itself.
    if (s.knownAt(s.slot->m_nObject) && offset <= s.last() && s.knownAt(offset)) {
        s.makeCurrent(offset);
        s.slot->m_nPrevObject = static_cast<std::int16_t>(offset);
        return offset;
    }
    s.makeCurrent(0);
    return -1;
}

int NextObjectOffset(ScoreContext* context, int cursor)
{
    Stave s;
    if (!selectedStave(context, cursor, s))
        return -1;
    if (s.knownAt(s.slot->m_nObject) && nextFrom(s) != nullptr)
        return s.slot->m_nObject;
    // Unlike NextObject, a failed step returns the cursor to the first object, so a loop that ran
    // to the end can start over.
    s.makeCurrent(0);
    return -1;
}

int NextObjectOffsetWhere(ScoreContext* context, int cursor, void* visit,
                          bool (*stop)(void* visit, const std::uint8_t* stream, int offset))
{
    Stave s;
    if (!selectedStave(context, cursor, s))
        return -1;
    // Every record stepped to has a known tag: only the first object is
    // checked, as NextObjectOffset checks it.
    if (s.knownAt(s.slot->m_nObject)) {
        while (stepFrom(s, s.sizeAt(s.slot->m_nObject)) != nullptr)
            if (stop(visit, s.stream, s.slot->m_nObject))
                return s.slot->m_nObject;
    }
    s.makeCurrent(0);
    return -1;
}

int NextChordOffset(ScoreContext* context, int cursor)
{
    Stave s;
    if (!selectedStave(context, cursor, s) || !s.knownAt(s.slot->m_nObject))
        return -1;
    // On -1 the cursor stays where it was, not at the first object; FindObjectFromX therefore
    // resets it itself.
    return nextChordFrom(s) != nullptr ? s.slot->m_nObject : -1;
}

int GetObjectOffset(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? s.slot->m_nObject : -1;
}

int GetCurrentChord(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? offsetIfTag(s, s.slot->m_nChord, "vrte", "grcn")
                                             : -1;
}

int GetCurrentStem(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? offsetIfTag(s, s.slot->m_nStem, "stem") : -1;
}

int GetCurrentNote(ScoreContext* context, int cursor)
{
    Stave s;
    return selectedStave(context, cursor, s) ? offsetIfTag(s, s.slot->m_nNote, "not~") : -1;
}

int SetChordStemNote(ScoreContext* context, int cursor, int chord, int stem, int note)
{
    Stave s;
    if (!selectedStave(context, cursor, s) || !s.knownAt(s.slot->m_nObject))
        return -1;
    GoToObject(context, cursor, chord);
    // The three positions are cleared, then set in order as each passes its tag check. With a
    // valid chord and stem but a wrong note, the result is 0, yet chord and stem stay set.
    s.slot->m_nChord = s.slot->m_nStem = s.slot->m_nNote = 0;
    if (offsetIfTag(s, chord, "vrte", "grcn") < 0)
        return 0;
    s.slot->m_nChord = static_cast<std::int16_t>(chord);
    if (offsetIfTag(s, stem, "stem") < 0)
        return 0;
    s.slot->m_nStem = static_cast<std::int16_t>(stem);
    if (offsetIfTag(s, note, "not~") < 0)
        return 0;
    s.slot->m_nNote = static_cast<std::int16_t>(note);
    return chord;
}

int SetStaveIterator(ScoreContext* context, int cursor, int prevChord, int chord, int stem,
                     int note, int prevObject, int offset)
{
    Stave s;
    if (!selectedStave(context, cursor, s))
        return 0;
    s.slot->m_nPrevChord = static_cast<std::int16_t>(prevChord);
    s.slot->m_nChord = static_cast<std::int16_t>(chord);
    s.slot->m_nStem = static_cast<std::int16_t>(stem);
    s.slot->m_nNote = static_cast<std::int16_t>(note);
    s.slot->m_nPrevObject = static_cast<std::int16_t>(prevObject);
    s.makeCurrent(offset);
    return 1;
}

int FindChordOfStem(ScoreContext* context, int cursor, int offset)
{
    Stave s;
    if (!selectedStave(context, cursor, s) || offsetIfTag(s, offset, "stem") < 0)
        return -1;
    // Records carry just their own size, so there is no way to step backwards by record; each
    // earlier byte is tested for the tag.
    for (int at = offset - 1; at >= 0; --at)
        if (offsetIfTag(s, at, "vrte") >= 0)
            return at;
    return -1;
}

int FindNearestObject(ScoreContext* context, int cursor, int offset)
{
    Stave s;
    if (offset < 0 || !selectedStave(context, cursor, s))
        return offset;
    for (int distance = 0; distance <= offset; ++distance) {
        // An offset at or past the used bytes comes back unchanged, and running off the end later
        // gives 0. At equal distance the later record wins: from 50, with records at 47 and 53,
        // the result is 53.
        if (offset + distance >= s.used())
            return distance == 0 ? offset : 0;
        if (s.knownAt(offset + distance))
            return offset + distance;
        if (s.knownAt(offset - distance))
            return offset - distance;
    }
    return 0;
}

// ---- Positions and searches by x --------------------------------------------------

int GetObjectX(const void* object)
{
    const auto* header = static_cast<const VovObject*>(object);
    if (IsPartTag(header->m_szTag))
        return -1;
    return header->m_rcBox.left + header->m_nAnchorDx;
}

int GetObjectXAt(ScoreContext* context, int cursor, int offset)
{
    Stave s;
    return selectedStave(context, cursor, s) ? objectXAt(s, offset) : -1;
}

int FindSpanStartLeft(std::uint8_t* staveBlock, const char* tag, int id)
{
    const StaveHeader* header = StaveHeaderOf(staveBlock);
    const std::uint8_t* stream = StaveStreamOf(staveBlock);
    // The id word at 16 ends at byte 18, so that much must lie within the used bytes. The walk
    // goes by size alone, hence the stop at size 0.
    for (int offset = 0; offset + 18 <= header->m_nUsed;) {
        const std::uint8_t* object = stream + offset;
        if (RecordSizeOf(object) == 0)
            break;
        // Three characters let "sfz^" find its "sfzd"; excluding the "^" suffix keeps a middle
        // part from matching itself or its siblings.
        if (std::memcmp(object, tag, 3) == 0 && TagSuffixOf(object) != '^' &&
            LineGroupStartView(object).m_wId == (id & 0xFFFF))
            return reinterpret_cast<const VovObject*>(object)->m_rcBox.left;
        offset += RecordSizeOf(object);
    }
    return -1;
}

std::uint8_t* SeekObjectAtX(ScoreContext* context, int cursor, int x)
{
    Stave s;
    if (FirstObject(context, cursor) == nullptr || !selectedStave(context, cursor, s))
        return nullptr;
    if (x < objectXAt(s, 0))
        return nullptr;
    for (int offset = 0;;) {
        if (offset >= s.last())
            return endOfSeek(s, x);
        // The first object can be the result here, unlike in FindObjectFromX. Records ending in
        // "~" have x -1, so a threshold of 0 or more passes over them.
        if (reachesX(s, offset, x)) {
            s.makeCurrent(offset);
            return s.at(offset);
        }
        if (nextFrom(s) == nullptr)
            return endOfSeek(s, x);
        offset = s.slot->m_nObject;
    }
}

std::uint8_t* SeekChordNearX(ScoreContext* context, int cursor, int x)
{
    Stave s;
    if (FirstObject(context, cursor) == nullptr || !selectedStave(context, cursor, s))
        return nullptr;
    int best = -1;
    int bestPrevious = 0;
    int bestDistance = 0;
    for (int previous = 0, offset = 0; offset < s.last();) {
        const std::uint8_t* object = s.at(offset);
        if (HasTag(object, "vrte")) {
            const SRect& box = reinterpret_cast<const VovObject*>(object)->m_rcBox;
            const int distance = std::abs((box.left + box.right) / 2 - x);
            // This relies on chords running left to right: once the distance to a centre grows
            // past the best, later chords are taken to be farther still.
            if (best >= 0 && distance > bestDistance)
                break;
            // Boxes may overlap, so the nearest centre decides: for x 138, boxes 100 to 140 and
            // 130 to 170 have distances 18 and 12, and the second wins. A tie keeps the earlier
            // chord.
            if (box.left <= x && x <= box.right && (best < 0 || distance < bestDistance)) {
                best = offset;
                bestPrevious = previous;
                bestDistance = distance;
            }
        }
        previous = offset;
        if (nextFrom(s) == nullptr)
            break;
        offset = s.slot->m_nObject;
    }
    if (best < 0)
        return endOfSeek(s, x);
    s.makeCurrent(best);
    // This is the offset of the record just before the chord, whatever its kind.
    s.slot->m_nPrevChord = static_cast<std::int16_t>(bestPrevious);
    return s.at(best);
}

int FindChordAtX(ScoreContext* context, int cursor, int x)
{
    Stave s;
    if (!selectedStave(context, cursor, s))
        return 0;
    // Boxes are in stave coordinates: with the staff's left at 80, page x 200 becomes 120.
    const int staveX = x - s.header->m_rcStaff.left;
    for (int offset = 0; offset < s.last();) {
        const std::uint8_t* object = s.at(offset);
        if (IsChordRecord(object)) {
            const SRect& box = reinterpret_cast<const VovObject*>(object)->m_rcBox;
            // The right edge is excluded, so an x on the border of two touching boxes belongs to
            // the right one.
            if (box.left <= staveX && staveX < box.right)
                return offset;
        }
        // The walk keeps its own offset and leaves the cursor's slot alone, so asking for a chord
        // does not move the current object.
        int next = offset + s.sizeAt(offset);
        while (next < s.last() && !s.knownAt(next))
            ++next;
        offset = next;
    }
    return 0;
}

// ---- Sizes ----------------------------------------------------------------------

int GetObjectSize(const void* object)
{
    return static_cast<const std::uint8_t*>(object)[4];
}

int GetObjectLength(const void* object)
{
    const auto* bytes = static_cast<const std::uint8_t*>(object);
    return IsChordRecord(bytes) ? GetChordSize(bytes, kMaxStaveSize) : RecordSizeOf(bytes);
}

// ---- Space and records ------------------------------------------------------------

std::uint8_t* InsertObjectSpace(ScoreContext* context, int cursor, int n)
{
    Stave s;
    // The stave-begin object stays first: nothing opens in front of it.
    if (!selectedStave(context, cursor, s) || n < 0 || s.current() == nullptr ||
        s.slot->m_nObject == 0)
        return nullptr;
    // Decide the growth before making any: a request that cannot fit changes
    // nothing.
    int growths = s.header->m_nFree < kStaveMinFree ? 1 : 0;
    // With 100 bytes free and 1500 wanted, one growth of 1024 gives 1124 and a second gives 2148,
    // so two are made.
    while (s.header->m_nFree + growths * kStaveGrowth < n)
        ++growths;
    if (static_cast<int>(platform::BlockSize(s.cursor->m_ahBlock[CD_STAVE])) +
            growths * kStaveGrowth >
        kMaxStaveSize)
        return nullptr;
    for (int i = 0; i < growths; ++i)
        if (GrowStave(context, cursor) == 0)
            return nullptr;
    selectedStave(context, cursor, s); // the block may have moved
    const int at = s.slot->m_nObject;
    // The tail moves with the stave-end object in it: with 500 bytes used and 24 opened at 200,
    // 300 bytes move to 224 and used becomes 524.
    std::memmove(s.at(at + n), s.at(at), s.used() - at);
    std::memset(s.at(at), 0, n);
    s.header->m_nUsed += n;
    s.header->m_nLastObject += n;
    s.header->m_nFree -= n;
    ShiftStaveCursors(*s.cursor, at, n);
    // Callers must use this address and drop record pointers taken earlier, since growth can move
    // the block.
    return s.at(at);
}

std::uint8_t* DeleteObjectSpace(ScoreContext* context, int cursor, int n)
{
    Stave s;
    if (!selectedStave(context, cursor, s) || n <= 0)
        return nullptr;
    const int at = s.slot->m_nObject;
    // Byte 4 of the stream is the size of the first record, so offsets inside it are refused.
    // Removal may run up to the stave-end object but not into it.
    if (at < s.stream[4] || at + n > s.last())
        return nullptr;
    std::memmove(s.at(at), s.at(at + n), s.used() - at - n);
    // The bytes given up at the end are cleared: with 524 used and 24 removed, offsets 500 to 523
    // become zero.
    std::memset(s.at(s.used() - n), 0, n);
    s.header->m_nUsed -= n;
    s.header->m_nLastObject -= n;
    s.header->m_nFree += n;
    ShiftStaveCursors(*s.cursor, at, -n);
    return s.at(at);
}

int GrowStave(ScoreContext* context, int cursor)
{
    Stave s;
    if (!selectedStave(context, cursor, s))
        return 0;
    const HBLOCK handle = s.cursor->m_ahBlock[CD_STAVE];
    const int oldSize = static_cast<int>(platform::BlockSize(handle));
    const int newSize = oldSize + kStaveGrowth;
    if (newSize > kMaxStaveSize)
        return 0;
    const bool grown = ResizeSelectedStave(handle, newSize);
    // The view is looked up again before anything is written through it, because the resize may
    // have moved the block.
    if (!selectedStave(context, cursor, s) || !grown)
        return 0;
    s.header->m_nFree += newSize - oldSize;
    s.header->m_nSize = static_cast<std::uint16_t>(newSize);
    // A grown block is written at its own size: its file's free bytes on
    // top could carry it past the largest block a file may hold.
    s.header->m_nFileFree = 0;
    // The text table sits at the very end of the block, so it must follow the end; otherwise it
    // would lie among the bytes just counted as free.
    MoveTrailer(s.cursor->m_pStave, oldSize, newSize, s.header->m_nTextTableLength);
    return newSize;
}

std::uint8_t* NewObject(ScoreContext* context, int cursor, int bytes, int type)
{
    // The type is checked before space is opened, so a bad one changes nothing and StampObjectType
    // gets a valid row.
    if (GetObjectTypeTag(type) == nullptr || bytes < static_cast<int>(sizeof(PartRecordHeader)))
        return nullptr;
    std::uint8_t* record = InsertObjectSpace(context, cursor, bytes);
    if (record != nullptr)
        StampObjectType(record, type);
    return record;
}

void MoveTrailer(std::uint8_t* block, int oldSize, int newSize, int tableLength)
{
    if (newSize <= oldSize)
        return;
    std::memmove(block + newSize - tableLength, block + oldSize - tableLength, tableLength);
    // Clears what the table vacated and did not overwrite. Going from 4096 to 5120 with a
    // 1500-byte table, it moves from 2596 to 3620 and 1024 bytes are cleared; a 300-byte table
    // would have all 300 cleared.
    std::memset(block + oldSize - tableLength, 0, std::min(tableLength, newSize - oldSize));
}
