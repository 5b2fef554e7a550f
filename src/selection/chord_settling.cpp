/*
 * Puts a dragged chord back into its stave's record stream at the place its new x calls for.
 * SettleDraggedChord lays the column out, then walks the stave once, both measuring the chord's
 * run of records and picking a destination with settlingX. The MIDI refresh and the slur sort
 * follow only when the run has really moved. Offsets into the stream go stale as records move, so
 * the chord's offset is recomputed after the move and read back from the row's cursor after the
 * slur sort.
 */
#include "selection/chord_settling.h"

#include "layout/record_run.h"
#include "layout/row_kinds.h"
#include "layout/row_order.h"
#include "layout/stave_records.h"
#include "selection/shape_kinds.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

#include <vector>

namespace
{

constexpr int kColumnLayoutMode = 4;

// The x a record is ordered by when a chord settles: an end part by its box
// right, a '^' part by its group's first record, a chord and any other
// record by its anchor x.
int settlingX(IScoreHost& score, int at, const std::uint8_t* record)
{
    if (TagSuffixOf(record) == '-')
        return reinterpret_cast<const VovObject*>(record)->m_rcBox.right;
    return RowKeyX(score, kShapeRow, at);
}

void refreshStaffMidi(IScoreHost& score)
{
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return;
    ScoreContext* context = score.GetContext();
    link->RefreshMidiFrom(context, kShapeRow, GetStaveIndex(context, kShapeRow),
                          GetSystemIndex(context, kShapeRow), GetPageIndex(context, kShapeRow),
                          GetScorePartIndex(context, kShapeRow));
}

// Each slur's start and end go back to their places in the row's order.
void sortSlurs(IScoreHost& score)
{
    // Ids are gathered before anything is sorted, because moving one record can shift the offsets
    // of others. Each start and end is then looked up by a fresh walk.
    std::vector<int> ids;
    ForEachStaveRecord(score, kShapeRow, [&](int, std::uint8_t* record) {
        if (IsTag(record, "slur"))
            ids.push_back(static_cast<std::int16_t>(CurveView(record).m_wId));
        return true;
    });
    for (int id : ids)
        for (const char* tag : {"slur", "slu-"}) {
            int found = -1;
            ForEachStaveRecord(score, kShapeRow, [&](int at, std::uint8_t* record) {
                if (IsTag(record, tag) &&
                    static_cast<std::int16_t>(CurveView(record).m_wId) == id) {
                    found = at;
                    return false;
                }
                return true;
            });
            if (found > 0)
                SortObjectIntoRow(score, kShapeRow, found, -1, false);
        }
}

} // namespace

int SettleDraggedChord(IScoreHost& score, int& chord)
{
    const std::uint8_t* first = StaveBytes(score, kShapeRow, chord);
    if (first == nullptr || !IsChordTag(first))
        return 0;
    if (score.LayoutNoteColumn(chord, kColumnLayoutMode, kShapeRow, 0) < 0)
        return 0;
    // The head is fetched again instead of reusing `first`: the layout call may have changed the
    // records, and x must come from the box it leaves.
    const auto* head = reinterpret_cast<const VovObject*>(StaveBytes(score, kShapeRow, chord));
    const int x = head->m_rcBox.left + head->m_nAnchorDx;

    int blockEnd = -1;
    int blockCount = 0;
    int destination = -1;
    bool passing = false;
    bool inGroup = false;
    ForEachStaveRecord(score, kShapeRow, [&](int at, std::uint8_t* record) {
        if (at == chord) {
            blockEnd = at + RecordSizeOf(record);
            blockCount = 1;
            inGroup = true;
            return true;
        }
        // A part joins the run only when it begins exactly at blockEnd, which keeps the run
        // contiguous. Parts of other chords also end here and have no say in the destination.
        if (inGroup && IsChordGroupPart(record)) {
            if (blockEnd == at) {
                blockEnd += RecordSizeOf(record);
                ++blockCount;
            }
            return true;
        }
        inGroup = IsChordTag(record);
        if (IsTag(record, "sbeg") || IsContinuation(record) || (!inGroup && IsChordGroupPart(record)))
            return true;
        const bool end = IsTag(record, "send");
        const int rx = end ? 0 : settlingX(score, at, record);
        // Ahead of the chord, the first record strictly beyond x is the leftward destination. One
        // found after the chord overwrites it.
        if (blockEnd < 0) {
            if (!end && destination < 0 && rx > x)
                destination = at;
            return true;
        }
        // With x = 500 and followers at 450, 480 and 520, the first two set `passing` and 520
        // becomes the destination. A "send" ends the passing too, so a chord beyond all followers
        // lands in front of it.
        if (!end && rx < x) {
            passing = true;
            return true;
        }
        if (passing) {
            destination = at;
            passing = false;
        }
        return true;
    });
    if (destination < 0 || destination == blockEnd)
        return 1;
    if (MoveRecordRun(score, kShapeRow, chord, destination, blockCount) == 0)
        return 1;
    const int bytes = blockEnd - chord;
    // Moving right, the run's own bytes close up behind it: a chord at 400 with 120 bytes sent to
    // 700 starts at 580. Moving left, it starts at the destination itself.
    chord = destination > chord ? destination - bytes : destination;
    refreshStaffMidi(score);
    // The row's cursor follows the chord while the slurs move around it.
    SetChordStemNote(score.GetContext(), kShapeRow, chord, 0, 0);
    sortSlurs(score);
    chord = GetCurrentChord(score.GetContext(), kShapeRow);
    return 1;
}
