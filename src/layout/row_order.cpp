/*
 * Sorts one record into its row by comparing x keys on a walk over the stave's stream. RowKeyX
 * supplies the key of the moving record and of those it is compared with, CRowLead holds the
 * leading signs in place, and MoveRecordRun does the move. Offsets found on the walk hold only
 * until that move, so the returned offset is worked out from them.
 */
#include "layout/row_order.h"

#include "layout/record_run.h"
#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

namespace
{

// The offset just past the chord at `chord` and the parts that follow it.
int chordGroupEnd(const StaveSpan& span, int chord)
{
    int at = chord + span.m_pStream[chord + 4];
    while (at + 8 <= span.m_nUsed && RecordSizeOf(span.m_pStream + at) >= 8 &&
           IsChordGroupPart(span.m_pStream + at))
        at += span.m_pStream[at + 4];
    return at;
}

void refreshRowMidi(IScoreHost& score, int row)
{
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return;
    ScoreContext* context = score.GetContext();
    link->RefreshMidiFrom(context, row, GetStaveIndex(context, row), GetSystemIndex(context, row),
                          GetPageIndex(context, row), GetScorePartIndex(context, row));
}

} // namespace

int RowKeyX(IScoreHost& score, int row, int offset, int pedalStart, bool chordsByRight)
{
    const std::uint8_t* record = StaveBytes(score, row, offset);
    if (record == nullptr)
        return -1;
    const auto* object = reinterpret_cast<const VovObject*>(record);
    // A "slu-" goes on to the last return: LayoutSlur sets its anchor offset so that box left plus
    // offset reaches at least the right edge of the last chord it covers.
    if (TagSuffixOf(record) == '-' && !IsTag(record, "slu-"))
        return object->m_rcBox.right;
    if (TagSuffixOf(record) == '^') {
        const VovObject* start = IsTag(record, "ped^") ? StaveRecord(score, row, pedalStart) : nullptr;
        if (start != nullptr)
            return PedalPartView(record).m_nDx + start->m_rcBox.left;
        return GetObjectXAt(score.GetContext(), row, offset);
    }
    if (TagSuffixOf(record) == '~')
        return -1;
    if (chordsByRight && IsChordTag(record))
        return object->m_rcBox.right;
    return object->m_rcBox.left + object->m_nAnchorDx;
}

int SortObjectIntoRow(IScoreHost& score, int row, int offset, int startOffset, bool refreshMidi)
{
    if (offset == -1)
        return -1;
    const std::uint8_t* record = StaveBytes(score, row, offset);
    if (record == nullptr || IsTag(record, "arpg"))
        return -1;
    int pedalStart = -1;
    if (IsContinuation(record)) {
        const std::uint8_t* start =
            IsTag(record, "ped^") ? StaveBytes(score, row, startOffset) : nullptr;
        if (start == nullptr || !IsTag(start, "pedd"))
            return -1;
        pedalStart = startOffset;
    }
    const bool slur = IsTag(record, "slur");
    // Size and key are read before the move, since afterwards `record` points at other bytes.
    const int size = RecordSizeOf(record);
    const int x = RowKeyX(score, row, offset, pedalStart);
    const StaveSpan span = StaveSpanOf(score, row);

    CRowLead lead;
    int place = -1;
    for (int at = 0; at + 8 <= span.m_nUsed && RecordSizeOf(span.m_pStream + at) >= 8;) {
        const std::uint8_t* h = span.m_pStream + at;
        const int next = IsChordTag(h) ? chordGroupEnd(span, at) : at + RecordSizeOf(h);
        // RowKeyX answers -1 for a '~' part, which would compare as a record far to the left.
        if (IsTag(h, "sbeg") || IsTag(h, "send") || TagSuffixOf(h) == '~') {
            at = next;
            continue;
        }
        if (lead.Takes(h)) {
            // A leading sign in its place stays there.
            if (at == offset)
                return 0;
            at = next;
            continue;
        }
        if (at == offset) {
            at = next;
            continue;
        }
        // A slur is compared with chords' right edges: with key 100 it goes in front of a chord
        // from 90 to 110, because 110 is greater.
        const int b = RowKeyX(score, row, at, -1, slur);
        if (b > x) {
            place = at;
            break;
        }
        if (at > offset && b < x)
            place = next;
        at = next;
    }
    // A place at the record's own start or end means that it already stands there.
    if (place < 0 || place == offset || place == offset + size)
        return 0;
    if (MoveRecordRun(score, row, offset, place, 1) == 0)
        return 0;
    if (refreshMidi)
        refreshRowMidi(score, row);
    // Moving right, the records passed close the gap: 20 bytes going from 100 to 160 land at 140.
    return place > offset ? place - size : place;
}
