#include "chord_group.h"

#include "vov_object.h"

#include <algorithm>

namespace
{

bool isGroupMember(int type)
{
    switch (type) {
    case OT_STEM:
    case OT_NOTE:
    case OT_BEAM:
    case OT_BEAM_PART:
    case OT_TUPL:
    case OT_TUPL_PART:
    case OT_TIEB:
    case OT_TIE_END:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsChordRecord(const void* object)
{
    const int type = GetObjectType(object);
    return type == OT_VRTE || type == OT_GRCN;
}

int GetChordSize(const std::uint8_t* chord, int available)
{
    const int own = std::max<int>(chord[4], 1);
    if (!IsChordRecord(chord))
        return own;
    int length = own;
    if (length + 5 <= available && GetObjectType(chord + length) == OT_ARPG)
        length += std::max<int>(chord[length + 4], 1);
    while (length + 5 <= available && isGroupMember(GetObjectType(chord + length)))
        length += std::max<int>(chord[length + 4], 1);
    return std::min(length, available);
}
