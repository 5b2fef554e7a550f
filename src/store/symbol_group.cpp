/*
 * Binds the scattered records of one symbol together as object cursors, either a start with its
 * parts or a start with one end record. A group is built by finding the start and letting Collect
 * gather the parts that carry its id; the other methods then work over m_aMembers, with element 0
 * as the start and the source of score and cursor. Fields and IsStart are the points where a
 * derived kind changes the layout that Collect and Renumber use. After elements are added or
 * removed, Renumber must run before the records' ids, counts and indexes agree again.
 */
#include "symbol_group.h"

#include "group_records.h"
#include "native_bytes.h"
#include "records/span_records.h"
#include "score_host.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// The least a part may measure in serialised data; GetSerializedSize wants this many bytes present
// before it reads a part's size.
constexpr int kPartHeader = sizeof(PartRecordHeader);

// Start and part tags of one kind differ only in the last letter, as "pedd" and "ped^" do.
bool sameFirstThree(const std::uint8_t* a, const std::uint8_t* b)
{
    return std::memcmp(a, b, 3) == 0;
}

// A start record that carries an id and a count.
bool holdsStartFields(const std::uint8_t* record)
{
    // Accepts null, and makes sure the record reaches past the count field, so groupIdOf and
    // startCount may read it afterwards without a check of their own.
    return record != nullptr && !IsPartTag(reinterpret_cast<const char*>(record)) &&
           RecordSizeOf(record) >= kStartCountAt + 2;
}

std::uint16_t groupIdOf(const std::uint8_t* start)
{
    return ReadNative<std::uint16_t>(start + kStartIdAt);
}

} // namespace

// ---- Construction ---------------------------------------------------------------------

CSymbolGroup::CSymbolGroup(IScoreHost* score, int cursor, int offset, std::uint32_t tag)
{
    const CObjCursor at(score, cursor, offset);
    const std::uint8_t* record = at.GetObject();
    if (record == nullptr || at.IsDetached())
        return;
    // The id is a 16-bit value at byte 10, so a part needs at least 12 bytes before it is read.
    if (IsPartTagValue(tag) && TagOfRecord(record) == tag && RecordSizeOf(record) >= 12) {
        const std::uint16_t id = LineGroupPartView(record).m_wId;
        CObjCursor walker(score, cursor, 0);
        for (int found = walker.FindNext(0); found >= 0; found = walker.FindNext(0)) {
            const std::uint8_t* start = walker.GetObject();
            if (holdsStartFields(start) && sameFirstThree(start, record) && groupIdOf(start) == id) {
                // Offset, tag and record move to the start together, so that the tag test after
                // the loop holds for the start.
                offset = found;
                tag = TagOfRecord(start);
                record = start;
                break;
            }
        }
    }
    // A part whose start was not found still passes this test, but Collect rejects it as a start
    // and bindStart empties the group. During this constructor the virtual calls in Collect reach
    // this class's own Fields and IsStart, so a derived kind with another layout has to bind from
    // its own constructor.
    if (TagOfRecord(record) == tag)
        bindStart(score, cursor, offset);
}

// Leaves the elements at offset -1 for a derived kind to fill. The count must not be negative,
// since the cast would turn it into a huge size.
CSymbolGroup::CSymbolGroup(IScoreHost* score, int cursor, int count)
    : m_aMembers(static_cast<std::size_t>(count), CObjCursor(score, cursor, -1))
{
}

void CSymbolGroup::bindStart(IScoreHost* score, int cursor, int offset)
{
    m_aMembers.assign(1, CObjCursor(score, cursor, offset));
    // Collect leaves element 0 in place when it fails, so the group is emptied here to read as
    // unbound.
    if (Collect() == 0)
        m_aMembers.clear();
}

IScoreHost* CSymbolGroup::score() const
{
    return m_aMembers.empty() ? nullptr : m_aMembers.front().GetScore();
}

int CSymbolGroup::cursor() const
{
    return m_aMembers.empty() ? -1 : m_aMembers.front().GetCursor();
}

CSymbolGroup::PartFields CSymbolGroup::Fields() const
{
    // The values follow the member order of PartFields: suffix, wide count, id offset, index
    // offset, wide index.
    return {'^', true, kPartIdAt, kPartIndexAt, true};
}

bool CSymbolGroup::IsStart(const std::uint8_t* record) const
{
    return holdsStartFields(record);
}

int CSymbolGroup::startCount(const std::uint8_t* start) const
{
    // The width matters: bytes 5 and 1 on a little-endian machine read as 261 when wide and as 5
    // when narrow.
    return Fields().m_bWideCount ? ReadNative<std::uint16_t>(start + kStartCountAt) : start[kStartCountAt];
}

std::uint32_t CSymbolGroup::partTag(const std::uint8_t* start) const
{
    // The mask keeps the first three letters in the low bytes and the suffix goes into the top
    // one, so "pedd" becomes "ped^". The cast to unsigned char prevents a sign extension over the
    // other letters.
    return (TagOfRecord(start) & 0x00FFFFFFu) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(Fields().m_cPartSuffix)) << 24;
}

// ---- Numbering and collection -----------------------------------------------------------

int CSymbolGroup::Collect()
{
    if (m_aMembers.empty())
        return 0;
    const CObjCursor& first = m_aMembers.front();
    const std::uint8_t* start = first.GetObject();
    if (first.IsDetached() || !IsStart(start))
        return 0;
    const PartFields fields = Fields();
    const int count = startCount(start);
    const std::uint32_t tag = partTag(start);
    const std::uint16_t id = groupIdOf(start);
    // Drops parts from an earlier collection, so Collect can be called again after the stream or
    // element 0 has changed.
    m_aMembers.resize(1);
    // The walker is a copy of element 0 and moves on from there, so parts stored before the start
    // are not found.
    CObjCursor walker(m_aMembers.front());
    // A count of 3 allows the start and two parts; a count of 0 or 1 ends the loop before any
    // search. When fewer parts exist, the result is smaller than the stored count.
    while (GetCount() < count && walker.FindNext(tag) >= 0) {
        const std::uint8_t* part = walker.GetObject();
        if (RecordSizeOf(part) >= fields.m_nPartId + 2 &&
            ReadNative<std::uint16_t>(part + fields.m_nPartId) == id)
            m_aMembers.push_back(walker);
    }
    return GetCount();
}

int CSymbolGroup::Renumber()
{
    std::uint8_t* start = GetFirstObject();
    if (!IsStart(start))
        return GetCount();
    const PartFields fields = Fields();
    // The new id is written before it is read back for the parts. A detached start takes none, so
    // its parts receive the 0 it holds.
    if (groupIdOf(start) == 0 && !m_aMembers.front().IsDetached())
        WriteNative<std::uint16_t>(start + kStartIdAt, score()->TakeGroupId());
    const std::uint16_t id = groupIdOf(start);
    if (fields.m_bWideCount)
        WriteNative<std::uint16_t>(start + kStartCountAt, static_cast<std::uint16_t>(GetCount()));
    else
        start[kStartCountAt] = static_cast<std::uint8_t>(GetCount());
    for (int i = 1; i < GetCount(); ++i) {
        std::uint8_t* part = m_aMembers[static_cast<std::size_t>(i)].GetObject();
        const int indexEnd = fields.m_nPartIndex + (fields.m_bWideIndex ? 2 : 1);
        // The part must hold both fields: with a 16-bit id at 10 and a 16-bit index at 12 that
        // means 14 bytes. A part that is too short is skipped but still uses up its index.
        if (part == nullptr || RecordSizeOf(part) < std::max(indexEnd, fields.m_nPartId + 2))
            continue;
        WriteNative<std::uint16_t>(part + fields.m_nPartId, id);
        if (fields.m_bWideIndex)
            WriteNative<std::uint16_t>(part + fields.m_nPartIndex, static_cast<std::uint16_t>(i));
        else
            part[fields.m_nPartIndex] = static_cast<std::uint8_t>(i);
    }
    return GetCount();
}

// ---- Serialised form --------------------------------------------------------------------

int CSymbolGroup::Serialize(std::uint8_t* buffer) const
{
    // Called with null first, this gives the buffer size for a second call. The start's count is
    // copied as stored, and GetSerializedSize multiplies it by the first part's size, so a reader
    // gets the right length only with a current count and parts of equal size.
    int length = 0;
    for (const CObjCursor& member : m_aMembers) {
        const std::uint8_t* record = member.GetObject();
        if (record == nullptr)
            continue;
        if (buffer != nullptr)
            std::memcpy(buffer + length, record, RecordSizeOf(record));
        length += RecordSizeOf(record);
    }
    return length;
}

int CSymbolGroup::Paste(const std::uint8_t* /*data*/, std::size_t /*available*/)
{
    return 0;
}

int CSymbolGroup::GetSerializedSize(const std::uint8_t* data, std::size_t available) const
{
    if (data == nullptr)
        return GetMemberSize(0);
    // The data must reach past the count field before the size byte and the count are read.
    if (available < kStartCountAt + 2)
        return -1;
    const std::size_t startSize = RecordSizeOf(data);
    if (startSize < kStartCountAt + 2 || startSize > available)
        return -1;
    const int count = ReadNative<std::uint16_t>(data + kStartCountAt);
    if (count < 2)
        return static_cast<int>(startSize);
    // The subtraction cannot wrap, as startSize was found to be no larger than available.
    if (available - startSize < kPartHeader)
        return -1;
    const std::size_t partSize = RecordSizeOf(data + startSize);
    if (partSize < kPartHeader)
        return -1;
    // At most 65534 parts of at most 255 bytes: no overflow in size_t.
    const std::size_t total = startSize + static_cast<std::size_t>(count - 1) * partSize;
    // A start of 26 bytes with count 3 and parts of 14 bytes needs 26 + 2 * 14 = 54: 60 available
    // bytes give 54, 50 give -1.
    return total <= available ? static_cast<int>(total) : -1;
}

// ---- Access -------------------------------------------------------------------------------

std::uint8_t* CSymbolGroup::GetFirstObject() const
{
    return m_aMembers.empty() ? nullptr : m_aMembers.front().GetObject();
}

CObjCursor* CSymbolGroup::GetFirstMember()
{
    return m_aMembers.empty() ? nullptr : &m_aMembers.front();
}

std::uint8_t* CSymbolGroup::GetMemberObject(int n) const
{
    // Element 0 is excluded here, unlike in GetMemberPos and GetMemberSize; the start is reached
    // through GetFirstObject.
    if (n < 1 || n >= GetCount())
        return nullptr;
    return m_aMembers[static_cast<std::size_t>(n)].GetObject();
}

int CSymbolGroup::GetMemberPos(int n) const
{
    if (n < 0 || n >= GetCount())
        return -1;
    return m_aMembers[static_cast<std::size_t>(n)].GetPos();
}

int CSymbolGroup::GetMemberSize(int n) const
{
    if (n < 0 || n >= GetCount())
        return 0;
    const std::uint8_t* record = m_aMembers[static_cast<std::size_t>(n)].GetObject();
    return record != nullptr ? RecordSizeOf(record) : 0;
}

int CSymbolGroup::SetStartPos(int offset)
{
    if (m_aMembers.empty())
        return -1;
    // Element 0 stays even when the call returns -1, so the group keeps its score and cursor and
    // can be given another offset.
    m_aMembers.resize(1);
    m_aMembers.front().SetPos(offset);
    return offset > 0 && Collect() > 0 ? offset : -1;
}

int CSymbolGroup::FindAt(int x, int y, std::uint32_t tag)
{
    if (m_aMembers.empty())
        return -1;
    // Only element 0 moves. Parts collected earlier remain in the group until Collect or
    // SetStartPos gathers those of the new start.
    CObjCursor& first = m_aMembers.front();
    const SPoint point = first.PageToStave(x, y);
    return first.FindAt(point.x, point.y, tag);
}

int CSymbolGroup::SetSelected(bool selected)
{
    for (const CObjCursor& member : m_aMembers) {
        if (std::uint8_t* record = member.GetObject()) {
            auto& flags = reinterpret_cast<VovObject*>(record)->m_bFlags;
            flags = static_cast<std::uint8_t>(selected ? flags | kObjSelected
                                                       : flags & ~kObjSelected);
        }
    }
    return GetCount();
}

int CSymbolGroup::SetHidden(int mode)
{
    if (m_aMembers.empty())
        return -1;
    // The start goes first because its former bit is the result; the results for the parts are
    // dropped.
    const int was = m_aMembers.front().SetHidden(mode);
    for (std::size_t i = 1; i < m_aMembers.size(); ++i)
        m_aMembers[i].SetHidden(mode);
    return was;
}

bool CSymbolGroup::Clear()
{
    // By offset, the last first, whatever the order of the elements.
    std::vector<CObjCursor> members = std::move(m_aMembers);
    m_aMembers.clear();
    // Removing a record shifts those behind it. With records at 100, 240 and 310, taking 310 first
    // keeps the offsets 100 and 240 valid.
    std::sort(members.begin(), members.end(),
              [](const CObjCursor& a, const CObjCursor& b) { return a.GetPos() > b.GetPos(); });
    bool all = true;
    // Discard stands before `all` in the condition, so one failure does not keep the remaining
    // records from being removed.
    for (CObjCursor& member : members)
        all = member.Discard() != 0 && all;
    return all;
}

int CSymbolGroup::SortPartOffsets()
{
    // Only the distances change places, not the records: 40, -5, 12 become -5, 12, 40.
    std::vector<std::int16_t> distances;
    for (int i = 1; i < GetCount(); ++i)
        if (const std::uint8_t* part = GetMemberObject(i);
            part != nullptr && RecordSizeOf(part) >= 10)
            distances.push_back(ReadNative<std::int16_t>(part + kPartDistanceAt));
    std::sort(distances.begin(), distances.end());
    auto next = distances.begin();
    // The same size test as in the reading loop selects the same parts, so `next` has exactly one
    // value for each write.
    for (int i = 1; i < GetCount(); ++i)
        if (std::uint8_t* part = GetMemberObject(i); part != nullptr && RecordSizeOf(part) >= 10)
            WriteNative<std::int16_t>(part + kPartDistanceAt, *next++);
    return GetCount();
}

int CSymbolGroup::RelayoutChords(int mode)
{
    int laidOut = 0;
    for (const CObjCursor& member : m_aMembers) {
        if (member.GetPos() < 0)
            continue;
        // A fresh walker from the stave's beginning is needed for each element, as the search runs
        // forward up to the element. Two elements behind the same chord lay it out twice and both
        // count.
        CObjCursor walker(member.GetScore(), member.GetCursor(), 0);
        const int chord = walker.FindLastBefore(member.GetPos(), ObjTag("vrte"));
        if (chord >= 0 && member.GetScore()->LayoutNoteColumn(chord, mode, member.GetCursor(), 0) >= 0)
            ++laidOut;
    }
    return laidOut;
}

// ---- Pairs ----------------------------------------------------------------------------------

CSymbolPair::CSymbolPair(IScoreHost* score, int cursor, int offset, std::uint32_t tag)
{
    const CObjCursor at(score, cursor, offset);
    // On a mismatch both cursors stay unbound, and FindEnd later returns 0.
    if (at.IsDetached() || TagOfRecord(at.GetObject()) != tag)
        return;
    m_Start = at;
    FindEnd();
}

int CSymbolPair::FindEnd()
{
    // Unbound first, so a failed search does not leave the end of an earlier one.
    m_End = CObjCursor();
    const std::uint8_t* start = m_Start.GetObject();
    if (start == nullptr || RecordSizeOf(start) < kStartIdAt + 2)
        return 0;
    // Swaps the last letter for "-", so "slur" looks for "slu-".
    const std::uint32_t endTag = (TagOfRecord(start) & 0x00FFFFFFu) | std::uint32_t{'-'} << 24;
    const std::uint16_t link = groupIdOf(start);
    CObjCursor walker(m_Start);
    for (int found = walker.FindNext(endTag); found >= 0; found = walker.FindNext(endTag)) {
        const std::uint8_t* end = walker.GetObject();
        // The size is tested before the link is read; an end record with another link is passed
        // over and the search continues behind it.
        if (RecordSizeOf(end) >= kStartIdAt + 2 && groupIdOf(end) == link) {
            m_End = walker;
            return 2;
        }
    }
    return 1;
}

int CSymbolPair::SetHidden(int mode)
{
    // Without a start the end is left untouched as well.
    if (m_Start.GetObject() == nullptr)
        return -1;
    const int was = m_Start.SetHidden(mode);
    m_End.SetHidden(mode);
    return was;
}
