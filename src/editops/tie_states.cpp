// Tie states of heads and stems.

#include "editops/tie_states.h"

#include "editops/selected_stave.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

int GetNoteTieState(const std::uint8_t* record)
{
    if (GetObjectType(record) != OT_NOTE)
        return kNoTie;
    const std::uint8_t ties = NoteView(record).m_bTies;
    // Both bits of a pair are needed: 0x90 is a start, 0x80 alone is nothing, and 0x99 is a start
    // and an end together.
    const bool starts = (ties & 0xA0) == 0xA0 || (ties & 0x90) == 0x90;
    const bool ends = (ties & 0x0A) == 0x0A || (ties & 0x09) == 0x09;
    if (starts && ends)
        return kTieBoth;
    return starts ? kTieStartOnly : ends ? kTieEndOnly : kNoTie;
}

int GetStemTieState(const std::uint8_t* record)
{
    if (GetObjectType(record) != OT_STEM)
        return kNoTie;
    int state = kNoTie;
    // Steps from record to record by size, beginning behind the stem; a size of 0 ends the walk.
    for (const std::uint8_t* next = record; RecordSizeOf(next) != 0;) {
        next += RecordSizeOf(next);
        switch (GetObjectType(next)) {
        case OT_BEAM:
        case OT_BEAM_PART:
        case OT_TUPL:
        case OT_TUPL_PART:
        case OT_TIEB:
        case OT_TIE_END:
            break;
        case OT_NOTE: {
            const int note = GetNoteTieState(next);
            if (note == kNoTie)
                break;
            const bool opposite = (note == kTieStartOnly && state == kTieEndOnly) ||
                                  (note == kTieEndOnly && state == kTieStartOnly);
            // Only a direct opposite combines. Heads with start, end and start give kTieStartOnly,
            // then kTieBoth, then kTieStartOnly again, because the last state replaces the
            // combined one.
            state = opposite ? kTieBoth : note;
            break;
        }
        default:
            return state;
        }
    }
    return state;
}

namespace
{

// A marked head's state folded into the running one.
int foldMarkedState(int state, int note)
{
    // The walks stop as soon as the state is kTieBoth, so it does not arrive here as the running
    // state. A running kNoMarkedHead is replaced by the first tied head, while an untied head
    // leaves it as it is.
    switch (note) {
    case kTieStartOnly:
        return state == kTieEndOnly ? kTieBoth : kTieStartOnly;
    case kTieEndOnly:
        return state == kTieStartOnly ? kTieBoth : kTieEndOnly;
    case kTieBoth:
        return kTieBoth;
    default:
        return state;
    }
}

// The marked heads of the cursor's stave folded into `state`, up to its
// stave-end record.
int foldMarkedStave(ScoreContext* context, int cursor, int state)
{
    SelectedStave stave;
    if (!stave.Open(context, cursor))
        return state;
    // Starts false in each stave, so a mark from the stave before does not carry over and heads
    // ahead of the first stem are not counted.
    bool counted = false;
    for (int at = 0; at <= stave.Last() && state != kTieBoth;) {
        const std::uint8_t* record = stave.RecordAt(at);
        if (record == nullptr)
            break;
        const int type = GetObjectType(record);
        // The selected flag is read from the stem and holds for the heads behind it until the next
        // stem.
        if (type == OT_STEM)
            counted = (RecordHeaderOf(record).m_bFlags & kObjSelected) != 0;
        else if (type == OT_NOTE && counted)
            state = foldMarkedState(state, GetNoteTieState(record));
        at += RecordSizeOf(record);
    }
    return state;
}

} // namespace

int GetMarkedTieState(ScoreContext* context, int cursor)
{
    if (context == nullptr || cursor < 0 || cursor > 3 ||
        GetCursorLevel(context, cursor) < SL_SYSTEM)
        return 0;
    // The loop below selects one stave after another, so the caller's position is kept here and
    // put back at the end.
    CursorMark mark{};
    SaveCursor(context, cursor, mark);
    int state = kNoMarkedHead;
    // No selection is made when the cursor is already on stave 0. If selecting it fails, the loop
    // is skipped and kNoMarkedHead is returned.
    if (GetStaveIndex(context, cursor) == 0 || SelectStave(context, cursor, 0) != 0) {
        const int staves = GetStaveCount(context, cursor);
        for (int n = 0; n < staves && state != kTieBoth; ++n)
            if (SelectStave(context, cursor, n) != 0)
                state = foldMarkedStave(context, cursor, state);
    }
    RestoreCursor(context, cursor, mark);
    return state;
}
