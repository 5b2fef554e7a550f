// Counting the notes drawn in a neighbouring stave.

#include "editops/cross_staff_counts.h"

#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <vector>

// Counts the notes that a stave draws in its neighbours and keeps the totals in the neighbours'
// headers. A full recount first gathers the up and down counts of the staves, then stores them
// crosswise, so that what leaves one stave is what arrives in the next. A smaller update pushes
// out the counts of the selected stave alone, and the smallest moves one counter by one after a
// single note changed. The functions that select other staves save the cursor first and restore it
// at the end.
void CountStaveCrossNotes(ScoreContext* context, int cursor, int& up, int& down)
{
    up = 0;
    down = 0;
    const StaveHeader* header = GetStaveHeader(context, cursor);
    if (header == nullptr)
        return;
    const std::uint8_t* stream = GetObjectStream(context, cursor);
    // A record of size 0 ends the walk, since `at` would otherwise stay in place for good.
    for (int at = 0; at < header->m_nLastObject && RecordSizeOf(stream + at) != 0;
         at += RecordSizeOf(stream + at)) {
        if (GetObjectType(stream + at) != OT_NOTE)
            continue;
        if ((NoteView(stream + at).m_bPlacement & 0x20) != 0)
            ++up;
        else if ((NoteView(stream + at).m_bPlacement & 0x10) != 0)
            ++down;
    }
}

void CountCrossStaffNotes(ScoreContext* context, int cursor)
{
    const int staves = GetStaveCount(context, cursor);
    if (GetScoreCursor(context, cursor) == nullptr || staves < 2)
        return;
    CursorMark mark;
    SaveCursor(context, cursor, mark);
    // The counts start at 0, so a stave that cannot be selected adds nothing to its neighbours.
    std::vector<int> ups(static_cast<std::size_t>(staves));
    std::vector<int> downs(static_cast<std::size_t>(staves));
    for (int j = 0; j < staves; ++j)
        if (SelectStave(context, cursor, j) != 0)
            CountStaveCrossNotes(context, cursor, ups[static_cast<std::size_t>(j)],
                                 downs[static_cast<std::size_t>(j)]);
    // A second pass is needed because a stave's from-below count comes from the stave after it,
    // which the first pass reaches later.
    for (int j = 0; j < staves; ++j) {
        if (SelectStave(context, cursor, j) == 0)
            continue;
        StaveHeader* header = GetStaveHeader(context, cursor);
        const auto n = static_cast<std::size_t>(j);
        // With two staves, ups {0, 3} and downs {2, 0}, stave 0 gets from-above 0 and from-below
        // 3, and stave 1 gets from-above 2 and from-below 0.
        header->m_nFromAbove = static_cast<std::uint16_t>(j == 0 ? 0 : downs[n - 1]);
        header->m_nFromBelow = static_cast<std::uint16_t>(j == staves - 1 ? 0 : ups[n + 1]);
    }
    RestoreCursor(context, cursor, mark);
}

namespace
{

// Runs change(header) on the stave `step` away from the cursor's, then
// selects the cursor's stave again with its iteration state.
template <typename Change>
void changeNeighbour(ScoreContext* context, int cursor, int step, Change change)
{
    const int stave = GetStaveIndex(context, cursor);
    const int neighbour = stave + step;
    // A step off the top or bottom of the system does nothing, so callers need no edge test of
    // their own.
    if (neighbour < 0 || neighbour >= GetStaveCount(context, cursor))
        return;
    CursorMark mark;
    SaveCursor(context, cursor, mark);
    if (SelectStave(context, cursor, neighbour) != 0)
        change(*GetStaveHeader(context, cursor));
    RestoreCursor(context, cursor, mark);
}

} // namespace

void UpdateCrossStaffCounts(ScoreContext* context, int cursor)
{
    if (GetStaveHeader(context, cursor) == nullptr)
        return;
    int up = 0;
    int down = 0;
    CountStaveCrossNotes(context, cursor, up, down);
    changeNeighbour(context, cursor, -1, [up](StaveHeader& above) {
        above.m_nFromBelow = static_cast<std::uint16_t>(up);
    });
    changeNeighbour(context, cursor, 1, [down](StaveHeader& below) {
        below.m_nFromAbove = static_cast<std::uint16_t>(down);
    });
}

void AdjustCrossStaffCount(ScoreContext* context, int cursor, int oldByte, int newByte)
{
    const int changed = (oldByte ^ newByte) & 0x30;
    if (GetStaveHeader(context, cursor) == nullptr || changed == 0)
        return;
    if ((changed & 0x10) != 0) {
        // A note that had the bit is leaving the stave below: 0x10 to 0x00 takes one off, 0x00 to
        // 0x10 adds one.
        const bool wasBelow = (oldByte & 0x10) != 0;
        if (GetStaveIndex(context, cursor) + 1 < GetStaveCount(context, cursor)) {
            changeNeighbour(context, cursor, 1, [wasBelow](StaveHeader& below) {
                below.m_nFromAbove =
                    static_cast<std::uint16_t>(below.m_nFromAbove + (wasBelow ? -1 : 1));
            });
            return;
        }
    }
    if ((changed & 0x20) != 0) {
        const bool wasAbove = (oldByte & 0x20) != 0;
        changeNeighbour(context, cursor, -1, [wasAbove](StaveHeader& above) {
            above.m_nFromBelow =
                static_cast<std::uint16_t>(above.m_nFromBelow + (wasAbove ? -1 : 1));
        });
    }
}
