/*
 * Finds the beam or tuplet group around a record and edits the stems it hangs on. The constructor
 * leads a stem or a part to the group's start and binds the group there. The stem edits then go
 * through the members and look back from each one to its stem, so a group without a start changes
 * nothing.
 */
#include "span_group.h"

#include "records/chord_records.h"
#include "records/span_records.h"
#include "stem_cursor.h"
#include "store/records/record_view.h"
#include "vov_object.h"

namespace
{

bool isSpanStart(const std::uint8_t* record)
{
    return (HasTag(record, "beam") && RecordSizeOf(record) == sizeof(BeamRecord)) ||
           (HasTag(record, "tupl") && RecordSizeOf(record) == sizeof(TupletRecord));
}

} // namespace

CSpanGroup::CSpanGroup(IScoreHost* score, int cursor, int offset, std::uint32_t tag)
{
    if (tag != ObjTag("beam") && tag != ObjTag("tupl"))
        return;
    CObjCursor at(score, cursor, offset);
    const std::uint8_t* record = at.GetObject();
    if (record == nullptr || at.IsDetached())
        return;
    if (HasTag(record, "stem")) {
        offset = at.FindTagOrPart(tag, true, false);
        at.SetPos(offset);
        record = at.GetObject();
    }
    // The tag's first character is in the low byte, so replacing the top byte turns "beam" into
    // "bea~".
    const std::uint32_t part = (tag & 0x00FFFFFFu) | std::uint32_t{'~'} << 24;
    // The id fills bytes 8 and 9, so a shorter record cannot be read for it.
    if (TagOfRecord(record) == part && RecordSizeOf(record) >= 10) {
        const std::int16_t id = BeamPartView(record).m_nId;
        CObjCursor walker(score, cursor, 0);
        offset = -1;
        for (int found = walker.FindNext(tag); found >= 0; found = walker.FindNext(tag)) {
            // BeamView reads tuplets too, because both kinds of start keep the id at byte 16 and
            // the record count at byte 18.
            if (isSpanStart(walker.GetObject()) && BeamView(walker.GetObject()).m_nId == id) {
                offset = found;
                break;
            }
        }
        at.SetPos(offset);
        record = at.GetObject();
    }
    if (TagOfRecord(record) == tag && isSpanStart(record) && BeamView(record).m_bStems != 0)
        bindStart(score, cursor, offset);
}

CSymbolGroup::PartFields CSpanGroup::Fields() const
{
    return {'~', false, 8, 11, false};
}

bool CSpanGroup::IsStart(const std::uint8_t* record) const
{
    return isSpanStart(record);
}

template <typename Visit> void CSpanGroup::forEachStem(Visit&& visit)
{
    if (m_aMembers.empty())
        return;
    CObjCursor walker(score(), cursor(), 0);
    for (const CObjCursor& member : m_aMembers) {
        // An element stands after its stem, so the nearest stem before it is the right one; an
        // element with none is skipped.
        const int stem = walker.FindLastBefore(member.GetPos(), ObjTag("stem"));
        if (stem < 0)
            continue;
        CStemCursor cursorOnStem(score(), cursor(), stem);
        visit(cursorOnStem);
    }
}

int CSpanGroup::SetHidden(int mode)
{
    int result = -1;
    forEachStem([&](CStemCursor& stem) { result = stem.SetHiddenWithNotes(mode); });
    return result;
}

int CSpanGroup::FlipStems()
{
    int flipped = 0;
    forEachStem([&](CStemCursor& stem) {
        const std::uint8_t* record = stem.GetStem();
        // A stem whose box has width and height is already laid out and keeps its direction.
        if (record != nullptr &&
            IsSRectEmpty(reinterpret_cast<const VovObject*>(record)->m_rcBox))
            flipped += stem.FlipStem(1);
    });
    return flipped;
}
