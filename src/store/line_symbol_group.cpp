/*
 * Creates, converts, pastes and deletes line symbols kept in a stave as two records, a start and a
 * "^" end that carry the same type and extra value. Insert and ChangeKind work through a
 * CStaveRecordEdit: they insert the start, insert the end from a cursor copied off it, commit,
 * then make both the group's members and renumber. Paste checks its data and hands the work to
 * Insert, so pasted and new lines are built alike. Without members Insert fails and Paste only
 * measures, because the first member converts between stave and page coordinates.
 */
#include "line_symbol_group.h"

#include "group_records.h"
#include "platform/vov_document_block.h"
#include "records/chord_records.h"
#include "records/span_records.h"
#include "stave_record_edit.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr int kLineStartSize = sizeof(ExtenderLineRecord);
constexpr int kLineEndSize = sizeof(ExtenderPartRecord);
// The voice bits of a stem's voice byte (bit 6 marks percussion notes).
constexpr std::uint8_t kStemVoiceBits = 0x3F;
// The crescendo type (the other is a decrescendo) and the bit of the second
// accelerando.
constexpr int kCrescendoType = 1;
constexpr int kSecondAccelerando = 0x08;

bool isLineStartTag(std::uint32_t tag)
{
    return tag == ObjTag("sfzd") || tag == ObjTag("ritt") || tag == ObjTag("acct") ||
           tag == ObjTag("cres") || tag == ObjTag("all8");
}

// Keeps the low three bytes and puts '^' in the top one, so "cres" becomes "cre^". An end tag
// comes out unchanged.
std::uint32_t lineEndTagOf(std::uint32_t tag)
{
    return (tag & 0x00FFFFFFu) | std::uint32_t{'^'} << 24;
}

// The start's table value by its kind; `extra` becomes the given value of
// crescendo and octave lines.
void fillStart(ExtenderLineRecord& start, std::uint32_t tag, int type, int extra)
{
    start.m_wVariant = static_cast<std::uint16_t>(type);
    // -1 means no given value; only the cres and all8 branches replace it. A sfzd start matches no
    // branch, so its table value is not set here.
    start.m_nGivenValue = -1;
    const VovDocumentBlock& d = g_VovDocBlock;
    if (tag == ObjTag("cres")) {
        start.m_nTableValue = static_cast<std::int16_t>(
            type == kCrescendoType ? d.CrescendoStart() : d.DecrescendoStart());
        start.m_nGivenValue = static_cast<std::int16_t>(extra);
    } else if (tag == ObjTag("acct")) {
        start.m_nTableValue = static_cast<std::int16_t>(
            type == kSecondAccelerando ? d.SecondAccelerandoStart() : d.AccelerandoStart());
    } else if (tag == ObjTag("ritt")) {
        start.m_nTableValue = static_cast<std::int16_t>(d.RitardandoStart());
    } else if (tag == ObjTag("all8")) {
        start.m_nGivenValue = static_cast<std::int16_t>(extra);
    }
}

// The end's box is only a point, so the line's width has to be stored in the record as well. As
// with the start, sfzd and all8 lines get no table value.
void fillEnd(ExtenderPartRecord& end, std::uint32_t tag, int type, int extra, int width)
{
    end.m_nDx = static_cast<std::int16_t>(width);
    end.m_wVariant = static_cast<std::uint16_t>(type);
    end.m_nGivenValue = -1;
    const VovDocumentBlock& d = g_VovDocBlock;
    if (tag == ObjTag("cres")) {
        end.m_nTableValue = static_cast<std::int16_t>(type == kCrescendoType ? d.CrescendoEnd()
                                                                             : d.DecrescendoEnd());
        end.m_nGivenValue = static_cast<std::int16_t>(extra);
    } else if (tag == ObjTag("acct")) {
        end.m_nTableValue = static_cast<std::int16_t>(
            (type & kSecondAccelerando) != 0 ? d.SecondAccelerandoEnd() : d.AccelerandoEnd());
    } else if (tag == ObjTag("ritt")) {
        end.m_nTableValue = static_cast<std::int16_t>(d.RitardandoEnd());
    } else if (tag == ObjTag("all8")) {
        end.m_nGivenValue = static_cast<std::int16_t>(extra);
    }
}

} // namespace

CLineSymbolGroup::CLineSymbolGroup(IScoreHost* score, int cursor) : CSymbolGroup(score, cursor, 2)
{
}

std::unique_ptr<CLineSymbolGroup> CLineSymbolGroup::CLineSymbolGroupAt(std::uint32_t tag,
                                                                       IScoreHost* score,
                                                                       int cursor, int offset)
{
    const CObjCursor at(score, cursor, offset);
    // The offset may stand on either half of the line, so the record found there decides which tag
    // the group is opened with. `tag` itself must be the start's, as it also picks the class.
    const std::uint32_t found = TagOfRecord(at.GetObject()) == lineEndTagOf(tag) ? lineEndTagOf(tag) : tag;
    if (tag == ObjTag("all8"))
        return std::make_unique<COttavaGroup>(found, score, cursor, offset);
    return std::make_unique<CLineSymbolGroup>(found, score, cursor, offset);
}

int CLineSymbolGroup::GetSelectedStemsRect(LRect& rect, int& voice) const
{
    // Starts inside out, so that the first selected box replaces all four sides. With no selected
    // stem it stays that way, so a caller must look at the count before using it.
    rect = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    voice = -1;
    if (m_aMembers.empty())
        return 0;
    int count = 0;
    CObjCursor walker(score(), cursor(), 0);
    for (int at = walker.FindNext(ObjTag("stem")); at >= 0; at = walker.FindNext(ObjTag("stem"))) {
        const std::uint8_t* stem = walker.GetObject();
        if ((RecordHeaderOf(stem).m_bFlags & kObjSelected) == 0)
            continue;
        const LRect box = NormalizedRect(ToLRect(reinterpret_cast<const VovObject*>(stem)->m_rcBox));
        rect = {std::min(rect.left, box.left), std::min(rect.top, box.top),
                std::max(rect.right, box.right), std::max(rect.bottom, box.bottom)};
        // The masked voice lies in 0..63 and can never equal -1, so a mismatch is final: voices 1,
        // 2, 2 give 1, then -1, then still -1.
        const int stemVoice = StemView(stem).m_bVoice & kStemVoiceBits;
        if (count == 0)
            voice = stemVoice;
        else if (voice != stemVoice)
            voice = -1;
        ++count;
    }
    return count;
}

int CLineSymbolGroup::Insert(std::uint32_t tag, int type, int extra, const LRect* pageRect)
{
    if (m_aMembers.empty() || !isLineStartTag(tag))
        return -1;
    LRect rect;
    if (pageRect != nullptr) {
        rect = *pageRect;
    } else {
        // Puts the stems' common voice in `extra`, which fillStart and fillEnd store for cres and
        // all8 lines only.
        if (GetSelectedStemsRect(rect, extra) == 0)
            return -1;
        // StaveToPage converts the rectangle in place, and its result sets the widening: 32 adds 8
        // on either side.
        const int quarter = m_aMembers.front().StaveToPage(rect) / 4;
        rect.left -= quarter;
        rect.right += quarter;
    }
    // The width check and the end's place at the right bottom corner both rely on ordered edges.
    rect = NormalizedRect(rect);
    if (!IsWideEnough(rect))
        return -1;

    CStaveRecordEdit edit(score(), cursor());
    CObjCursor start(score(), cursor(), -1);
    if (edit.Insert(start, rect, tag, kLineStartSize) < 0)
        return -1;
    // The record is filled through a pointer fetched here and dropped at once; none is held across
    // the next insertion, which changes the stave again.
    fillStart(ExtenderLineView(start.GetObject()), tag, type, extra);
    CObjCursor end(start);
    if (edit.Insert(end, PointRect(rect.right, rect.bottom), lineEndTagOf(tag), kLineEndSize) < 0)
        return -1;
    edit.Commit();
    // The second insertion came after this cursor was set, so its position is taken anew from the
    // edit. The members must stand in this order: index 0 is read as the start and index 1 as the
    // end.
    start.SetPos(edit.InsertedOffset(0));
    m_aMembers = {start, end};
    Renumber();
    fillEnd(ExtenderPartView(end.GetObject()), tag, type, extra, rect.Width());
    return start.GetPos();
}

int CLineSymbolGroup::ChangeKind(std::uint32_t tag, const LRect& pageRect)
{
    if (GetCount() != 2)
        return GetCount();
    const std::uint8_t* oldStart = GetFirstObject();
    const std::uint8_t* oldEnd = GetMemberObject(1);
    if (!isLineStartTag(tag) || oldStart == nullptr || oldEnd == nullptr ||
        RecordSizeOf(oldStart) != kLineStartSize || RecordSizeOf(oldEnd) != kLineEndSize)
        return -1;
    // The old start's body (id, record count, variant and values) moves to
    // the new kind as it is; the end keeps its table value.
    const ExtenderLineRecord kept = ExtenderLineView(oldStart);
    // Both old records are copied by value before the removal, after which the two pointers must
    // not be used.
    const std::int16_t endValue = ExtenderPartView(oldEnd).m_nTableValue;
    const LRect r = NormalizedRect(pageRect);

    CStaveRecordEdit edit(score(), cursor());
    // From here until Commit, a return abandons the edit, which leaves the old pair in place when
    // an insertion fails.
    if (!edit.Remove({GetMemberPos(0), GetMemberPos(1)}))
        return -1;
    CObjCursor start(score(), cursor(), -1);
    if (edit.Insert(start, r, tag, kLineStartSize) < 0)
        return -1;
    ExtenderLineRecord& newStart = ExtenderLineView(start.GetObject());
    newStart.m_wId = kept.m_wId;
    newStart.m_wRecords = kept.m_wRecords;
    newStart.m_wVariant = kept.m_wVariant;
    newStart.m_nTableValue = kept.m_nTableValue;
    newStart.m_nGivenValue = kept.m_nGivenValue;
    CObjCursor end(start);
    if (edit.Insert(end, PointRect(r.right, r.bottom), lineEndTagOf(tag), kLineEndSize) < 0)
        return -1;
    edit.Commit();
    // Id, type and given value come from the old start, so the two halves agree; only the end's
    // table value is its own, and the width follows the new rectangle.
    ExtenderPartRecord& newEnd = ExtenderPartView(end.GetObject());
    newEnd.m_wId = kept.m_wId;
    newEnd.m_nTableValue = endValue;
    newEnd.m_nDx = static_cast<std::int16_t>(r.Width());
    newEnd.m_wVariant = kept.m_wVariant;
    newEnd.m_nGivenValue = kept.m_nGivenValue;
    start.SetPos(edit.InsertedOffset(0));
    m_aMembers = {start, end};
    Renumber();
    return 2;
}

int CLineSymbolGroup::SetExtra(int value)
{
    // Both records are checked before either is written, so the halves cannot end up with
    // different values.
    std::uint8_t* start = GetFirstObject();
    std::uint8_t* end = GetMemberObject(1);
    if (start == nullptr || end == nullptr || RecordSizeOf(start) < kLineStartSize ||
        RecordSizeOf(end) < kLineEndSize)
        return 0;
    ExtenderLineView(start).m_nGivenValue = static_cast<std::int16_t>(value);
    ExtenderPartView(end).m_nGivenValue = static_cast<std::int16_t>(value);
    return 1;
}

bool CLineSymbolGroup::DeleteAt(std::uint32_t tag, int x, int y)
{
    if (FindAt(x, y, tag) < 0 || Collect() == 0)
        return false;
    Clear();
    return GetCount() == 0;
}

int CLineSymbolGroup::Paste(const std::uint8_t* data, std::size_t available)
{
    // The length is tested first, so that the header and the record count are read only from bytes
    // that are there.
    if (data == nullptr || available < kLineStartSize || RecordSizeOf(data) != kLineStartSize)
        return 0;
    const std::uint32_t tag = TagOfRecord(data);
    const int count = ExtenderLineView(data).m_wRecords;
    if (!isLineStartTag(tag) || count == 0)
        return 0;
    // The count includes the start: 2 gives one end and 26 + 20 = 46 bytes. A count of 0 is
    // refused above because count - 1 would become a huge unsigned number.
    const std::size_t ends = static_cast<std::size_t>(count - 1);
    const std::size_t whole = kLineStartSize + ends * kLineEndSize;
    if (whole > available)
        return 0;
    // A group without members only reports the length, and does so before the ends are looked at.
    if (m_aMembers.empty())
        return static_cast<int>(whole);
    // Every end is checked before the stave is touched, so bad data changes nothing.
    for (std::size_t i = 0; i < ends; ++i) {
        const std::uint8_t* end = data + kLineStartSize + i * kLineEndSize;
        if (TagOfRecord(end) != lineEndTagOf(tag) || RecordSizeOf(end) != kLineEndSize)
            return 0;
    }
    CObjCursor& first = m_aMembers.front();
    LRect box = ClampedStartBox(data, StaveWidthOf(first));
    first.StaveToPage(box);
    // Insert builds a fresh pair and takes the table values from the document options, not from
    // the data; the data's ends need only match in tag and size. The result is the length read,
    // whatever Insert returns.
    const ExtenderLineRecord& pasted = ExtenderLineView(data);
    Insert(tag, pasted.m_wVariant, pasted.m_nGivenValue, &box);
    return static_cast<int>(whole);
}
