#include "editops/signature_zone.h"

#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"

namespace
{

bool IsStartClefStop(int type)
{
    return type == OT_CLEF || type == OT_GRCN || type == OT_KYSG || type == OT_VRTE ||
           type == OT_TRIL;
}

bool IsChordStop(int type)
{
    return type == OT_GRCN || type == OT_VRTE || type == OT_TRIL;
}

// Steps from the record after the stave-begin record to the object at which
// the walk stops (current): a type `stops` names, a barline beyond h/2, any
// other object beyond `limit` x h (at it too when `inclusive`). Null when the
// stave ends first. `visit` sees each record walked over.
template <class Visit>
std::uint8_t* WalkZone(ScoreContext* context, int cursor, bool (*stops)(int), int limit,
                       bool inclusive, Visit visit)
{
    const int h = StaveBeginHeight(context, cursor);
    if (FirstObject(context, cursor) == nullptr)
        return nullptr;
    for (std::uint8_t* object = NextObject(context, cursor); object != nullptr;
         object = NextObject(context, cursor)) {
        const int type = GetObjectType(object);
        const int x = GetObjectX(object);
        if (stops(type))
            return object;
        if (type == OT_BARL ? x > h / 2 : (inclusive ? x >= limit * h : x > limit * h))
            return object;
        visit(object, type);
    }
    return nullptr;
}

} // namespace

int StaveBeginHeight(ScoreContext* context, int cursor)
{
    std::uint8_t* first = FirstObject(context, cursor);
    if (first == nullptr)
        return 0;
    const SRect& box = reinterpret_cast<const VovObject*>(first)->m_rcBox;
    return box.bottom - box.top;
}

int GetStartClef(ScoreContext* context, int cursor)
{
    constexpr int kOtherLimit = 4;
    const std::uint8_t* stop =
        WalkZone(context, cursor, IsStartClefStop, kOtherLimit, false, [](std::uint8_t*, int) {});
    return stop != nullptr && GetObjectType(stop) == OT_CLEF ? ClefView(stop).m_bClef & 0x7F : 0;
}

int GetLeadingSignaturesSize(ScoreContext* context, int cursor)
{
    constexpr int kOtherLimit = 2;
    int size = 0;
    int first = -1;
    WalkZone(context, cursor, IsChordStop, kOtherLimit, true, [&](std::uint8_t* object, int type) {
        size += GetObjectSize(object);
        if (first < 0 && (type == OT_CLEF || type == OT_KYSG || type == OT_TMSG))
            first = GetObjectOffset(context, cursor);
    });
    if (first < 0)
        return 0;
    GoToObject(context, cursor, first);
    return size;
}
