#pragma once
// The note heads that belong to a stem: the records after it up to the first
// that is neither a head nor one of the beam, tuplet and tie records that
// hang between a stem and its heads.

#include "editops/selected_stave.h"
#include "store/records/record_view.h"

#include <vector>

// The offsets of the heads of the stem at `stem`, in stored order; none when
// no stem lies there.
inline std::vector<int> StemHeadOffsets(const SelectedStave& s, int stem)
{
    std::vector<int> heads;
    if (!s.Is(stem, "stem"))
        return heads;
    for (int at = stem + s.RecordAt(stem)[4]; at < s.Last();) {
        const std::uint8_t* record = s.RecordAt(at);
        if (record == nullptr)
            return heads;
        switch (GetObjectType(record)) {
        case OT_NOTE:
            heads.push_back(at);
            break;
        case OT_BEAM:
        case OT_BEAM_PART:
        case OT_TUPL:
        case OT_TUPL_PART:
        case OT_TIEB:
        case OT_TIE_END:
            break;
        default:
            return heads;
        }
        at += RecordSizeOf(record);
    }
    return heads;
}
