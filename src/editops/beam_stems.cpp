/*
 * Edits a stem and the group record directly behind it as one unit, so that the stem's beam bytes
 * and that record agree. Each operation gets its stem through BeamableStem, changes the shape and
 * level bytes, and then inserts, refits or deletes the record; the joining ones turn the stem in
 * between. Because turning and inserting work on the stave's stream, record pointers are fetched
 * again from the offset afterwards. The returned size tells the caller how many bytes the affected
 * record takes.
 */
#include "editops/beam_stems.h"

#include "editops/stem_group_records.h"
#include "store/note_values.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"

namespace
{

constexpr int kLeftLevels = 0xF0;
constexpr int kRightLevels = 0x0F;
constexpr int kDirectionBits = kStemDown | kStemUp;

// The stem at the offset of the cursor's stave when its value has beams.
StemRecord* BeamableStem(IScoreHost& score, int cursor, int offset)
{
    ScoreContext* context = score.GetContext();
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    // An offset equal to m_nLastObject is refused as well, before any record byte is read.
    if (stave == nullptr || offset < 0 || offset >= stave->m_nLastObject)
        return nullptr;
    std::uint8_t* record = GetObjectStream(context, cursor) + offset;
    if (!HasTag(record, "stem") || StemBeamCount(record) == 0)
        return nullptr;
    return reinterpret_cast<StemRecord*>(record);
}

void MakeBeamed(StemRecord& stem)
{
    // The two bits change together, so a stem is not left both beamed and flagged; the direction
    // bits stay for TurnTo to compare.
    stem.m_bShape = static_cast<std::uint8_t>((stem.m_bShape | kStemBeamed) & ~kStemFlagged);
}

// Turns the stem when its direction is not the one asked for; the stem is
// read again after, as turning may move nothing but rewrites its notes.
void TurnTo(IScoreHost& score, int cursor, int offset, int direction)
{
    const std::uint8_t* record = GetObjectStream(score.GetContext(), cursor) + offset;
    // Only the direction bits are compared. A `direction` with neither bit set would differ from
    // any stem that has one, so it must carry the bit wanted.
    if ((StemView(record).m_bShape & kDirectionBits) != (direction & kDirectionBits))
        CStemCursor(&score, cursor, offset).FlipStem(0);
}

// A new "beam" after the stem for a group of one member so far, its lines
// those of the stem's value; its size, 0 when it could not be made.
int InsertBeam(IScoreHost& score, int cursor, int offset)
{
    ScoreContext* context = score.GetContext();
    // An eighth has 1 beam, so m_nValue becomes 1 + 1 + 3 = 5 and byte 19 receives 5 - 3 = 2.
    StemGroupFields fields;
    fields.m_bA = 1;
    // Byte 19 keeps the lines plus one; the fields store value - 3 there.
    fields.m_nValue = StemBeamCount(GetObjectStream(context, cursor) + offset) + 1 + 3;
    return InsertStemGroupObject(context, cursor, offset, OT_BEAM, fields) < 0
               ? 0
               : g_VovObjTypes[OT_BEAM].m_bSize;
}

std::uint8_t* RecordAfter(IScoreHost& score, int cursor, int offset)
{
    std::uint8_t* stream = GetObjectStream(score.GetContext(), cursor);
    return stream + offset + RecordSizeOf(stream + offset);
}

} // namespace

int StemBeamCount(const std::uint8_t* stem)
{
    return NoteValueBeams(StemView(stem).m_bValue);
}

int BeamStemFirst(IScoreHost& score, int cursor, int offset, int levels, int direction)
{
    StemRecord* stem = BeamableStem(score, cursor, offset);
    if (stem == nullptr)
        return 0;
    // The test goes by side, not by number of levels: a stem holding 0x01 refuses 0x02 as well as
    // 0x01. It stands before the first write, so a refused stem is unchanged.
    if (((stem->m_bBeams & kLeftLevels) != 0 && (levels & kLeftLevels) != 0) ||
        ((stem->m_bBeams & kRightLevels) != 0 && (levels & kRightLevels) != 0))
        return 0;
    MakeBeamed(*stem);
    stem->m_bBeams = static_cast<std::uint8_t>(levels);
    TurnTo(score, cursor, offset, direction);
    return InsertBeam(score, cursor, offset);
}

int BeamStemNext(IScoreHost& score, int cursor, int offset, int levels, int direction)
{
    StemRecord* stem = BeamableStem(score, cursor, offset);
    if (stem == nullptr)
        return 0;
    const int beams = StemBeamCount(reinterpret_cast<const std::uint8_t*>(stem));
    MakeBeamed(*stem);
    // Here `levels` only names the sides; the count comes from the stem's value. A sixteenth has 2
    // beams, so 0x11 stores 0x22 and 0x10 stores 0x20.
    stem->m_bBeams = static_cast<std::uint8_t>(((levels & kLeftLevels) != 0 ? beams * 16 : 0) |
                                               ((levels & kRightLevels) != 0 ? beams : 0));
    TurnTo(score, cursor, offset, direction);
    // A stem with nothing joined on its left starts a group and needs the "beam"; otherwise it
    // continues one.
    if ((levels & kLeftLevels) == 0)
        return InsertBeam(score, cursor, offset);
    return InsertStemGroupObject(score.GetContext(), cursor, offset, OT_BEAM_PART, {}) < 0
               ? 0
               : g_VovObjTypes[OT_BEAM_PART].m_bSize;
}

int BeamStemRebuild(IScoreHost& score, int cursor, int offset, int levels, int direction)
{
    StemRecord* stem = BeamableStem(score, cursor, offset);
    if (stem == nullptr || (stem->m_bShape & kStemBeamed) == 0)
        return 0;
    const bool toLeft = (levels & kLeftLevels) != 0;
    const std::uint8_t* after = RecordAfter(score, cursor, offset);
    // Checked before the stem is written, so a record of the other kind leaves everything as it
    // was.
    if (toLeft ? !HasTag(after, "bea~") : !HasTag(after, "beam"))
        return 0;
    const int beams = StemBeamCount(reinterpret_cast<const std::uint8_t*>(stem));
    stem->m_bBeams = static_cast<std::uint8_t>(((levels & kRightLevels) != 0 ? beams : 0) +
                                               (toLeft ? beams * 16 : 0));
    TurnTo(score, cursor, offset, direction);
    // Looked up again rather than reusing `after`, since TurnTo may have rewritten the stream's
    // records.
    std::uint8_t* record = RecordAfter(score, cursor, offset);
    // Turning can change the stem's box, from which the "beam" box is derived, so the box is
    // computed last and from a freshly read stem.
    if (!toLeft)
        reinterpret_cast<VovObject*>(record)->m_rcBox = BeamBoxOfStem(
            *reinterpret_cast<const StemRecord*>(GetObjectStream(score.GetContext(), cursor) + offset));
    return RecordSizeOf(record);
}

int UnbeamStem(IScoreHost& score, int cursor, int offset)
{
    StemRecord* stem = BeamableStem(score, cursor, offset);
    if (stem == nullptr || (stem->m_bShape & kStemBeamed) == 0)
        return 0;
    // The reverse of MakeBeamed; the direction bits are kept, so the stem stays turned the way the
    // group had it.
    stem->m_bShape = static_cast<std::uint8_t>((stem->m_bShape & ~kStemBeamed) | kStemFlagged);
    stem->m_bBeams = 0;
    stem->m_bBeamAcrossBarline = 0;
    const int record = offset + stem->m_Header.m_bSize;
    // The size is read before the delete, because afterwards other data may stand at that place.
    const int size = RecordAfter(score, cursor, offset)[4];
    return DeleteStemGroupObject(score.GetContext(), cursor, offset, record) != 0 ? size : 0;
}
