#include "line_symbol_group.h"

#include "group_records.h"
#include "records/chord_records.h"
#include "records/span_records.h"
#include "stave_record_edit.h"
#include "platform/vov_document_block.h"
#include "vov_object.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

constexpr int kLineStartSize = sizeof(ExtenderLineRecord);
constexpr int kLineEndSize = sizeof(ExtenderPartRecord);
// Start fields.
constexpr int kTypeAt = 20;
constexpr int kStartValueAt = 22;
constexpr int kExtraAt = 24;
// End fields.
constexpr int kEndTypeAt = 14;
constexpr int kEndValueAt = 16;
constexpr int kEndExtraAt = 18;
// The crescendo type (the other is a decrescendo) and the bit of the second
// accelerando.
constexpr int kCrescendoType = 1;
constexpr int kSecondAccelerando = 0x08;

bool isLineStartTag(std::uint32_t tag)
{
    return tag == ObjTag("sfzd") || tag == ObjTag("ritt") || tag == ObjTag("acct") ||
           tag == ObjTag("cres") || tag == ObjTag("all8");
}

std::uint32_t lineEndTagOf(std::uint32_t tag)
{
    return (tag & 0x00FFFFFFu) | std::uint32_t{'^'} << 24;
}

// The start's value field by its kind; `extra` becomes the extra value of
// crescendo and octave lines.
void fillStart(std::uint8_t* start, std::uint32_t tag, int type, int extra)
{
    SetField16(start, kTypeAt, type);
    SetField16(start, kExtraAt, -1);
    const VovDocumentBlock& d = g_VovDocBlock;
    if (tag == ObjTag("cres")) {
        SetField16(start, kStartValueAt,
                   type == kCrescendoType ? d.CrescendoStart() : d.DecrescendoStart());
        SetField16(start, kExtraAt, extra);
    } else if (tag == ObjTag("acct")) {
        SetField16(start, kStartValueAt,
                   type == kSecondAccelerando ? d.SecondAccelerandoStart() : d.AccelerandoStart());
    } else if (tag == ObjTag("ritt")) {
        SetField16(start, kStartValueAt, d.RitardandoStart());
    } else if (tag == ObjTag("all8")) {
        SetField16(start, kExtraAt, extra);
    }
}

void fillEnd(std::uint8_t* end, std::uint32_t tag, int type, int extra, int width)
{
    SetField16(end, kPartDistanceAt, width);
    SetField16(end, kEndTypeAt, type);
    SetField16(end, kEndExtraAt, -1);
    const VovDocumentBlock& d = g_VovDocBlock;
    if (tag == ObjTag("cres")) {
        SetField16(end, kEndValueAt,
                   type == kCrescendoType ? d.CrescendoEnd() : d.DecrescendoEnd());
        SetField16(end, kEndExtraAt, extra);
    } else if (tag == ObjTag("acct")) {
        SetField16(end, kEndValueAt,
                   (type & kSecondAccelerando) != 0 ? d.SecondAccelerandoEnd()
                                                    : d.AccelerandoEnd());
    } else if (tag == ObjTag("ritt")) {
        SetField16(end, kEndValueAt, d.RitardandoEnd());
    } else if (tag == ObjTag("all8")) {
        SetField16(end, kEndExtraAt, extra);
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
    const std::uint32_t found = TagOfRecord(at.GetObject()) == lineEndTagOf(tag) ? lineEndTagOf(tag) : tag;
    if (tag == ObjTag("all8"))
        return std::make_unique<COttavaGroup>(found, score, cursor, offset);
    return std::make_unique<CLineSymbolGroup>(found, score, cursor, offset);
}

int CLineSymbolGroup::GetSelectedStemsRect(LRect& rect, int& voice) const
{
    rect = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    voice = -1;
    if (m_aMembers.empty())
        return 0;
    int count = 0;
    CObjCursor walker(score(), cursor(), 0);
    for (int at = walker.FindNext(ObjTag("stem")); at >= 0; at = walker.FindNext(ObjTag("stem"))) {
        const std::uint8_t* stem = walker.GetObject();
        if ((stem[5] & kObjSelected) == 0)
            continue;
        const LRect box = Normalised(ToLRect(reinterpret_cast<const VovObject*>(stem)->m_rcBox));
        rect = {std::min(rect.left, box.left), std::min(rect.top, box.top),
                std::max(rect.right, box.right), std::max(rect.bottom, box.bottom)};
        const int stemVoice = stem[19] & 0x3F;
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
        if (GetSelectedStemsRect(rect, extra) == 0)
            return -1;
        const int quarter = m_aMembers.front().StaveToPage(rect) / 4;
        rect.left -= quarter;
        rect.right += quarter;
    }
    rect = Normalised(rect);
    if (!IsWideEnough(rect))
        return -1;

    CStaveRecordEdit edit(score(), cursor());
    CObjCursor start(score(), cursor(), -1);
    if (edit.Insert(start, rect, tag, kLineStartSize) < 0)
        return -1;
    fillStart(start.GetObject(), tag, type, extra);
    CObjCursor end(start);
    if (edit.Insert(end, PointRect(rect.right, rect.bottom), lineEndTagOf(tag), kLineEndSize) < 0)
        return -1;
    edit.Commit();
    start.SetPos(edit.InsertedOffset(0));
    m_aMembers = {start, end};
    Renumber();
    fillEnd(end.GetObject(), tag, type, extra, rect.Width());
    return start.GetPos();
}

int CLineSymbolGroup::ChangeKind(std::uint32_t tag, const LRect& pageRect)
{
    if (GetCount() != 2)
        return GetCount();
    const std::uint8_t* oldStart = GetFirstObject();
    const std::uint8_t* oldEnd = GetMemberObject(1);
    if (!isLineStartTag(tag) || oldStart == nullptr || oldEnd == nullptr ||
        oldStart[4] != kLineStartSize || oldEnd[4] != kLineEndSize)
        return -1;
    std::uint8_t kept[kLineStartSize - kStartIdAt];
    std::memcpy(kept, oldStart + kStartIdAt, sizeof kept);
    const int endValue = FieldI16(oldEnd, kEndValueAt);
    const LRect r = Normalised(pageRect);

    CStaveRecordEdit edit(score(), cursor());
    if (!edit.Remove({GetMemberPos(0), GetMemberPos(1)}))
        return -1;
    CObjCursor start(score(), cursor(), -1);
    if (edit.Insert(start, r, tag, kLineStartSize) < 0)
        return -1;
    std::memcpy(start.GetObject() + kStartIdAt, kept, sizeof kept);
    CObjCursor end(start);
    if (edit.Insert(end, PointRect(r.right, r.bottom), lineEndTagOf(tag), kLineEndSize) < 0)
        return -1;
    edit.Commit();
    std::uint8_t* endRecord = end.GetObject();
    SetField16(endRecord, kPartIdAt, FieldU16(kept, 0));
    SetField16(endRecord, kEndValueAt, endValue);
    SetField16(endRecord, kPartDistanceAt, r.Width());
    SetField16(endRecord, kEndTypeAt, FieldI16(kept, kTypeAt - kStartIdAt));
    SetField16(endRecord, kEndExtraAt, FieldI16(kept, kExtraAt - kStartIdAt));
    start.SetPos(edit.InsertedOffset(0));
    m_aMembers = {start, end};
    Renumber();
    return 2;
}

int CLineSymbolGroup::SetExtra(int value)
{
    std::uint8_t* start = GetFirstObject();
    std::uint8_t* end = GetMemberObject(1);
    if (start == nullptr || end == nullptr || start[4] < kLineStartSize || end[4] < kLineEndSize)
        return 0;
    SetField16(start, kExtraAt, value);
    SetField16(end, kEndExtraAt, value);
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
    if (data == nullptr || available < kLineStartSize || data[4] != kLineStartSize)
        return 0;
    const std::uint32_t tag = TagOfRecord(data);
    const int count = FieldU16(data, kStartCountAt);
    if (!isLineStartTag(tag) || count == 0)
        return 0;
    const std::size_t ends = static_cast<std::size_t>(count - 1);
    const std::size_t whole = kLineStartSize + ends * kLineEndSize;
    if (whole > available)
        return 0;
    if (m_aMembers.empty())
        return static_cast<int>(whole);
    for (std::size_t i = 0; i < ends; ++i) {
        const std::uint8_t* end = data + kLineStartSize + i * kLineEndSize;
        if (TagOfRecord(end) != lineEndTagOf(tag) || end[4] != kLineEndSize)
            return 0;
    }
    CObjCursor& first = m_aMembers.front();
    LRect box = ClampedStartBox(data, StaveWidthOf(first));
    first.StaveToPage(box);
    Insert(tag, FieldI16(data, kTypeAt), FieldI16(data, kExtraAt), &box);
    return static_cast<int>(whole);
}
