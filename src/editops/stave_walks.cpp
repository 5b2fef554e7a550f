/*
 * Finds, inserts and deletes single records of a stave by stepping a cursor's iteration, which
 * therefore ends up on the record found. Page points are first made relative to the stave and then
 * tested against the records' boxes. The typed searches on cursor 0 check the cursor's level
 * before they touch the stave. Deletion goes through one routine that searches, checks the type,
 * closes the space and then refreshes MIDI, and the named variants only supply the type.
 */
#include "stave_walks.h"

#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/page_resolution.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/vov_object.h"

namespace
{

// Types above 47 belong to neither range: PrevNotationObject passes over them, while
// SkipMarkingsBeforeX stops at them.
constexpr int kLastNotationType = 15;
constexpr int kFirstMarkingType = 16;
constexpr int kLastMarkingType = 47;

bool boxHolds(const std::uint8_t* object, SPoint point)
{
    // A part record has no box, so its bytes must not be read as one.
    if (IsPartTag(reinterpret_cast<const char*>(object)))
        return false;
    const SRect& box = reinterpret_cast<const VovObject*>(object)->m_rcBox;
    // The right and bottom edges are outside: a box from 10 to 20 holds 10 and 19 but not 20, so
    // of two adjoining boxes only one claims a point.
    return box.left <= point.x && point.x < box.right && box.top <= point.y &&
           point.y < box.bottom;
}

// The page point made relative to the origin of the stave selected in the cursor.
SPoint staveRelative(ScoreContext* context, int cursor, SPoint page)
{
    const SRect* stave = GetStaveRect(context, cursor);
    if (stave == nullptr)
        return page;
    return {page.x - stave->left, page.y - stave->top};
}

} // namespace

std::uint8_t* PrevNotationObject(ScoreContext* context, int cursor)
{
    // Steps before it looks, so the object current at the call is never the result.
    for (std::uint8_t* object = PrevChord(context, cursor); object != nullptr;
         object = PrevChord(context, cursor)) {
        const int type = GetObjectType(object);
        if (type >= 0 && type <= kLastNotationType)
            return object;
    }
    return nullptr;
}

std::uint8_t* SkipMarkingsBeforeX(ScoreContext* context, int cursor, int x)
{
    std::uint8_t* object = NextChord(context, cursor);
    while (object != nullptr) {
        const int type = GetObjectType(object);
        if (type < kFirstMarkingType || type > kLastMarkingType)
            return object;
        if (GetObjectXAt(context, cursor, GetObjectOffset(context, cursor)) >= x)
            return object;
        object = NextChord(context, cursor);
    }
    return nullptr;
}

std::uint8_t* FindObjectAtPoint(ScoreContext* context, int cursor, SPoint point)
{
    for (std::uint8_t* object = FirstObject(context, cursor); object != nullptr;
         object = NextObject(context, cursor))
        if (boxHolds(object, point))
            return object;
    // After a miss the iteration is put back at the first object instead of being left at the end.
    FirstObject(context, cursor);
    return nullptr;
}

std::uint8_t* FindObjectOfTypeAtPoint(ScoreContext* context, int cursor, SPoint point, int type)
{
    // Steps by chord, so the records inside a chord's group are not tested one by one.
    for (std::uint8_t* object = FirstObject(context, cursor); object != nullptr;
         object = NextChord(context, cursor))
        if ((type > kLastMarkingType || GetObjectType(object) == type) && boxHolds(object, point))
            return object;
    FirstObject(context, cursor);
    return nullptr;
}

std::uint8_t* GetObjectOfTypeAtPoint(ScoreContext* context, int type, SPoint page)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return nullptr;
    std::uint8_t* object =
        FindObjectOfTypeAtPoint(context, 0, staveRelative(context, 0, page), type);
    // The type is compared again because the search accepts any object when the type is above 47.
    return object != nullptr && GetObjectType(object) == type ? object : nullptr;
}

std::uint8_t* InsertObjectAtX(ScoreContext* context, int cursor, int x, int size, int type)
{
    const StaveHeader* stave = GetStaveHeader(context, cursor);
    const char* tag = GetObjectTypeTag(type);
    if (stave == nullptr || tag == nullptr || size < 8)
        return nullptr;
    // Taken before space is opened, so that the header pointer is not used once the stream has
    // changed.
    const int height = stave->m_rcStaff.bottom - stave->m_rcStaff.top;
    std::uint8_t* record = InsertSpaceAtX(context, cursor, x, size);
    if (record == nullptr)
        return nullptr;
    StampObjectType(record, type);
    // These records have no room for a box; writing one would run into the record behind.
    if (IsPartTag(tag) || size < static_cast<int>(sizeof(VovObject)))
        return record;
    auto* object = reinterpret_cast<VovObject*>(record);
    // With g_nResUnit = 4 and x = 300 the box runs from 296 to 304, and left plus the anchor dx of
    // 4 gives 300 again.
    object->m_rcBox = {static_cast<std::int16_t>(x - g_nResUnit), 0,
                       static_cast<std::int16_t>(x + g_nResUnit),
                       static_cast<std::int16_t>(height)};
    object->m_nAnchorDx = static_cast<std::int16_t>(g_nResUnit & 0xFF);
    return record;
}

int DeleteObjectAtPoint(ScoreContext* context, int type, SPoint page)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return -1;
    std::uint8_t* object = nullptr;
    // A point of {-1, 240} means the record at offset 240. GoToObject must answer with that same
    // offset, otherwise no record starts there. {-1, -1} is searched for as an ordinary point.
    if (page.x == -1 && page.y != -1) {
        if (GoToObject(context, 0, page.y) == page.y)
            object = GetCurrentObject(context, 0);
    } else {
        object = FindObjectOfTypeAtPoint(context, 0, staveRelative(context, 0, page), type);
    }
    // Needed for both ways in: an offset may lead to a record of another type.
    if (object == nullptr || GetObjectType(object) != type)
        return -1;
    // Kept from before the removal, since both the refresh and the result need it.
    const int offset = GetObjectOffset(context, 0);
    if (DeleteObjectSpace(context, 0, GetObjectSize(object)) == nullptr)
        return -1;
    if (IMidiLink* link = GetMidiLink()) {
        if (type == OT_REPE)
            link->RefreshMidiFrom(context, 0, GetStaveIndex(context, 0),
                                  GetSystemIndex(context, 0), GetPageIndex(context, 0),
                                  GetScorePartIndex(context, 0));
        else
            link->RefreshMidiMeasure(context, 0, -offset);
    }
    return offset;
}

int DeleteDynamicsAt(ScoreContext* context, SPoint page)
{
    return DeleteObjectAtPoint(context, OT_DYNS, page);
}

int DeleteTempoAt(ScoreContext* context, SPoint page)
{
    return DeleteObjectAtPoint(context, OT_TEMP, page);
}

int DeleteRepeatAt(ScoreContext* context, SPoint page)
{
    return DeleteObjectAtPoint(context, OT_REPE, page);
}

int DeleteTempoMarkAt(ScoreContext* context, SPoint page)
{
    return DeleteObjectAtPoint(context, OT_TEMK, page);
}
