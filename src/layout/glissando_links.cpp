/*
 * Repairs, removes and measures glissando links, which are kept in a byte of each linked stem. One
 * scan gathers the offsets of a stave's linked stems, and the repair and reach passes then set a
 * stem cursor on each of them. The level pass drives cursor 0 through nested loops over score
 * parts, pages, systems and staves and runs the repair on each stave it selects.
 */
#include "layout/glissando_links.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "store/records/chord_records.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"

#include <vector>

namespace
{

// The offsets of the stave's stems with a link byte (0x80 or 0xC0); with
// `singleNote` only those of one head.
std::vector<int> linkedStems(IScoreHost& score, int cursor, bool singleNote)
{
    // The offsets are gathered before a link is touched, so the record walk is over by the time
    // the callers start to change stems.
    std::vector<int> stems;
    ForEachStaveRecord(score, cursor, [&](int at, const std::uint8_t* record) {
        const auto* stem = reinterpret_cast<const StemRecord*>(record);
        if (IsTag(record, "stem") &&
            (stem->m_bGlissando == kGlissandoStart || stem->m_bGlissando == kGlissandoEnd) &&
            (!singleNote || StemNoteCount(*stem) == 1))
            stems.push_back(at);
        return true;
    });
    return stems;
}

} // namespace

int UnlinkGlissandos(IScoreHost& score, int cursor)
{
    int cleared = 0;
    for (int at : linkedStems(score, cursor, false)) {
        CStemCursor stem(&score, cursor, at);
        // A partner cleared before leaves this stem linked no more.
        if (stem.GetLinkState() != 0 && stem.RepairGlissando())
            ++cleared;
    }
    return cleared;
}

int ApplyToScoreLevel(IScoreHost& score, int level)
{
    // The loops below move cursor 0 itself, hence the mark. Each loop starts at index 0 inside the
    // node the outer one selected and ends when the selection returns 0.
    ScoreContext* context = score.GetContext();
    CursorMark mark{};
    SaveCursor(context, 0, mark);
    const auto staves = [&] {
        for (int stave = 0; SelectStave(context, 0, stave) != 0; ++stave)
            UnlinkGlissandos(score, 0);
    };
    const auto systems = [&] {
        for (int system = 0; SelectSystem(context, 0, system) != 0; ++system)
            staves();
    };
    const auto pages = [&] {
        for (int page = 0; SelectPage(context, 0, page) != 0; ++page)
            systems();
    };
    switch (level) {
    case kGlissandoLevelScore:
        for (int part = 0; SelectScorePart(context, 0, part) != 0; ++part)
            pages();
        break;
    case kGlissandoLevelScorePart:
        pages();
        break;
    case kGlissandoLevelPage:
        systems();
        break;
    case kGlissandoLevelSystem:
        staves();
        break;
    default:
        break;
    }
    return RestoreCursor(context, 0, mark);
}

int RelayoutGlissando(IScoreHost& score, int cursor, int offset)
{
    CStemCursor stem(&score, cursor, offset);
    if (stem.GetStem() == nullptr || stem.GetLinkState() == 0)
        return 0;
    return stem.RemoveGlissando(false);
}

int MinGlissandoScope(IScoreHost& score, int cursor)
{
    int scope = 0;
    for (int at : linkedStems(score, cursor, true)) {
        CStemCursor stem(&score, cursor, at);
        const int reach = stem.HasLinkedPartner();
        // A reach of 0 means no partner and is passed over, and a scope of 0 means none found yet:
        // reaches of 256, 0 and 128 give 128.
        if (reach != 0 && (scope == 0 || reach < scope))
            scope = reach;
    }
    return scope;
}
