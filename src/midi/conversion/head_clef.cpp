#include "midi/conversion/head_clef.h"

#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/staff_state.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_tree.h"
#include "store/vov_object.h"

namespace
{

constexpr std::uint8_t kOnStaveBelow = 0x10; // note byte 10: drawn on the next stave down
// The cursor that reads the neighbouring stave when the conversion itself
// walks in the work cursor (a reset of the whole MIDI image does).
constexpr int kSpareCursor = 2;

// The staff id of stave `stave` of the system the cursor is in; -1 when the
// system has no such stave.
int neighbourStaffId(ScoreContext* context, int cursor, int stave)
{
    if (stave < 0 || stave >= GetStaveCount(context, cursor))
        return -1;
    const SystemStaffTable* table = GetStaffTable(context, cursor);
    if (table == nullptr)
        return stave;
    return stave < table->m_nCount ? StaffIdOfEntry(table->m_aEntries[stave], stave) : -1;
}

// Selects stave `stave` of the system `cursor` is in, in the work cursor
// (the spare one when `cursor` is the work cursor), and gives back that
// cursor's own position when it goes.
class CNeighbourStave
{
public:
    CNeighbourStave(ScoreContext* context, int cursor, int stave)
        : m_pContext(context), m_nCursor(cursor == kWorkCursor ? kSpareCursor : kWorkCursor)
    {
        SaveCursor(context, m_nCursor, m_Mark);
        ResetCursor(context, m_nCursor);
        m_bSelected = SelectScorePart(context, m_nCursor, GetScorePartIndex(context, cursor)) &&
                      SelectPage(context, m_nCursor, GetPageIndex(context, cursor)) &&
                      SelectSystem(context, m_nCursor, GetSystemIndex(context, cursor)) &&
                      SelectStave(context, m_nCursor, stave);
    }
    ~CNeighbourStave() { RestoreCursor(m_pContext, m_nCursor, m_Mark); }
    CNeighbourStave(const CNeighbourStave&) = delete;
    CNeighbourStave& operator=(const CNeighbourStave&) = delete;

    const std::uint8_t* Stream() const
    {
        return m_bSelected ? GetObjectStream(m_pContext, m_nCursor) : nullptr;
    }
    int Left() const
    {
        const SRect* rect = m_bSelected ? GetStaveRect(m_pContext, m_nCursor) : nullptr;
        return rect != nullptr ? rect->left : 0;
    }

private:
    ScoreContext* m_pContext;
    int m_nCursor;
    CursorMark m_Mark{};
    bool m_bSelected = false;
};

} // namespace

HeadClef ClefInForceAt(const std::uint8_t* stream, int staveLeft, int x, HeadClef start)
{
    if (stream == nullptr)
        return start;
    StaffState state;
    state.clef = static_cast<std::uint8_t>(start.clef);
    state.key = static_cast<std::int8_t>(start.key);
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
        const std::uint8_t* record = stream + at;
        const bool sign = HasTag(record, "clef") || HasTag(record, "kysg");
        if (!sign && !HasTag(record, "vrte") && !HasTag(record, "grcn") && !HasTag(record, "barl"))
            continue;
        if (staveLeft + RecordView<VovObject>(record).m_rcBox.left > x)
            break;
        if (sign)
            StepStaffState(state, record);
    }
    return {state.clef, state.key};
}

HeadClef ClefOfHead(const StemEmission& emission, const ChordColumn& column, const NoteRecord& note)
{
    const HeadClef own{column.clef, static_cast<std::int8_t>(column.key)};
    ScoreContext* context = emission.context;
    if (!IsCrossStaffNote(note) || context == nullptr)
        return own;
    const MeasureHeader& head = emission.buffer->header;
    // The stave the head is drawn on, as the score draws it: the next one
    // down or up of the same system.
    const int stave = (note.m_bPlacement & kOnStaveBelow) != 0 ? head.stave + 1 : head.stave - 1;
    const int other = neighbourStaffId(context, head.cursor, stave);
    if (other < 0)
        return own;
    HeadClef start = own;
    int clef = 0;
    int key = 0;
    const std::int32_t startTick = (column.start + 105) / 210;
    if (MidiLinkGetOtherVoiceMeasure(emission.header, context, head.scorePart, head.staffId, other,
                                     head.openingEvent, startTick, clef, key) != 0 &&
        clef != 0)
        start = {clef, key};
    const SRect* ownRect = GetStaveRect(context, head.cursor);
    const int x = (ownRect != nullptr ? ownRect->left : 0) +
                  RecordView<VovObject>(emission.stream + column.chordOffset).m_rcBox.left;
    const CNeighbourStave neighbour(context, head.cursor, stave);
    return ClefInForceAt(neighbour.Stream(), neighbour.Left(), x, start);
}
