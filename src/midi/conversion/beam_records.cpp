/*
 * Compares the beam record each emitted stem has with the one its group calls for, then rewrites
 * it in place or deletes and inserts. Each insertion or deletion shifts the record offsets held in
 * the buffers at once, because the stems still to be visited are found through them. The group
 * ids, positions and counts must already be in the slots when the pass starts.
 */
#include "midi/conversion/beam_records.h"

#include "editops/stem_group_records.h"
#include "midi/conversion/beam_grouping.h"
#include "midi/conversion/measure_emission.h"
#include "store/object_ids.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"

#include <algorithm>

namespace
{

enum class BeamKind { None, Head, Part };

// A beam's value code is 4 plus its flag count (an eighth's beam: 5).
constexpr int kBeamValueOfNoFlags = 4;

BeamKind presentKind(const StemSlot& slot)
{
    if ((slot.flags & kSlotHasBeam) != 0)
        return BeamKind::Head;
    if ((slot.flags & kSlotHasBeamPart) != 0)
        return BeamKind::Part;
    return BeamKind::None;
}

// A present record is never left without a kind: a stem without a group
// keeps a "beam".
BeamKind wantedKind(const StemSlot& slot, BeamKind present)
{
    if (slot.groupId == 0)
        return present == BeamKind::None ? BeamKind::None : BeamKind::Head;
    return slot.groupPosition <= 1 ? BeamKind::Head : BeamKind::Part;
}

// The head slot of the lane's group `id` at or before column `c`; null
// when the group has none in the measure.
const StemSlot* headOf(const MeasureBuffer& buffer, int c, int lane, std::int32_t id)
{
    for (; c >= 0; --c) {
        const StemSlot& slot =
            buffer.columns[static_cast<std::size_t>(c)].stems[static_cast<std::size_t>(lane)];
        if (slot.stemOffset != 0 && slot.groupId == id && slot.groupPosition == 1)
            return &slot;
    }
    return nullptr;
}

void shift(std::int32_t& offset, std::int32_t from, std::int32_t by)
{
    // Offset 0 stands for no record and must stay 0; an offset equal to the insertion point moves
    // too, as its record has been pushed back.
    if (offset != 0 && offset >= from)
        offset += by;
}

void shiftHairpins(std::array<HairpinMarks, kConversionVoices>& hairpins, std::int32_t from,
                   std::int32_t by)
{
    for (HairpinMarks& marks : hairpins) {
        shift(marks.start, from, by);
        shift(marks.end, from, by);
    }
}

class CBeamReconciler
{
public:
    CBeamReconciler(ScoreContext* context, int cursor, MeasureBuffer& buffer,
                    MeasureBuffer* neighbour, int& repairCount)
        : m_pContext(context), m_nCursor(cursor), m_Buffer(buffer), m_pNeighbour(neighbour),
          m_nRepairCount(repairCount)
    {
    }

    bool Run()
    {
        const EmittedColumns emitted = EmittedColumnsOf(m_Buffer.header);
        // emitted.last is exclusive. A member is reached before its head, so its count is taken
        // from the head's slot and not from the head's record.
        for (int c = emitted.last - 1; c >= emitted.first; --c)
            for (int lane = kColumnStems - 1; lane >= 0; --lane)
                reconcile(c, lane);
        return m_bChanged;
    }

private:
    // Fetched anew on each use and not kept, so that an insertion or deletion that moves the
    // stream's storage leaves no stale pointer behind.
    std::uint8_t* stream() const { return GetObjectStream(m_pContext, m_nCursor); }

    void moveOffsets(std::int32_t from, std::int32_t by)
    {
        ShiftBufferOffsets(m_Buffer, from, by);
        // A neighbour collected from another stream has offsets that count from there, which a
        // change in this stream must not touch.
        if (m_pNeighbour != nullptr &&
            GetObjectStream(m_pContext, m_pNeighbour->header.cursor) == stream())
            ShiftBufferOffsets(*m_pNeighbour, from, by);
    }

    StemGroupFields fieldsOf(int c, int lane, const StemSlot& slot, BeamKind kind)
    {
        // A stem without a group becomes a group of one under a fresh id; with one flag its value
        // is 4 + 1 = 5.
        if (slot.groupId == 0)
            return {NewObjectId(), 1, 0, kBeamValueOfNoFlags + slot.flagCount};
        const StemSlot* head = headOf(m_Buffer, c, lane, slot.groupId);
        const int count = std::max(1, head != nullptr ? int{head->groupCount} : 1);
        if (kind == BeamKind::Head)
            return {slot.groupId, static_cast<std::uint8_t>(count), 0,
                    kBeamValueOfNoFlags + slot.groupFlags};
        // The stored index counts from 0 while groupPosition counts from 1: the third of three
        // gets count 3 and index 2.
        return {slot.groupId, static_cast<std::uint8_t>(count),
                static_cast<std::uint8_t>(slot.groupPosition - 1), 0};
    }

    bool insert(StemSlot& slot, BeamKind kind, const StemGroupFields& fields)
    {
        const int type = kind == BeamKind::Head ? OT_BEAM : OT_BEAM_PART;
        const int at = InsertStemGroupObject(m_pContext, m_nCursor, slot.stemOffset, type, fields);
        if (at < 0)
            return false;
        // The shift comes before beamOffset is set; in the other order the new record's own offset
        // would be pushed on by its size.
        moveOffsets(at, g_VovObjTypes[type].m_bSize);
        slot.beamOffset = at;
        slot.flags |= kind == BeamKind::Head ? kSlotHasBeam : kSlotHasBeamPart;
        m_bChanged = true;
        return true;
    }

    bool remove(StemSlot& slot)
    {
        const std::int32_t at = slot.beamOffset;
        // Read while the record still exists, since the deletion removes the bytes the size comes
        // from.
        const int size = RecordSizeOf(stream() + at);
        if (DeleteStemGroupObject(m_pContext, m_nCursor, slot.stemOffset, at) == 0)
            return false;
        slot.beamOffset = 0;
        slot.flags &= ~(kSlotHasBeam | kSlotHasBeamPart);
        // Starts one past the deleted record: with 16 bytes removed at 100, an offset of 116
        // becomes 100 and one of 100 stays.
        moveOffsets(at + 1, -size);
        m_bChanged = true;
        return true;
    }

    void reconcile(int c, int lane)
    {
        StemSlot& slot =
            m_Buffer.columns[static_cast<std::size_t>(c)].stems[static_cast<std::size_t>(lane)];
        if (slot.stemOffset == 0 || !HasTag(stream() + slot.stemOffset, "stem") ||
            StemView(stream() + slot.stemOffset).m_bBeamAcrossBarline != 0)
            return;
        const BeamKind present = presentKind(slot);
        const BeamKind wanted = wantedKind(slot, present);
        if (wanted == BeamKind::None)
            return;
        const StemGroupFields fields = fieldsOf(c, lane, slot, wanted);
        // A record of the right kind is rewritten where it stands; the offsets are left alone,
        // Run's result does not change and the stem is not marked for repair.
        if (present == wanted) {
            const int type = wanted == BeamKind::Head ? OT_BEAM : OT_BEAM_PART;
            SetStemGroupFields(m_pContext, m_nCursor, slot.beamOffset, type, fields);
            return;
        }
        const bool removed = present != BeamKind::None && remove(slot);
        const bool inserted = insert(slot, wanted, fields);
        // The repair pass turns the stems whose beam records changed.
        if (removed || inserted)
            MarkStemForRepair(StemView(stream() + slot.stemOffset), m_nRepairCount);
    }

    ScoreContext* m_pContext;
    int m_nCursor;
    MeasureBuffer& m_Buffer;
    MeasureBuffer* m_pNeighbour;
    int& m_nRepairCount;
    bool m_bChanged = false;
};

} // namespace

// An offset field added to the header, a column or a slot has to be shifted here as well, or it
// points to the wrong place after the next insertion or deletion.
void ShiftBufferOffsets(MeasureBuffer& buffer, std::int32_t from, std::int32_t by)
{
    MeasureHeader& head = buffer.header;
    shift(head.openingOffset, from, by);
    shift(head.closingOffset, from, by);
    for (std::int32_t* offset :
         {&head.trailingDynamics, &head.trailingPedal, &head.trailingCrescWord})
        shift(*offset, from, by);
    shiftHairpins(head.trailingHairpins, from, by);
    for (int c = 0; c < head.columnCount; ++c) {
        ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
        for (std::int32_t* offset :
             {&column.chordOffset, &column.dynamicsMark, &column.pedalMark, &column.crescWord})
            shift(*offset, from, by);
        shiftHairpins(column.hairpins, from, by);
        for (StemSlot& slot : column.stems) {
            shift(slot.stemOffset, from, by);
            shift(slot.beamOffset, from, by);
        }
    }
}

bool ReconcileBeamRecords(ScoreContext* context, int cursor, MeasureBuffer& buffer,
                          MeasureBuffer* neighbour, int& repairCount)
{
    // The reconciler reads the stream without a null test, so an absent one ends here as no
    // change.
    if (GetObjectStream(context, cursor) == nullptr)
        return false;
    return CBeamReconciler(context, cursor, buffer, neighbour, repairCount).Run();
}
