// The view's re-placement of a key or time signature that the alignment of
// a system's signatures moves: the editor's symbol placement, chosen by the
// record's kind.

#include "view/notation_drawing.h"

#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/obj_cursor.h"
#include "vovdoc/score_object.h"

int CNotationDrawing::PlaceSignature(int cursor, int offset, int left)
{
    const std::uint8_t* record = StaveBytes(m_Score, cursor, offset);
    if (record == nullptr)
        return -1;
    const std::uint32_t tag = TagOfRecord(record);
    if (tag == ObjTag("kysg"))
        return ::PlaceKeySignature(m_Score, offset, left, cursor);
    if (tag == ObjTag("tmsg"))
        return ::PlaceTimeSignature(m_Score, offset, left, cursor);
    return -1;
}
