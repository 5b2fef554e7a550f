/*
 * Searches a stave for the chord-level object at or right of an x and opens space in front of it;
 * the search leaves its result current in the cursor, which is where InsertObjectSpace then works.
 */
#include "object_at_x.h"

#include "object_stream.h"
#include "page_resolution.h"
#include "score_access.h"

std::uint8_t* FindObjectFromX(ScoreContext* context, int cursor, int x)
{
    if (FirstObject(context, cursor) == nullptr)
        return nullptr;
    if (x < GetObjectXAt(context, cursor, 0))
        return nullptr;
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    // The first step already leaves offset 0, so that object is compared with x above but not
    // returned.
    for (int offset = NextChordOffset(context, cursor); offset >= 0;
         offset = NextChordOffset(context, cursor)) {
        if (offset >= stave->m_nLastObject) {
            if (GetObjectXAt(context, cursor, offset) + g_nResUnit >= x)
                return GetCurrentObject(context, cursor);
            break;
        }
        if (GetObjectXAt(context, cursor, offset) >= x)
            return GetCurrentObject(context, cursor);
    }
    FirstObject(context, cursor);
    return nullptr;
}

std::uint8_t* InsertSpaceAtX(ScoreContext* context, int cursor, int x, int bytes)
{
    if (FindObjectFromX(context, cursor, x) == nullptr)
        return nullptr;
    return InsertObjectSpace(context, cursor, bytes);
}
