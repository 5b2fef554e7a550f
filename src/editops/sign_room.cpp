#include "editops/sign_room.h"

#include "editops/stave_remap.h"
#include "store/object_stream.h"
#include "store/score_access.h"

#include <bit>

namespace
{

bool makesRoom(int type)
{
    return type == OT_VRTE || type == OT_GRCN || type == OT_BARL;
}

} // namespace

int MakeRoomForSign(ScoreContext* context)
{
    const StaveHeader* stave = GetStaveHeader(context, 0);
    std::uint8_t* stream = GetObjectStream(context, 0);
    if (stave == nullptr || stream == nullptr)
        return -1;
    const int sign = GetObjectOffset(context, 0);
    if (sign < 0 || sign > stave->m_nLastObject)
        return 0;
    const int signRight = reinterpret_cast<const VovObject*>(stream + sign)->m_rcBox.right;
    int next = -1;
    for (std::uint8_t* object = NextChord(context, 0); object != nullptr;
         object = NextChord(context, 0)) {
        if (makesRoom(GetObjectType(object))) {
            next = GetObjectOffset(context, 0);
            break;
        }
    }
    GoToObject(context, 0, sign);
    if (next < 0)
        return 0;
    const int overlap = signRight - reinterpret_cast<const VovObject*>(stream + next)->m_rcBox.left;
    const int anchor = GetObjectX(stream + next);
    const int width = stave->m_rcStaff.right - stave->m_rcStaff.left;
    if (overlap <= 0 || anchor >= width)
        return 0;
    // The records from the next one on are mapped from [anchor, end] onto
    // [anchor + overlap, end]. Over a span of a power of two the scale is
    // exact in double precision, so the next record moves by the whole
    // overlap and not by one unit less; the span reaches past the stave's
    // end, where the respacing keeps every record inside the stave.
    const int span = static_cast<int>(std::bit_ceil(static_cast<unsigned>(width - anchor)));
    RemapStaveX(context, {sign, -1, -1, -1}, anchor, anchor + span, anchor + overlap, anchor + span,
                -1, -1, 0, 0, false);
    GoToObject(context, 0, sign);
    return overlap;
}
