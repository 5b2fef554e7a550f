/*
 * Finds the object or chord before the current one by walking the stave again from its first
 * object, then makes it current. The walk moves the iteration, so both functions copy the current
 * offset before it starts.
 */
#include "backward_steps.h"

#include "object_stream.h"
#include "score_cursor.h"

std::uint8_t* PrevObject(ScoreContext* context, int cursor)
{
    const StaveIterSlot* slot = GetCurrentIterSlot(context, cursor);
    if (slot == nullptr || slot->m_nObject <= 0)
        return nullptr;
    const int current = slot->m_nObject;
    FirstObject(context, cursor);
    int offset = 0;
    while (offset < current) {
        offset = NextObjectOffset(context, cursor);
        if (offset < 0)
            return nullptr;
    }
    // The walk can pass the offset without landing on it, which means that no record starts there.
    if (offset != current)
        return nullptr;
    // The step onto the current object kept the object it came from.
    const int previous = slot->m_nPrevObject;
    GoToObject(context, cursor, previous);
    return GetCurrentObject(context, cursor);
}

std::uint8_t* PrevChord(ScoreContext* context, int cursor)
{
    StaveIterSlot* slot = GetCurrentIterSlot(context, cursor);
    if (slot == nullptr || slot->m_nObject <= 0)
        return nullptr;
    const int current = slot->m_nObject;
    FirstObject(context, cursor);
    int beforePrevious = 0;
    int previous = 0;
    for (int offset = NextChordOffset(context, cursor); offset >= 0 && offset < current;
         offset = NextChordOffset(context, cursor)) {
        // With chords at 40, 90 and 130 and 130 current, the walk ends with 90 as previous and 40
        // as beforePrevious.
        beforePrevious = previous;
        previous = offset;
    }
    GoToObject(context, cursor, previous);
    slot->m_nPrevChord = static_cast<std::int16_t>(beforePrevious);
    slot->m_nChord = static_cast<std::int16_t>(previous);
    slot->m_nStem = 0;
    slot->m_nNote = 0;
    return GetCurrentObject(context, cursor);
}
