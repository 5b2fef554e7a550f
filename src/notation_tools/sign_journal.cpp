// The journal entry a sign tool needs: a clef, key or time signature
// changes what follows it up to the next sign of its kind, so one left of
// the row's last such sign, or one in the score's last system, stays within
// its system.

#include "store/obj_cursor.h"
#include "notation_tools/symbol_tools.h"
#include "vovdoc/score_object.h"

bool IsLeftOfLastSign(CScore& score, int cursor, int x, std::uint32_t tag)
{
    if (score.IsLastSystem(cursor))
        return true;
    CObjCursor walk(&score, cursor, -1);
    int last = -1;
    for (int at = walk.FindNext(tag); at >= 0; at = walk.FindNext(tag))
        last = at;
    if (last < 0)
        return false;
    const CObjCursor sign(&score, cursor, last);
    LRect box;
    sign.GetBounds(box);
    return sign.PageToStave(x, 0).x < box.left;
}
