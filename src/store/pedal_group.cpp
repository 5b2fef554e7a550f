/*
 * Creates, edits, moves, deletes and pastes pedal lines, each a "pedd" start record followed by
 * "ped^" parts. Changes to the stave go through a CStaveRecordEdit: records are inserted or
 * removed, Commit makes that final, and a return before it gives the change up. After the commit
 * the member cursors are brought into line with the new offsets and the group is renumbered. Paste
 * builds on Insert and EditAt, so pasted lines obey the same limits as drawn ones.
 */
#include "pedal_group.h"

#include "group_records.h"
#include "records/span_records.h"
#include "stave_record_edit.h"
#include "store/records/record_view.h"
#include "vov_object.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kPedalStartSize = sizeof(PedalLineRecord);
constexpr int kPedalPartSize = sizeof(PedalPartRecord);
// Release points are added only to pedal lines of this style.
constexpr int kEditableStyle = 16;

bool isPedalPart(const std::uint8_t* record)
{
    // The size is checked along with the tag because Paste steps through the parts at a fixed
    // stride.
    return std::memcmp(record, "ped^", 4) == 0 && RecordSizeOf(record) == kPedalPartSize;
}

} // namespace

CPedalGroup::CPedalGroup(IScoreHost* score, int cursor) : CSymbolGroup(score, cursor, 2) {}

CPedalGroup CPedalGroup::CPedalGroupAt(IScoreHost* score, int cursor, int offset)
{
    const CObjCursor at(score, cursor, offset);
    const bool part = HasTag(at.GetObject(), "ped^");
    // Any record other than a "ped^" is treated as a start.
    return CPedalGroup(score, cursor, offset, part ? ObjTag("ped^") : ObjTag("pedd"));
}

int CPedalGroup::Insert(const LRect& pageRect, int style)
{
    if (m_aMembers.empty())
        return -1;
    const LRect r = NormalizedRect(pageRect);
    if (!IsWideEnough(r))
        return -1;
    CStaveRecordEdit edit(score(), cursor());
    CObjCursor start(score(), cursor(), -1);
    if (edit.Insert(start, r, ObjTag("pedd"), kPedalStartSize) < 0)
        return -1;
    PedalLineView(start.GetObject()).m_bStyle = static_cast<std::uint8_t>(style);
    CObjCursor end(start);
    if (edit.Insert(end, PointRect(r.right, r.bottom), ObjTag("ped^"), kPedalPartSize) < 0)
        return -1;
    edit.Commit();
    // The end went in after the start, so the start's offset is taken from the edit again; 0 is
    // the first insertion.
    start.SetPos(edit.InsertedOffset(0));
    m_aMembers = {start, end};
    Renumber();
    std::uint8_t* part = end.GetObject();
    PedalPartView(part).m_bStyle = static_cast<std::uint8_t>(style);
    // The end's distance from the start's left: a rectangle from 100 to 180 stores 80.
    PedalPartView(part).m_nDx = static_cast<std::int16_t>(r.Width());
    return start.GetPos();
}

int CPedalGroup::EditAt(int x, int y)
{
    // The code below relies on FindAt having made the pedal line under the point the first member.
    if (m_aMembers.empty() || FindAt(x, y, ObjTag("pedd")) < 0)
        return -1;
    CObjCursor& first = m_aMembers.front();
    const std::uint8_t* pedal = first.GetObject();
    if (PedalLineView(pedal).m_bStyle != kEditableStyle)
        return -1;
    // Style and left edge are read now because the insertion below can shift the records that
    // pedal points into.
    const int style = PedalLineView(pedal).m_bStyle;
    const int startLeft = reinterpret_cast<const VovObject*>(pedal)->m_rcBox.left;
    // Both values are stave coordinates: a point at 150 with the start's left at 100 gives 50.
    const int distance = first.PageToStave(x, y).x - startLeft;

    CStaveRecordEdit edit(score(), cursor());
    CObjCursor part(score(), cursor(), -1);
    const int at = edit.Insert(part, PointRect(x, y), ObjTag("ped^"), kPedalPartSize);
    // A release point belongs after its start.
    if (at < 0 || at <= first.GetPos() || Collect() == 0)
        return -1;
    edit.Commit();
    std::uint8_t* record = part.GetObject();
    PedalPartView(record).m_bStyle = static_cast<std::uint8_t>(style);
    PedalPartView(record).m_nDx = static_cast<std::int16_t>(distance);
    // Members stay in stream order: with members at 40 and 90, a new part at 60 goes between them.
    const auto later = std::find_if(m_aMembers.begin(), m_aMembers.end(),
                                    [at](const CObjCursor& m) { return m.GetPos() > at; });
    m_aMembers.insert(later, part);
    Renumber();
    SortPartOffsets();
    return at;
}

int CPedalGroup::MoveTo(const LRect& pageRect)
{
    const std::uint8_t* pedal = GetFirstObject();
    if (pedal == nullptr || m_aMembers.front().IsDetached() || !HasTag(pedal, "pedd"))
        return -1;
    // Id, style, distances and offsets are copied out first, since the records holding them are
    // about to be removed.
    const std::uint16_t id = PedalLineView(pedal).m_wId;
    const int style = PedalLineView(pedal).m_bStyle;
    std::vector<int> distances;
    std::vector<int> offsets = {m_aMembers.front().GetPos()};
    for (int i = 1; i < GetCount(); ++i) {
        const std::uint8_t* part = GetMemberObject(i);
        if (part == nullptr)
            return -1;
        distances.push_back(PedalPartView(part).m_nDx);
        offsets.push_back(GetMemberPos(i));
    }
    const LRect r = NormalizedRect(pageRect);

    CStaveRecordEdit edit(score(), cursor());
    // Removal and reinsertion share one edit, so a failure at any later insertion leaves the old
    // group in place.
    if (!edit.Remove(offsets))
        return -1;
    CObjCursor start(score(), cursor(), -1);
    if (edit.Insert(start, r, ObjTag("pedd"), kPedalStartSize) < 0)
        return -1;
    PedalLineView(start.GetObject()).m_wId = id;
    PedalLineView(start.GetObject()).m_bStyle = static_cast<std::uint8_t>(style);
    std::vector<CObjCursor> parts;
    for (const int d : distances) {
        CObjCursor part(score(), cursor(), -1);
        // Distances are kept, not scaled: a part at distance 80 lands at 280 when the new left is
        // 200.
        if (edit.Insert(part, PointRect(r.left + d, r.bottom), ObjTag("ped^"), kPedalPartSize) <
            0)
            return -1;
        std::uint8_t* record = part.GetObject();
        PedalPartView(record).m_bStyle = static_cast<std::uint8_t>(style);
        PedalPartView(record).m_nDx = static_cast<std::int16_t>(d);
        PedalPartView(record).m_wId = id;
        parts.push_back(part);
    }
    edit.Commit();
    m_aMembers = {start};
    for (std::size_t j = 0; j < parts.size(); ++j) {
        // Insertion 0 was the start, so part j is insertion j + 1.
        parts[j].SetPos(edit.InsertedOffset(static_cast<int>(j) + 1));
        m_aMembers.push_back(parts[j]);
    }
    m_aMembers.front().SetPos(edit.InsertedOffset(0));
    // Elements follow the stream, so that they can be removed last first.
    std::sort(m_aMembers.begin() + 1, m_aMembers.end(),
              [](const CObjCursor& a, const CObjCursor& b) { return a.GetPos() < b.GetPos(); });
    Renumber();
    SortPartOffsets();
    return GetCount();
}

bool CPedalGroup::DeleteAt(int x, int y)
{
    // FindAt finds the line by its start; Collect then has to gather its other records so that
    // Clear removes them too.
    if (FindAt(x, y, ObjTag("pedd")) < 0 || Collect() == 0)
        return false;
    Clear();
    return GetCount() == 0;
}

int CPedalGroup::Paste(const std::uint8_t* data, std::size_t available)
{
    if (data == nullptr || available < kPedalStartSize || std::memcmp(data, "pedd", 4) != 0 ||
        RecordSizeOf(data) != kPedalStartSize)
        return 0;
    const int count = PedalLineView(data).m_wRecords;
    if (count == 0)
        return 0;
    // The record count includes the start; 0 was refused above, so this cannot wrap.
    const std::size_t parts = static_cast<std::size_t>(count - 1);
    if (m_aMembers.empty()) {
        // Without members the data is only measured, and nothing is inserted: a count of 3 gives
        // 22 + 2 * 16 = 54 bytes.
        const std::size_t whole = kPedalStartSize + parts * kPedalPartSize;
        return whole <= available ? static_cast<int>(whole) : 0;
    }
    // The release points: every part but the end.
    const std::size_t points = parts > 0 ? parts - 1 : 0;
    // A count of 4 means three parts, two of them release points: 22 + 2 * 16 = 54 bytes, with the
    // end part's 16 left over.
    const std::size_t consumed = kPedalStartSize + points * kPedalPartSize;
    if (consumed > available)
        return 0;
    // Every release point is checked before the stave is touched.
    for (std::size_t i = 0; i < points; ++i)
        if (!isPedalPart(data + kPedalStartSize + i * kPedalPartSize))
            return 0;

    CObjCursor& first = m_aMembers.front();
    LRect box = ClampedStartBox(data, StaveWidthOf(first));
    // Insert expects page coordinates, while the clamped box is in stave coordinates.
    first.StaveToPage(box);
    if (Insert(box, PedalLineView(data).m_bStyle) >= 0) {
        for (std::size_t i = 0; i < points; ++i) {
            const int d = PedalPartView(data + kPedalStartSize + i * kPedalPartSize).m_nDx;
            // Points beyond the cut box are dropped. The box's middle height lets EditAt find the
            // line just inserted; for a style other than 16 it adds nothing.
            if (d <= box.Width())
                EditAt(box.left + d, (box.top + box.bottom) / 2);
        }
    }
    // The size is returned even when Insert refused the box, so the caller can still step past
    // this data.
    return static_cast<int>(consumed);
}
