/*
 * Gives each single-record cursor its tag, its record size and its paste step on top of
 * CObjCursor. Tempo marks, chord diagrams and tagged symbols copy first and then, if the cursor
 * stands on a stream record, ask the score to place the result; an arpeggio sets its own box
 * instead. For the tagged cursors m_nTag drives the rest: the size is looked up by it and Insert
 * writes under it. FindEndPart and SetRatio walk forward to related records, match them by id and
 * put m_nPos back.
 */
#include "tagged_cursors.h"

#include "records/mark_records.h"
#include "records/span_records.h"
#include "score_host.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <cstddef>
#include <cstring>

namespace
{

// Placement runs only for a cursor bound to a stream record.
bool placeable(const CObjCursor& cursor)
{
    // recordLeft reads through GetObject without a null test, so this check has to come before it.
    return cursor.IsBound() && !cursor.IsDetached() && cursor.GetPos() >= 0 &&
           cursor.GetObject() != nullptr;
}

int recordLeft(const CObjCursor& cursor)
{
    return reinterpret_cast<const VovObject*>(cursor.GetObject())->m_rcBox.left;
}

// The end part of each two-part symbol start.
std::uint32_t endTagOf(std::uint32_t start)
{
    // A tag without an end part gives 0, which FindEndPart answers with -1 before any search.
    switch (start) {
    case ObjTag("dyna"):
        return ObjTag("dyn-");
    case ObjTag("slur"):
        return ObjTag("slu-");
    case ObjTag("cres"):
        return ObjTag("cre^");
    case ObjTag("acct"):
        return ObjTag("acc^");
    case ObjTag("ritt"):
        return ObjTag("rit^");
    default:
        return 0;
    }
}

} // namespace

// ---- Tempo marks ------------------------------------------------------------------------

std::uint32_t CTempoMarkCursor::GetTag() const
{
    return ObjTag("temk");
}

int CTempoMarkCursor::GetSize() const
{
    return sizeof(MetronomeRecord);
}

std::unique_ptr<CObjCursor> CTempoMarkCursor::CreateNew() const
{
    return std::make_unique<CTempoMarkCursor>();
}

int CTempoMarkCursor::CopyFrom(const CObjCursor& source, const std::uint8_t* data)
{
    const int length = CObjCursor::CopyFrom(source, data);
    // The left edge is read after the base copy, so placement works from the record as the copy
    // left it.
    if (placeable(*this))
        m_pScore->PlaceTempoMark(m_nCursor, m_nPos, recordLeft(*this), true);
    return length;
}

// ---- Arpeggios -----------------------------------------------------------------------------

std::uint32_t CArpeggioCursor::GetTag() const
{
    return ObjTag("arpg");
}

int CArpeggioCursor::GetSize() const
{
    return g_VovObjTypes[OT_ARPG].m_bSize;
}

std::unique_ptr<CObjCursor> CArpeggioCursor::CreateNew() const
{
    return std::make_unique<CArpeggioCursor>();
}

int CArpeggioCursor::CopyFrom(const CObjCursor& source, const std::uint8_t* data)
{
    if (data == nullptr || !placeable(*this))
        return GetSize();
    // The own box must be read before the copy, because its left and top are restored from here.
    // An own corner of 100, 40 and a source 12 wide and 80 high end as 100, 40, 112, 120.
    LRect own;
    GetBounds(own);
    LRect from;
    // A source without a record has no box to measure, so the resizing below is skipped.
    const bool sourceBox = source.GetObject() != nullptr;
    if (sourceBox)
        source.GetBounds(from);
    const int length = CObjCursor::CopyFrom(source, data);
    if (sourceBox)
        SetBounds({own.left, own.top, own.left + from.Width(), own.top + from.Height()}, 0);
    return length;
}

// ---- Chord diagrams -------------------------------------------------------------------------

std::uint32_t CChordDiagramCursor::GetTag() const
{
    return ObjTag("guch");
}

int CChordDiagramCursor::GetSize() const
{
    return sizeof(ChordDiagramRecord);
}

std::unique_ptr<CObjCursor> CChordDiagramCursor::CreateNew() const
{
    return std::make_unique<CChordDiagramCursor>();
}

int CChordDiagramCursor::CopyFrom(const CObjCursor& source, const std::uint8_t* data)
{
    const int length = CObjCursor::CopyFrom(source, data);
    if (placeable(*this))
        m_pScore->PlaceChordDiagram(m_nCursor, m_nPos, recordLeft(*this), true, false);
    return length;
}

// ---- Tagged cursors ------------------------------------------------------------------------

std::uint32_t CSimpleSymCursor::GetTag() const
{
    return m_nTag;
}

int CSimpleSymCursor::GetSize() const
{
    // The lowest byte of the tag becomes tag[0]; the array has no terminating zero.
    char tag[4];
    for (int i = 0; i < 4; ++i)
        tag[i] = static_cast<char>(m_nTag >> (8 * i));
    const int type = GetObjectTypeOfTag(tag);
    // A negative type must not index the table, so a tag it does not know takes the small mark's
    // size.
    return type >= 0 ? g_VovObjTypes[type].m_bSize : static_cast<int>(sizeof(SmallMarkRecord));
}

std::unique_ptr<CObjCursor> CSimpleSymCursor::CreateNew() const
{
    // The result is a plain CSimpleSymCursor even when called on a slur or tuplet cursor; only the
    // tag carries the kind over.
    return std::make_unique<CSimpleSymCursor>(m_nTag);
}

int CSimpleSymCursor::CopyFrom(const CObjCursor& source, const std::uint8_t* data)
{
    const int length = CObjCursor::CopyFrom(source, data);
    if (placeable(*this))
        m_pScore->PlaceMarkSymbol(m_nTag, m_nPos);
    return length;
}

int CSimpleSymCursor::Insert(const LRect& pageRect, int value)
{
    const int offset = InsertAt(pageRect, m_nTag, GetSize());
    if (offset <= 0)
        return offset;
    // Byte 16 exists only in records longer than 16 bytes; a shorter one is inserted without the
    // value. Only the low 8 bits are kept, so 300 is stored as 44.
    if (std::uint8_t* record = GetObject(); record != nullptr && RecordSizeOf(record) > 16)
        SmallMarkView(record).m_bValue = static_cast<std::uint8_t>(value);
    return offset;
}

int CSimpleSymCursor::FindEndPart()
{
    const std::uint32_t endTag = endTagOf(m_nTag);
    const std::uint8_t* start = GetObjectOf(m_nTag, GetSize());
    if (endTag == 0 || start == nullptr)
        return -1;
    const int id = LineView(start).m_wId;
    // The two end layouts keep the id at different offsets. idEnd is the first byte after the id,
    // and a record shorter than that is skipped instead of being read past its end.
    const bool partEnd = IsPartTagValue(endTag);
    const std::size_t idEnd =
        partEnd ? offsetof(LineGroupPartRecord, m_wId) + 2 : offsetof(LineRecord, m_wId) + 2;
    m_nSavedPos = m_nPos;
    int found = -1;
    // End parts with another id are passed over, so overlapping symbols of one kind find their own
    // ends. The first match wins.
    while (FindNext(endTag) >= 0) {
        const std::uint8_t* end = GetObject();
        if (RecordSizeOf(end) >= idEnd &&
            (partEnd ? LineGroupPartView(end).m_wId : LineView(end).m_wId) == id) {
            found = m_nPos;
            break;
        }
    }
    m_nPos = m_nSavedPos;
    return found;
}

void CSlurCursor::SetShape(int value, int flag)
{
    // Value 2 gives 0x82 with flag 0 and 0x02 with any other flag.
    if (std::uint8_t* slur = GetObjectOf(GetTag(), GetSize()))
        CurveView(slur).m_bPlayback = static_cast<std::uint8_t>(value | (flag == 0 ? 0x80 : 0));
}

void CTupletCursor::SetRatio(int a, int b)
{
    std::uint8_t* start = GetObjectOf(GetTag(), GetSize());
    if (start == nullptr)
        return;
    TupletView(start).m_abRatio[0] = static_cast<std::uint8_t>(a);
    TupletView(start).m_abRatio[1] = static_cast<std::uint8_t>(b);
    // A detached start has no stream to walk, so only its own ratio changes.
    if (IsDetached())
        return;
    // Both ids are cut to 16 unsigned bits so that a negative stored id still compares equal.
    const int id = static_cast<std::uint16_t>(TupletView(start).m_nId);
    const int saved = m_nPos;
    // There is no break at a match: one group can have several parts, and all that follow the
    // start need the new ratio.
    while (FindNext(ObjTag("tup~")) >= 0) {
        std::uint8_t* part = GetObject();
        if (RecordSizeOf(part) >= sizeof(TupletPartRecord) &&
            static_cast<std::uint16_t>(TupletPartView(part).m_nId) == id) {
            TupletPartView(part).m_abRatio[0] = static_cast<std::uint8_t>(a);
            TupletPartView(part).m_abRatio[1] = static_cast<std::uint8_t>(b);
        }
    }
    m_nPos = saved;
}
