/*
 * Supplies the small shared steps of the signature operations: turning page points into stave
 * coordinates, reading part numbers and heights, testing options, and opening one record in
 * several staves together. Everything works through cursor 0, so its system or stave must be
 * selected beforehand. The multi-stave insertion moves that cursor and does not put it back.
 */
#include "editops/signature_places.h"

#include "editops/stave_signatures.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

SPoint StaveRelative(ScoreContext* context, SPoint page)
{
    const SRect* stave = GetStaveRect(context, 0);
    if (stave == nullptr)
        return page;
    return {static_cast<std::int16_t>(page.x - stave->left),
            static_cast<std::int16_t>(page.y - stave->top)};
}

int StavePart(ScoreContext* context, int stave)
{
    const SystemStaffTable* table = GetStaffTable(context, 0);
    // A stave outside the table counts as part 0. The modulo keeps the result usable as an index
    // into a SystemInts array: a part byte of 40 gives 4.
    if (table == nullptr || stave < 0 || stave >= table->m_nCount)
        return 0;
    return table->m_aEntries[stave].m_bPart % kSystemSlots;
}

int SelectedStaveHeight(ScoreContext* context)
{
    const std::uint8_t* stream = GetObjectStream(context, 0);
    if (stream == nullptr)
        return 0;
    const SRect& box = reinterpret_cast<const VovObject*>(stream)->m_rcBox;
    return box.bottom - box.top;
}

bool InsertInEveryStave(ScoreContext* context, const SystemInts& places, int size, int type,
                        SystemInts& made)
{
    made.fill(-1);
    const int count = std::min(GetStaveCount(context, 0), kSystemSlots);
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        if (places[n] < 0)
            continue;
        SelectStave(context, 0, i);
        // The iteration must land exactly on the requested offset, otherwise the record would open
        // in front of a different object.
        if (GoToObject(context, 0, places[n]) == places[n] &&
            NewObject(context, 0, size, type) != nullptr) {
            made[n] = places[n];
            continue;
        }
        // A stave that cannot take it: the others give theirs back.
        for (int j = 0; j < i; ++j) {
            const auto m = static_cast<std::size_t>(j);
            if (made[m] < 0)
                continue;
            SelectStave(context, 0, j);
            GoToObject(context, 0, made[m]);
            DeleteObjectSpace(context, 0, size);
        }
        // After the rollback no offset in the result may be used, so all go back to -1.
        made.fill(-1);
        return false;
    }
    return true;
}

bool SkipsAlignment(ScoreContext* context, bool afterInsert)
{
    const std::uint8_t options = ScorePartOptions(context, 0);
    const std::uint8_t mask =
        kOptionNoAlign | kOptionNoAlignEither | (afterInsert ? kOptionNoAlignAfterInsert : 0);
    return (options & mask) != 0;
}
