// Whether a note inserted at a point joins an existing chord: the test note
// insertion runs before it inserts. It stands on the chord extent and the
// measure checks of this library (chord_lookup.h), so it is defined here.

#include "chord_join.h"
#include "chord_lookup.h"
#include "selected_stave.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/srect.h"

bool CObjCursor::FindJoinableChordAt(int x, int y)
{
    ScoreContext* context = GetContext();
    const SRect* system = GetSystemRect(context, m_nCursor);
    const SPoint page{x, y};
    if (system == nullptr || x < system->left || x >= system->right ||
        CheckNoMeasureRestAt(context, page) < 0 || CheckNoMeasureRepeatAt(context, page) < 0)
        return false;
    SelectedStave s;
    const SRect* staff = GetStaveRect(context, m_nCursor);
    if (staff == nullptr || !s.Open(context, m_nCursor))
        return false;
    const SPoint point{x - staff->left, y - staff->top};
    const std::uint8_t* found = SeekObjectAtX(context, m_nCursor, point.x);
    if (found == nullptr || GetObjectType(found) < 0)
        return false;
    // Walk to the record chord by chord, so that the slot knows the chord
    // before it.
    const int at = GetObjectOffset(context, m_nCursor);
    FirstObject(context, m_nCursor);
    for (int walked = 0; walked >= 0 && walked != at;)
        walked = NextChordOffset(context, m_nCursor);
    const int previous = s.Slot().m_nPrevChord;

    const SRect pointBox = JoinPointBox(page, *staff);
    // 1 joins, 0 does not, -1 when the chord's band could not be built or the
    // point lies beside it. The test changes nothing in the score.
    auto joins = [&](int chord) {
        switch (JudgeChordJoin(context, m_nCursor, chord, pointBox, false)) {
        case ChordJoin::Beside:
            return -1;
        case ChordJoin::Joins:
            return 1;
        default:
            return 0;
        }
    };

    int chord = at;
    int verdict = joins(chord);
    if (verdict < 0) {
        const std::uint8_t* before = s.RecordAt(previous);
        if (before == nullptr ||
            reinterpret_cast<const VovObject*>(before)->m_rcBox.right < point.x)
            return false;
        chord = previous;
        verdict = joins(chord);
    }
    if (verdict <= 0)
        return false;
    m_nPos = chord;
    return true;
}
