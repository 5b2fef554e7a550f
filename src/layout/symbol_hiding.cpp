/*
 * Hides or shows a whole symbol from any one of its records. SetObjectHidden notes the record's
 * present state, then goes through the tag tests in order and hands the work to the group or
 * cursor class for that kind; the first match decides. Records that close a symbol are led back to
 * its opening part where the group needs that. A kind without a branch of its own is changed as a
 * single record.
 */
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/chord_cursor.h"
#include "store/chord_group.h"
#include "store/line_symbol_group.h"
#include "store/obj_cursor.h"
#include "store/pedal_group.h"
#include "store/records/record_view.h"
#include "store/span_group.h"
#include "store/stem_cursor.h"
#include "store/symbol_group.h"
#include "vovdoc/kind_tables.h"

#include <cstring>

namespace
{

constexpr std::uint8_t kBeamedStem = 0x02;

// The "^" ends of the line symbols.
bool isLineSymbolEnd(const std::uint8_t* record)
{
    return HasTag(record, "all^") || HasTag(record, "sfz^") || HasTag(record, "rit^") ||
           HasTag(record, "acc^") || HasTag(record, "cre^");
}

// The "tieb" that the "tie-" at the offset closes; -1 when none.
int tieStartOf(IScoreHost& score, int row, int end)
{
    const int id = GetObjectGroupId(StaveBytes(score, row, end));
    int found = -1;
    ForEachStaveRecord(score, row, [&](int at, std::uint8_t* record) {
        if (at >= end)
            return false;
        if (HasTag(record, "tieb") && GetObjectGroupId(record) == id)
            found = at;
        // The walk goes on after a match, so when an id was used more than once the "tieb" nearest
        // before the end wins.
        return true;
    });
    return found;
}

} // namespace

int SetObjectHidden(IScoreHost& score, int row, int offset, int mode)
{
    std::uint8_t* record = StaveBytes(score, row, offset);
    if (record == nullptr)
        return -1;
    // Read before anything changes, since it is both the return value and the state a beamed stem
    // toggles from.
    const int before = (RecordHeaderOf(record).m_bFlags & kObjHidden) != 0 ? 1 : 0;
    const std::uint32_t tag = TagOfRecord(record);
    IScoreHost* host = &score;
    if (HasTag(record, "not~"))
        return -1;
    if (LineSymbolTable.FindByTag(reinterpret_cast<const char*>(record), -1) >= 0 ||
        isLineSymbolEnd(record)) {
        // When no group is found nothing changes, yet the earlier state is still returned.
        if (auto group = CLineSymbolGroup::CLineSymbolGroupAt(tag, host, row, offset))
            group->SetHidden(mode);
        return before;
    }
    if (HasTag(record, "pedd") || HasTag(record, "ped^")) {
        CPedalGroup::CPedalGroupAt(host, row, offset).SetHidden(mode);
        return before;
    }
    if (HasTag(record, "slur") || HasTag(record, "tieb") || HasTag(record, "dyna") ||
        HasTag(record, "tril") || HasTag(record, "tie-")) {
        const bool end = HasTag(record, "tie-");
        const int start = end ? tieStartOf(score, row, offset) : offset;
        // A "tie-" whose opening record is gone cannot form a pair, so it is changed alone.
        if (start < 0)
            return CObjCursor(host, row, offset).SetHidden(mode);
        // The pair is built from its opening record, so a "tie-" is replaced by the offset and tag
        // of its "tieb". FindEnd comes before SetHidden so that the closing record is known when
        // the bit changes.
        CSymbolPair pair(host, row, start, end ? ObjTag("tieb") : tag);
        pair.FindEnd();
        pair.SetHidden(mode);
        return before;
    }
    if (IsChordRecord(record)) {
        CChordCursor chord(host, row, offset);
        chord.SetHiddenAll(mode);
        chord.SetHidden(mode);
        return before;
    }
    if (HasTag(record, "beam") || HasTag(record, "tupl") || HasTag(record, "bea~") ||
        HasTag(record, "tup~")) {
        const std::uint32_t groupTag =
            HasTag(record, "beam") || HasTag(record, "bea~") ? ObjTag("beam") : ObjTag("tupl");
        CSpanGroup group(host, row, offset, groupTag);
        // The qualified name runs the base class's version without virtual dispatch; the plain
        // call after it runs the one CSpanGroup itself resolves to.
        group.CSymbolGroup::SetHidden(mode);
        group.SetHidden(mode);
        return before;
    }
    if (HasTag(record, "stem")) {
        if ((StemView(record).m_bShape & kBeamedStem) != 0) {
            CSpanGroup group(host, row, offset, ObjTag("beam"));
            // A stem flagged as beamed whose group comes out empty falls through and is handled as
            // a single stem.
            if (group.GetCount() > 0) {
                // Toggling turns the whole group to the opposite of this stem.
                group.SetHidden(mode == 2 ? 1 - before : mode);
                return before;
            }
        }
        CStemCursor(host, row, offset).SetHiddenWithNotes(mode);
        return before;
    }
    return CObjCursor(host, row, offset).SetHidden(mode);
}
